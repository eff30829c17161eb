#pragma once
// The level scene is assembled from parts, each a function that creates its
// objects. app/GameScenes.cpp lists them in the order they run, which is
// creation order (= Awake order = Start order). Each subsystem keeps its part
// in its own file under app/scene/; the run-wide ones are in GameScenes.cpp.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace Engine {
class GameObject;
class Transform;
class Mesh;
class Material;
}  // namespace Engine
namespace Halvik::Ostra {
class GameController;
class LevelController;
class PlayerController;
}  // namespace Halvik::Ostra

namespace Ostra::App {

struct LevelSceneContext {
  // assets/scene.json, checked when read: a new key goes into the schema in app/Assets.cpp.
  const nlohmann::json& tunables;
  Engine::GameObject* gameControllerRoot = nullptr;
  Halvik::Ostra::GameController* gameController = nullptr;
  Halvik::Ostra::LevelController* level = nullptr;
  Halvik::Ostra::PlayerController* player = nullptr;
  bool gameControllerSurvived = false;  // false in a reloaded scene's copy
};

// The parts in app/scene/, in the order they run; GameScenes.cpp places them
// among its own.
void BuildGemManager(LevelSceneContext& ctx);   // Gems.cpp
void BuildAnalytics(LevelSceneContext& ctx);    // Analytics.cpp
void BuildEnvironment(LevelSceneContext& ctx);  // Environment.cpp
void BuildPlayer(LevelSceneContext& ctx);       // Player.cpp
void AddPlayerBody(LevelSceneContext& ctx);     // PlayerBody.cpp
void AddEquipment(LevelSceneContext& ctx);      // Equipment.cpp
void BuildCamera(LevelSceneContext& ctx);       // Camera.cpp
void BuildThemes(LevelSceneContext& ctx);       // Themes.cpp
void BuildLevelUI(LevelSceneContext& ctx);      // LevelUI.cpp
void BuildDebugTools(LevelSceneContext& ctx);   // DebugTools.cpp

// Helpers the parts share.
glm::vec4 TunableColour(const nlohmann::json& j, glm::vec4 fallback);
// A section of the tunables, or an empty one when the file leaves it out.
const nlohmann::json& TunableSection(const nlohmann::json& j, const char* key);
// An object with a mesh renderer under parent.
Engine::GameObject* Solid(const std::string& name, Engine::Transform* parent, const std::shared_ptr<Engine::Mesh>& mesh,
                          const std::shared_ptr<Engine::Material>& mat, glm::vec3 pos, glm::vec3 scale);

}  // namespace Ostra::App
