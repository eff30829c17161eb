// `ostra --sandbox helpers`: the framework helpers on their own. A walker
// follows navigation-mesh paths round the walls of a small yard (debug cubes),
// the path's corners drawn as debug circles and its length counted up on a
// label; spaced random points of a sector, coloured by a seeded weighted
// choice, stand on the right. Where the build has no navigation meshes (the
// web build) the label says so and the walker stands still.
#include <cmath>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/navigation/Navigation.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/utilities/Helper.h"
#include "framework/utilities/RandomPoints.h"
#include "framework/utilities/WeightedList.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Utilities::Helper;

struct Box {
  glm::vec3 min, max;
};
// The yard's floor and its walls, shared by the drawing and the navigation mesh.
const Box kFloor = {{-4, -0.2f, -6}, {4, 0, 6}};
const Box kWalls[] = {
    {{-4, 0, -1.2f}, {1.5f, 0.8f, -0.8f}},
    {{-1.5f, 0, 2.8f}, {4, 0.8f, 3.2f}},
    {{1.0f, 0, -4.5f}, {1.4f, 0.8f, -2.0f}},
};

// Walks to one end of the yard and back, each time along a fresh path.
class PathWalker : public Component {
 public:
  PathWalker(Text* label) : label_(label) {}
  const char* TypeName() const override { return "PathWalker"; }
  void Start() override { NewPath(); }
  void Update() override {
    for (const glm::vec3& c : path_.corners) Helper::DrawDebugCircle(c + glm::vec3(0, 0.02f, 0), 0.25f, {1, 0.8f, 0.2f, 1});
    if (next_ >= path_.corners.size()) {
      NewPath();
      return;
    }
    const glm::vec3 target = path_.corners[next_];
    glm::vec3 pos = GetTransform().Position() - glm::vec3(0, 0.25f, 0);
    const glm::vec3 to = target - pos;
    const float step = 2.5f * Time::DeltaTime();
    if (glm::length(to) <= step) {
      pos = target;
      ++next_;
    } else {
      pos += glm::normalize(to) * step;
    }
    GetTransform().SetPosition(pos + glm::vec3(0, 0.25f, 0));
  }

 private:
  void NewPath() {
    toFar_ = !toFar_;
    const glm::vec3 goal = toFar_ ? glm::vec3(-2.5f, 0, 5) : glm::vec3(2.5f, 0, -5);
    const glm::vec3 from = GetTransform().Position() - glm::vec3(0, 0.25f, 0);
    NavMesh::CalculatePath(from, goal, NavMesh::AllAreas, path_);
    next_ = 1;
    const int cm = static_cast<int>(Helper::GetNavPathLength(from, goal) * 100.0f);
    if (Text* l = label_.Get()) Helper::AnimateNumberForText(l, shownCm_, cm, 0.8f, "Path: ", " cm");
    shownCm_ = cm;
  }
  Ref<Text> label_;
  NavMeshPath path_;
  size_t next_ = 0;
  bool toFar_ = false;
  int shownCm_ = 0;
};

}  // namespace

void BuildHelpersSandbox(Scene&) {
  RenderSettings::ambientSkyColor = {0.55f, 0.58f, 0.66f};
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({55, -35, 0});
  sun->AddComponent<Light>()->intensity = 0.8f;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 55.0f;
  cam->GetTransform().SetPosition({2.0f, 14, -9});
  cam->GetTransform().LookAt({2.0f, 0, 0.5f});

  NavMeshGeometry yard;
  auto place = [&](const Box& b, const glm::vec4& color) {
    Helper::CreateDebugCube((b.min + b.max) * 0.5f, b.max - b.min, color);
    yard.AddBox(b.min, b.max);
  };
  place(kFloor, {0.80f, 0.78f, 0.70f, 1});
  for (const Box& w : kWalls) place(w, {0.40f, 0.50f, 0.70f, 1});
  NavMesh::Build(yard);

  // Spaced points of a sector beside the yard, coloured by a weighted choice.
  Halvik::Utilities::RandomPoints points(-90.0f, 90.0f, 0.3f, 1.8f, 0.2f);
  points.directionOverride = Halvik::Utilities::RandomPoints::DirectionOverride::Positive;
  Halvik::Utilities::WeightedList<glm::vec4> colors({{{0.9f, 0.3f, 0.3f, 1}, 1}, {{0.3f, 0.8f, 0.5f, 1}, 3}});
  for (int i = 0; i < 20; ++i) {
    const glm::vec3 p = points.GetNext();
    colors.SetSeed(i);
    Helper::CreateDebugCube({4.4f + p.x, 0.15f, p.y}, glm::vec3(0.3f), colors.GetRandom());
  }

  GameObject* hud = GameObject::Create("HUD");
  auto* canvas = hud->AddComponent<Canvas>();
  canvas->referenceResolution = {1080, 1920};
  GameObject* labelObj = CreateUIObject("PathLabel", &hud->GetTransform());
  auto* rt = labelObj->GetComponent<RectTransform>();
  rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rt->SetPivot({0.5f, 1.0f});
  rt->SetAnchoredPosition({0, -80});
  rt->SetSizeDelta({900, 120});
  auto* label = labelObj->AddComponent<Text>();
  label->SetFontSize(64);
  label->SetColor({1, 1, 1, 1});

  GameObject* walker = Helper::CreateDebugCube({2.5f, 0.25f, -5}, glm::vec3(0.5f), {0.95f, 0.45f, 0.35f, 1});
  walker->SetName("Walker");
  if (NavMesh::Available()) {
    walker->AddComponent<PathWalker>(label);
  } else {
    // Without navigation meshes there is no path to walk: the walker stays at its start.
    label->SetFontSize(44);
    label->SetText("No navigation meshes in this build");
  }
}

}  // namespace Ostra::App
