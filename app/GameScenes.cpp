// Scene assembly of the game: which objects the level scene holds, in which
// order. Creation order is Awake order is Start order, so the level
// controller comes before everything that reads it at creation, and its first
// frame before those that read the board it builds.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Assets.h"
#include "app/LevelScene.h"
#include "app/Runner.h"
#include "app/ScriptPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UI.h"
#include "framework/scene_loading/SceneLoader.h"
#include "framework/scene_loading/SceneTransition.h"
#include "framework/utilities/AudioController.h"
#include "game/characters/InputController.h"
#include "game/characters/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/TemplateCatalogue.h"
#include "game/themes/ThemeManager.h"
#include "game/ui/PlayerSettings.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::GameController;
using Halvik::Ostra::LevelBuilder;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::PlayerController;

// What the scene is built from, loaded once per run.
struct GameData {
  std::shared_ptr<const Halvik::Ostra::LevelCollection> pack;
  std::shared_ptr<Halvik::Ostra::LevelData> testLevel;
  nlohmann::json tunables;
};
GameData& Data() {
  static GameData d;
  return d;
}



// An ease of the tunables (checked when scene.json was read), or the fallback when absent.
Ease EaseByName(const std::string& name, Ease fallback) { return EaseFromName(name).value_or(fallback); }


// The run-wide objects: the game controller with the wipe, the loader and the
// sound facade under it, so they outlive every reload. A reloaded scene's copy
// removes itself in its Awake before anything under it is created.
void BuildGameController(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* root = GameObject::Create("GameController");
  root->SetActive(false);  // activated below, once the tree is complete

  GameObject* transitionObj = GameObject::Create("SceneTransition", &root->GetTransform());
  GameObject* canvasObj = GameObject::Create("TransitionCanvas", &transitionObj->GetTransform());
  canvasObj->AddComponent<Canvas>()->SetSortingOrder(1000);
  GameObject* wipe = CreateUIObject("Wipe", &canvasObj->GetTransform());
  auto* wrt = wipe->GetComponent<RectTransform>();
  wrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  auto* img = wipe->AddComponent<Image>();
  img->raycastTarget = true;  // the closed wipe swallows touches
  const auto& tr = TunableSection(t, "transition");
  auto wipeMat = std::make_shared<Material>("Wipe", "Wipe", TunableColour(tr.value("colour", nlohmann::json()), {0.1f, 0.12f, 0.2f, 1}));
  img->SetMaterial(wipeMat);
  canvasObj->SetActive(false);  // on only while a wipe plays
  auto* transition = transitionObj->AddComponent<Mirel::SceneLoading::SceneTransition>();
  transition->m_Canvas = canvasObj;
  transition->m_TransitionImage = img;
  transition->m_TransitInDuration = tr.value("inDuration", 0.6f);
  transition->m_TransitOutDuration = tr.value("outDuration", 0.5f);
  transition->m_TransitInEase = EaseByName(tr.value("inEase", ""), Ease::InOutSine);
  transition->m_TransitOutEase = EaseByName(tr.value("outEase", ""), Ease::InOutSine);

  GameObject::Create("SceneLoader", &root->GetTransform())->AddComponent<Mirel::SceneLoading::SceneLoader>();
  GameObject::Create("AudioController", &root->GetTransform())->AddComponent<Halvik::Utilities::AudioController>();

  ctx.gameControllerRoot = root;
  ctx.gameController = root->AddComponent<GameController>();
}

void ActivateGameController(LevelSceneContext& ctx) {
  ctx.gameControllerRoot->SetActive(true);
  ctx.gameControllerSurvived = GameController::Instance() == ctx.gameController;
}

// The player's switches (sound, music, vibration) from the store, with the
// music they start; every scene applies them again, which changes nothing
// while they stay as they were (the music plays on across reloads).
void ApplyPlayerSettings(LevelSceneContext& ctx) {
  Halvik::Ostra::UI::PlayerSettings::ApplyAll(TunableSection(ctx.tunables, "level").value("music", "Music"));
}

void BuildLevelController(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* obj = GameObject::Create("LevelController");
  obj->SetActive(false);
  auto* level = obj->AddComponent<LevelController>();
  auto* builder = obj->AddComponent<LevelBuilder>();
  GameObject* holder = GameObject::Create("Board", &obj->GetTransform());
  builder->m_HolderTrans = holder;
  static const auto groundMat = std::make_shared<Material>("Ground", "Lit", glm::vec4(0.40f, 0.36f, 0.58f, 1));
  static const auto plane = Mesh::Plane(1);
  for (int i = 0; i < 4; ++i) {
    GameObject* g = Solid("Ground" + std::to_string(i), &obj->GetTransform(), plane, groundMat, {}, glm::vec3(1.0f));
    g->GetComponent<MeshRenderer>()->castShadows = false;
    builder->m_Grounds.push_back(g);
  }
  builder->m_ObstacleBlockTemplate = Halvik::Ostra::BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
  builder->m_GemTemplate = "gem";

  const auto& lt = TunableSection(t, "level");
  level->m_LevelBuilder = builder;
  level->m_LevelCollection = Data().pack;
  level->m_CurrentLevelData = Data().testLevel;
  level->m_LevelCompletedSFX = lt.value("completedSound", "LevelCompleted");
  level->m_LevelFailedSFX = lt.value("failedSound", "LevelFailed");
  level->m_IsColouringBlock = lt.value("colouringBlocks", true);
  level->m_PassedMaterial =
      std::make_shared<Material>("Passed", "Lit", TunableColour(lt.value("passedColour", nlohmann::json()), {1, 0.7f, 0.4f, 1}));
  ctx.level = level;
}

