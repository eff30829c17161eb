#pragma once
// The level scene is assembled from parts, each a function that creates its
// objects; parts run in the order of their number, which fixes creation order
// (= Awake order = Start order). Each subsystem keeps its part in its own file
// under app/scene/ and registers it with OSTRA_SCENE_PART.
//
//   100  GameController root, inactive, with the wipe, loader and sound facade
//   110-189  more run-wide objects under the game controller (they outlive reloads);
//        objects listed in gameController->m_EnableObjectsOnCreation start off
//   190  the game controller activates (a reloaded copy removes itself here)
//   200  environment: light, fog, sky
//   300  level controller and builder, inactive
//   400  player
//   450  the level controller activates (its Awake sees every reference)
//   500  input
//   600  cameras
//   700  level UI (screens, gem label: they read LevelController::Instance at Awake)
//   800  debug tools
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
  const nlohmann::json& tunables;  // assets/scene.json
  Engine::GameObject* gameControllerRoot = nullptr;
  Halvik::Ostra::GameController* gameController = nullptr;
  Halvik::Ostra::LevelController* level = nullptr;
  Halvik::Ostra::PlayerController* player = nullptr;
  bool gameControllerSurvived = false;  // false in a reloaded scene's copy
};

using ScenePart = std::function<void(LevelSceneContext&)>;
bool AddScenePart(int order, const char* name, ScenePart part);

#define OSTRA_SCENE_PART_CAT2(a, b) a##b
#define OSTRA_SCENE_PART_CAT(a, b) OSTRA_SCENE_PART_CAT2(a, b)
#define OSTRA_SCENE_PART(ORDER, NAME, FN) \
  static const bool OSTRA_SCENE_PART_CAT(scene_part_, __LINE__) = ::Ostra::App::AddScenePart(ORDER, NAME, FN)

// Helpers the parts share.
glm::vec4 TunableColour(const nlohmann::json& j, glm::vec4 fallback);
// An object with a mesh renderer under parent.
Engine::GameObject* Solid(const std::string& name, Engine::Transform* parent, const std::shared_ptr<Engine::Mesh>& mesh,
                          const std::shared_ptr<Engine::Material>& mat, glm::vec3 pos, glm::vec3 scale);

}  // namespace Ostra::App
