// `ostra --sandbox viewcone`: a guard sweeps its view cone across a yard of
// walls; the cone's mesh is clipped where the walls block sight, with the
// awareness circle round the guard. A target walks a loop and turns red while
// the guard can see it.
#include <cmath>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "framework/utilities/Helper.h"
#include "framework/utilities/ViewCone.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Utilities::Helper;
using Halvik::ViewCone::ViewCone;

// Builds a yard with a floor, four walls, a sweeping guard and a moving target. The walls carry
// colliders on one layer, and the guard's cone is given a mask made from the same constant, so the
// two must change together. Each frame the guard turns, and the target moves itself and then asks
// the cone whether it is seen. The guard is set up before the target, which takes the cone in its
// constructor.
constexpr int kWallLayer = 8;

class GuardSweep : public Component {
 public:
  const char* TypeName() const override { return "GuardSweep"; }
  void Update() override {
    t_ += Time::DeltaTime();
    // The yaw swings between -60 and 60 degrees; at 0.6 radians per second a full sweep and return
    // takes about 10.5 seconds.
    GetTransform().SetEulerAngles({0, 60.0f * std::sin(t_ * 0.6f), 0});
  }

 private:
  float t_ = 0.0f;
};

class WatchedTarget : public Component {
 public:
  explicit WatchedTarget(ViewCone* cone) : cone_(cone) {}
  const char* TypeName() const override { return "WatchedTarget"; }
  void Start() override { renderer_ = GetComponent<MeshRenderer>(); }
  void Update() override {
    t_ += Time::DeltaTime() * 0.45f;
    // x stays within 3.2 of the middle and z runs from 0.4 to 5.6. The 1.3 factor keeps the two
    // waves out of step, so the path closes only after ten swings in x and thirteen in z.
    GetTransform().SetPosition({3.2f * std::sin(t_), 0.35f, 3.0f + 2.6f * std::cos(t_ * 1.3f)});
    // A null cone counts as not seen, which leaves the target green.
    const bool seen = cone_ && cone_->canSee(GetGameObject());
    if (MeshRenderer* r = renderer_.Get()) r->Material()->SetColor(seen ? glm::vec4(0.9f, 0.15f, 0.12f, 1) : glm::vec4(0.2f, 0.75f, 0.35f, 1));
  }

 private:
  Ref<ViewCone> cone_;
  Ref<MeshRenderer> renderer_;
  float t_ = 0.0f;
};

void Wall(glm::vec3 center, glm::vec3 size) {
  GameObject* w = Helper::CreateDebugCube(center, size, {0.42f, 0.48f, 0.62f, 1});
  w->SetName("Wall");
  w->SetLayer(kWallLayer);
  w->AddComponent<BoxCollider>(glm::vec3(1.0f));  // the cube's scale sizes it
}

}  // namespace

void BuildViewConeSandbox(Scene&) {
  RenderSettings::ambientSkyColor = {0.55f, 0.58f, 0.66f};
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({60, -30, 0});
  sun->AddComponent<Light>()->intensity = 0.8f;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->AddComponent<Camera>()->fieldOfView = 55.0f;
  cam->GetTransform().SetPosition({0, 12, -5.5f});
  cam->GetTransform().LookAt({0, 0, 2.2f});

  Helper::CreateDebugCube({0, -0.1f, 2}, {12, 0.2f, 12}, {0.80f, 0.78f, 0.70f, 1})->SetName("Floor");
  // Each wall is 1 high and centred at 0.5, so it stands on the floor and crosses the guard's
  // height of 0.35.
  Wall({-1.8f, 0.5f, 2.6f}, {1.6f, 1, 0.4f});
  Wall({1.6f, 0.5f, 4.2f}, {0.4f, 1, 2.0f});
  Wall({-3.4f, 0.5f, 5.4f}, {1.2f, 1, 0.4f});
  Wall({3.6f, 0.5f, 1.2f}, {1.0f, 1, 0.4f});

  GameObject* guard = GameObject::Create("Guard");
  guard->GetTransform().SetPosition({0, 0.35f, -2});
  // The guard stays inactive until its cone has its settings, mask, mesh and material, so nothing
  // that runs on activation meets a half-filled cone.
  guard->SetActive(false);
  Helper::CreateDebugCube({0, 0.35f, -2}, glm::vec3(0.6f, 0.7f, 0.6f), {0.25f, 0.25f, 0.30f, 1}, &guard->GetTransform())
      ->SetName("Body");
  guard->AddComponent<GuardSweep>();
  auto* cone = guard->AddComponent<ViewCone>();
  cone->viewAngle = 70;
  cone->viewDistance = 8;
  cone->awarenessRadius = 1.2f;
  cone->meshResolution = 1.0f;
  cone->awarenessMeshResolution = 0.15f;
  cone->edgeResolveIteration = 6;
  cone->edgeDistanceThreshold = 0.4f;
  cone->setLayerMask(LayerMask(kWallLayer));
  // The mesh sits on a child just above the floor; the rays go at the guard's height.
  GameObject* viewMesh = GameObject::Create("ViewMesh", &guard->GetTransform());
  // The guard stands at 0.35, so the mesh lies at 0.03, over a floor whose top is at 0.
  viewMesh->GetTransform().SetLocalPosition({0, -0.32f, 0});
  cone->m_Filter = viewMesh->AddComponent<MeshRenderer>();
  auto mat = std::make_shared<Material>("ViewCone", "Unlit", glm::vec4(1.0f, 0.92f, 0.35f, 0.45f));
  mat->SetTransparent(true);
  mat->cull = CullMode::Off;
  cone->setMat(mat);
  cone->m_Filter->castShadows = false;
  guard->SetActive(true);

  GameObject* target = Helper::CreateDebugCube({0, 0.35f, 3}, glm::vec3(0.5f), {0.2f, 0.75f, 0.35f, 1});
  target->SetName("Target");
  target->AddComponent<WatchedTarget>(cone);
}

}  // namespace Ostra::App
