// `ostra --sandbox board`: the shipped levels built from their files by the
// level builder, one after another, each kind of block in its own look.
#include "app/Assets.h"
#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/flow/LevelBuilder.h"
#include "game/flow/LevelLoader.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using namespace Halvik::Ostra;

// Builds the next level of the pack every few seconds and frames it.
class BoardCycler : public Component {
 public:
  const char* TypeName() const override { return "BoardCycler"; }
  void Start() override {
    // If either file fails to load, the error is logged and pack_ stays empty. Update tests for
    // that, so the scene keeps running without a board.
    try {
      catalogue_ = std::make_unique<TemplateCatalogue>(TemplateCatalogue::Load(AssetsDir() + "/templates.json"));
      catalogue_->Register();
      pack_ = LevelLoader(*catalogue_).LoadPack(AssetsDir() + "/levels/pack.json");
    } catch (const LevelFileError& e) {
      Log::Error(e.what());
      return;
    }
    // Indices count from zero, so the cycle opens on the third level and wraps round to the first
    // two later.
    Show(2);
  }
  void Update() override {
    // The test for an empty pack comes first, and also keeps the modulo below from dividing by
    // zero.
    if (pack_.LevelList.empty() || Time::ScaledTime() < next_) return;
    Show((index_ + 1) % pack_.LevelList.size());
  }

  // BuildBoardSandbox sets both after adding the component; Show needs them, so they have to be in
  // place before Start runs.
  LevelBuilder* builder = nullptr;
  Ref<GameObject> camera;

 private:
  void Show(size_t i) {
    index_ = i;
    // A deadline on scaled time, so the change of level slows down with the time scale.
    next_ = Time::ScaledTime() + 3.0f;
    LevelData& level = *pack_.LevelList[i];
    // The same builder is used for each level, so the old board is unloaded before the next is
    // built.
    builder->UnloadLevel();
    Board board = builder->BuildLevel(level.BlockContainers());
    Log::Info("board: " + level.Name + " (" + std::to_string(board.Columns()) + " x " + std::to_string(board.Rows()) + ")");
    const float depth = static_cast<float>(board.Rows()) * Blocks::Block::BLOCK_LENGTH;
    const float width = static_cast<float>(board.Columns()) * Blocks::Block::BLOCK_LENGTH;
    // The larger of depth and widened width sets the camera's distance, so wide boards fit too.
    // For a board 10 wide and 12 deep, 10 * 1.4 = 14 beats 12, which puts the camera 14 * 1.35 + 1
    // = 19.9 high at z = 6 - 7.7 = -1.7, looking at z = 6.
    const float reach = std::max(depth, width * 1.4f);
    camera->GetTransform().SetPosition({0, reach * 1.35f + 1.0f, depth * 0.5f - reach * 0.55f});
    camera->GetTransform().LookAt({0, 0, depth * 0.5f});
  }

  std::unique_ptr<TemplateCatalogue> catalogue_;
  LevelCollection pack_;
  size_t index_ = 0;
  float next_ = 0;
};

}  // namespace

void BuildBoardSandbox(Scene&) {
  RenderSettings::ambientSkyColor = {0.55f, 0.58f, 0.66f};
  RenderSettings::ambientEquatorColor = {0.42f, 0.42f, 0.46f};
  RenderSettings::ambientGroundColor = {0.28f, 0.26f, 0.26f};
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.42f, 0.62f, 0.90f, 1}, {0.80f, 0.86f, 0.93f, 1},
                                                           {0.60f, 0.66f, 0.62f, 1});
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({55, -30, 0});
  sun->AddComponent<Light>()->intensity = 0.8f;

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 45.0f;

  auto ground = std::make_shared<Material>("Ground", "Lit", glm::vec4(0.55f, 0.70f, 0.50f, 1));
  auto plane = Mesh::Plane(4);
  GameObject* board = GameObject::Create("Board");
  auto* builder = GameObject::Create("LevelBuilder")->AddComponent<LevelBuilder>();
  builder->m_HolderTrans = board;
  // Four grounds of different shape for the builder to use. Each is an empty parent with the
  // surface as a child, so offset and scale sit on the child and the parent's own transform stays
  // plain. Number 1 is shifted by 4 and shorter; numbers 2 and 3 are half as wide as the others.
  for (int i = 0; i < 4; ++i) {
    GameObject* g = GameObject::Create("Ground" + std::to_string(i));
    GameObject* surface = GameObject::Create("Surface", &g->GetTransform());
    surface->GetTransform().SetLocalPosition({0, 0, i == 1 ? 4.0f : 0.0f});
    surface->GetTransform().SetLocalScale({i >= 2 ? 0.6f : 1.2f, 1, i == 1 ? 0.8f : 3});
    surface->AddComponent<MeshRenderer>(plane, ground)->castShadows = false;
    builder->m_Grounds.push_back(g);
  }
  builder->m_ObstacleBlockTemplate = BlockTemplate::FromCatalogue("wall", "ObstacleBlock");
  builder->m_GemTemplate = "gem";
  auto* cycler = GameObject::Create("BoardCycler")->AddComponent<BoardCycler>();
  cycler->builder = builder;
  cycler->camera = cam;
}

}  // namespace Ostra::App
