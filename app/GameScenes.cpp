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

struct PartEntry {
  int order;
  const char* name;
  ScenePart part;
};
std::vector<PartEntry>& Parts() {
  static std::vector<PartEntry> parts;
  return parts;
}

glm::vec4 Colour(const nlohmann::json& j, glm::vec4 fallback) { return TunableColour(j, fallback); }

Ease EaseByName(const std::string& name, Ease fallback) {
  for (int i = 0; i < kEaseCount; ++i)
    if (name == EaseName(static_cast<Ease>(i))) return static_cast<Ease>(i);
  return fallback;
}

// Frames the board once the level controller has built it (Start runs after
// the controller's, which built the board in the same frame).
class BoardFraming : public Component {
 public:
  const char* TypeName() const override { return "BoardFraming"; }
  Ref<VirtualCamera> camera;
  float fieldOfView = 45.0f, height = 1.55f, back = 0.55f, margin = 1.15f;
  void Start() override {
    LevelController* level = LevelController::Instance();
    VirtualCamera* cam = camera.Get();
    if (!level || !cam) return;
    const float w = static_cast<float>(level->ColumnLength()) * 0.7f;
    const float d = static_cast<float>(level->RowLength()) * 0.7f;
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    const float halfV = glm::radians(fieldOfView) * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * aspect);
    // Far enough that the board's width and depth both fit, with a margin.
    const float dist = margin * std::max(w * 0.5f / std::tan(halfH), d * 0.5f / std::tan(halfV)) + 1.0f;
    const glm::vec3 centre(0.0f, 0.5f, d * 0.5f);
    const glm::vec3 dir = glm::normalize(glm::vec3(0.0f, height, -back));
    cam->transform().SetPosition(centre + dir * dist);
    cam->transform().LookAt(centre);
    cam->fieldOfView = fieldOfView;
  }
};

GameObject* Solid(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& mat, glm::vec3 pos, glm::vec3 scale) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(mesh, mat);
  return o;
}

// The run-wide objects: the game controller with the wipe, the loader and the
// sound facade under it, so they outlive every reload. A reloaded scene's copy
// removes itself in its Awake before anything under it is created.
void BuildGameController(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* root = GameObject::Create("GameController");
  root->SetActive(false);  // activated below, once the tree is complete

  GameObject* transitionObj = GameObject::Create("SceneTransition", &root->transform());
  GameObject* canvasObj = GameObject::Create("TransitionCanvas", &transitionObj->transform());
  canvasObj->AddComponent<Canvas>()->SetSortingOrder(1000);
  GameObject* wipe = CreateUIObject("Wipe", &canvasObj->transform());
  auto* wrt = wipe->GetComponent<RectTransform>();
  wrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  auto* img = wipe->AddComponent<Image>();
  img->raycastTarget = true;  // the closed wipe swallows touches
  const auto& tr = t["transition"];
  auto wipeMat = std::make_shared<Material>("Wipe", "Wipe", Colour(tr.value("colour", nlohmann::json()), {0.1f, 0.12f, 0.2f, 1}));
  img->SetMaterial(wipeMat);
  canvasObj->SetActive(false);  // on only while a wipe plays
  auto* transition = transitionObj->AddComponent<Mirel::SceneLoading::SceneTransition>();
  transition->m_Canvas = canvasObj;
  transition->m_TransitionImage = img;
  transition->m_TransitInDuration = tr.value("inDuration", 0.6f);
  transition->m_TransitOutDuration = tr.value("outDuration", 0.5f);
  transition->m_TransitInEase = EaseByName(tr.value("inEase", ""), Ease::InOutSine);
  transition->m_TransitOutEase = EaseByName(tr.value("outEase", ""), Ease::InOutSine);

  GameObject::Create("SceneLoader", &root->transform())->AddComponent<Mirel::SceneLoading::SceneLoader>();
  GameObject::Create("AudioController", &root->transform())->AddComponent<Halvik::Utilities::AudioController>();

  ctx.gameControllerRoot = root;
  ctx.gameController = root->AddComponent<GameController>();
}

void ActivateGameController(LevelSceneContext& ctx) {
  ctx.gameControllerRoot->SetActive(true);
  ctx.gameControllerSurvived = GameController::Instance() == ctx.gameController;
}

void BuildEnvironment(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.82f, 0.80f, 0.92f, 1};
  RenderSettings::fogStartDistance = 14.0f;
  RenderSettings::fogEndDistance = 40.0f;
  RenderSettings::ambientSkyColor = {0.55f, 0.55f, 0.70f};
  RenderSettings::ambientEquatorColor = {0.45f, 0.42f, 0.50f};
  RenderSettings::ambientGroundColor = {0.28f, 0.25f, 0.30f};
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.46f, 0.44f, 0.78f, 1}, {0.82f, 0.80f, 0.92f, 1},
                                                           {0.82f, 0.80f, 0.92f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  const auto& l = t["light"];
  const auto e = l.value("euler", std::vector<float>{52, -28, 0});
  sun->transform().SetEulerAngles({e[0], e[1], e[2]});
  sun->AddComponent<Light>()->intensity = l.value("intensity", 0.8f);
}