void ActivateLevelController(LevelSceneContext& ctx) {
  if (ctx.level) ctx.level->GetGameObject()->SetActive(true);  // Awake now, with every reference set
}

void BuildInput(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* input = GameObject::Create("Input");
  auto* swipes = input->AddComponent<Halvik::Utilities::SwipeEventListeners>();
  const auto& it = TunableSection(t, "input");
  swipes->m_FingerUpRequired = it.value("fingerUpRequired", true);
  swipes->m_DistanceMin = it.value("distanceMin", 0.15f);
  swipes->m_UseTimeout = it.value("useTimeout", false);
  swipes->m_Timeout = it.value("timeout", 0.5f);
  input->SetActive(false);
  input->AddComponent<Halvik::Ostra::InputController>()->m_SwipeEventListeners = swipes;
  input->SetActive(true);
}

// The level scene, top to bottom: each part creates its objects in turn.
// Objects a part hangs under the game controller outlive reloads; those in
// gameController->m_EnableObjectsOnCreation start switched off.
using ScenePart = void (*)(LevelSceneContext&);
constexpr ScenePart kLevelSceneParts[] = {
    BuildGameController,      // the run-wide root, inactive: the wipe, the scene loader, the sound facade
    BuildGemManager,          // run-wide: the gem account
    BuildAnalytics,           // run-wide: the analytics hooks
    ActivateGameController,   // the game controller wakes (a reloaded scene's copy removes itself here)
    ApplyPlayerSettings,      // the player's sound, music and vibration switches
    BuildEnvironment,         // light, fog, sky and the surroundings' roots
    BuildLevelController,     // the level controller and the board builder, inactive
    BuildPlayer,              // the player
    AddPlayerBody,            // the player's body collider on the character layer
    AddEquipment,             // the player's equipment
    ActivateLevelController,  // the level controller wakes: its Awake sees every reference above
    BuildInput,               // swipes and keys to the player
    BuildCamera,              // the camera, its virtual cameras and their controller
    BuildThemes,              // the theme responses and the theme changer
    BuildLevelUI,             // caption, restart button, result screens, gem label (they read the level at Awake)
    BuildDebugTools,          // the debug options and their panel
};

void BuildLevelScene(Scene&) {
  LevelSceneContext ctx{Data().tunables};
  for (ScenePart part : kLevelSceneParts) part(ctx);
  Targets().press = [](const std::string& name) { return EventSystem::ClickButton(name); };
}

}  // namespace

Engine::GameObject* Solid(const std::string& name, Engine::Transform* parent, const std::shared_ptr<Engine::Mesh>& mesh,
                          const std::shared_ptr<Engine::Material>& mat, glm::vec3 pos, glm::vec3 scale) {
  using namespace Engine;
  GameObject* o = GameObject::Create(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(mesh, mat);
  return o;
}

glm::vec4 TunableColour(const nlohmann::json& j, glm::vec4 fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

const nlohmann::json& TunableSection(const nlohmann::json& j, const char* key) {
  static const nlohmann::json none = nlohmann::json::object();
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : none;
}

bool RegisterGameScenes(const Options& o, std::string& error) {
  using namespace Halvik::Ostra;
  try {
    const std::string assets = AssetsDir();
    Audio::LoadGroups(assets + "/sounds.json");
    ThemeManager::RegisterAsset(assets + "/themes.json");
    static TemplateCatalogue catalogue = TemplateCatalogue::Load(assets + "/templates.json");
    catalogue.Register();
    LevelLoader loader(catalogue);
    Data().pack = std::make_shared<LevelCollection>(loader.LoadPack(o.pack.empty() ? assets + "/levels/pack.json" : o.pack));
    if (Data().pack->LevelList.empty()) throw LevelFileError(Data().pack->File + ":1:1: the pack holds no levels");
    // A registration without a level file plays the pack, also after one with it (tests register again).
    Data().testLevel = o.level.empty() ? nullptr : loader.LoadLevel(o.level);
    const std::string scene = assets + "/scene.json";
    Data().tunables = LoadSceneTunables(scene);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  for (auto& w : Data().pack->Warnings) Log::Warning(w);
  if (Data().testLevel)
    for (auto& w : Data().testLevel->Warnings) Log::Warning(w);
  SceneManager::Register(0, "Level", BuildLevelScene);
  return true;
}

}  // namespace Ostra::App