void BuildLevelController(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* obj = GameObject::Create("LevelController");
  obj->SetActive(false);
  auto* level = obj->AddComponent<LevelController>();
  auto* builder = obj->AddComponent<LevelBuilder>();
  GameObject* holder = GameObject::Create("Board", &obj->transform());
  builder->m_HolderTrans = holder;
  static const auto groundMat = std::make_shared<Material>("Ground", "Lit", glm::vec4(0.40f, 0.36f, 0.58f, 1));
  static const auto plane = Mesh::Plane(1);
  for (int i = 0; i < 4; ++i) {
    GameObject* g = Solid("Ground" + std::to_string(i), &obj->transform(), plane, groundMat, {}, glm::vec3(1.0f));
    g->GetComponent<MeshRenderer>()->castShadows = false;
    builder->m_Grounds.push_back(g);
  }
  builder->m_ObstacleBlockTemplate = Halvik::Ostra::BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
  builder->m_GemTemplate = "gem";

  const auto& lt = t["level"];
  level->m_LevelBuilder = builder;
  level->m_LevelCollection = Data().pack;
  level->m_CurrentLevelData = Data().testLevel;
  level->m_LevelCompletedSFX = lt.value("completedSound", "LevelCompleted");
  level->m_IsColouringBlock = lt.value("colouringBlocks", true);
  level->m_PassedMaterial =
      std::make_shared<Material>("Passed", "Lit", Colour(lt.value("passedColour", nlohmann::json()), {1, 0.7f, 0.4f, 1}));
  ctx.level = level;
}

// A stand-in figure until the character has its own body.
void BuildPlayer(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* obj = GameObject::Create("Player");
  obj->SetTag("Player");
  auto* player = obj->AddComponent<PlayerController>();
  const auto& pt = t["player"];
  player->m_MoveSpeed = pt.value("moveSpeed", 20.0f);
  player->m_PlayerMovedSFX = pt.value("movedSound", "PlayerMove");
  GameObject* rig = GameObject::Create("Rig", &obj->transform());
  static const auto body = std::make_shared<Material>("PlayerBody", "Lit", glm::vec4(0.96f, 0.48f, 0.36f, 1));
  static const auto face = std::make_shared<Material>("PlayerFace", "Lit", glm::vec4(0.98f, 0.86f, 0.72f, 1));
  Solid("Body", &rig->transform(), Mesh::Capsule(10, 3), body, {0, 0.05f, 0}, {0.32f, 0.28f, 0.32f});
  Solid("Head", &rig->transform(), Mesh::Sphere(10, 8), face, {0, 0.42f, 0}, glm::vec3(0.22f));
  Solid("Nose", &rig->transform(), Mesh::Cube(), body, {0, 0.42f, 0.11f}, {0.06f, 0.06f, 0.06f});
  player->m_Rig = rig;
  ctx.player = player;
  if (ctx.level) ctx.level->m_PlayerController = player;
}

void ActivateLevelController(LevelSceneContext& ctx) {
  if (ctx.level) ctx.level->gameObject()->SetActive(true);  // Awake now, with every reference set
}

void BuildInput(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* input = GameObject::Create("Input");
  auto* swipes = input->AddComponent<Halvik::Utilities::SwipeEventListeners>();
  const auto& it = t["input"];
  swipes->m_FingerUpRequired = it.value("fingerUpRequired", false);
  swipes->m_DistanceMin = it.value("distanceMin", 0.15f);
  swipes->m_UseTimeout = it.value("useTimeout", false);
  swipes->m_Timeout = it.value("timeout", 0.5f);
  input->SetActive(false);
  input->AddComponent<Halvik::Ostra::InputController>()->m_SwipeEventListeners = swipes;
  input->SetActive(true);
}

void BuildCamera(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  const auto& ct = t["camera"];
  cam->AddComponent<Camera>()->fieldOfView = ct.value("fieldOfView", 45.0f);
  cam->AddComponent<CameraBrain>();
  GameObject* vc = GameObject::Create("CM Board");
  auto* v = vc->AddComponent<VirtualCamera>();
  v->SetPriority(0);
  auto* framing = vc->AddComponent<BoardFraming>();
  framing->camera = v;
  framing->fieldOfView = ct.value("fieldOfView", 45.0f);
  framing->height = ct.value("height", 1.55f);
  framing->back = ct.value("back", 0.55f);
  framing->margin = ct.value("margin", 1.15f);
}

void BuildLevelScene(Scene&) {
  LevelSceneContext ctx{Data().tunables};
  auto parts = Parts();
  std::stable_sort(parts.begin(), parts.end(), [](const PartEntry& a, const PartEntry& b) { return a.order < b.order; });
  for (auto& p : parts) p.part(ctx);
  Targets().press = [](const std::string& name) { return EventSystem::ClickButton(name); };
}

OSTRA_SCENE_PART(100, "game controller", BuildGameController);
OSTRA_SCENE_PART(190, "game controller activation", ActivateGameController);
OSTRA_SCENE_PART(200, "environment", BuildEnvironment);
OSTRA_SCENE_PART(300, "level controller", BuildLevelController);
OSTRA_SCENE_PART(400, "player", BuildPlayer);
OSTRA_SCENE_PART(450, "level controller activation", ActivateLevelController);
OSTRA_SCENE_PART(500, "input", BuildInput);
OSTRA_SCENE_PART(600, "camera", BuildCamera);

}  // namespace

bool AddScenePart(int order, const char* name, ScenePart part) {
  Parts().push_back({order, name, std::move(part)});
  return true;
}

glm::vec4 TunableColour(const nlohmann::json& j, glm::vec4 fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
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
    if (!o.level.empty()) Data().testLevel = loader.LoadLevel(o.level);
    std::ifstream in(assets + "/scene.json");
    Data().tunables = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  for (auto* warnings : {&Data().pack->Warnings})
    for (auto& w : *warnings) Log::Warning(w);
  SceneManager::Register(0, "Level", BuildLevelScene);
  return true;
}

}  // namespace Ostra::App
