// `ostra --sandbox ragdoll`: the player's character on its own. On the left it
// dances its six dances in turn (a label-free loop, two and a half seconds
// each, on real time); on the right a second copy takes a blow every few
// seconds (a bat from the front, a hammer from above, a spike from below, a
// knife from behind) and is thrown as a ragdoll in slow motion, lands on the
// ground and is rebuilt.
#include <cmath>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/characters/AnimatorExtensions.h"
#include "game/characters/Humanoid.h"
#include "game/characters/SkinnedMeshRig.h"
#include "game/flow/AnimHashes.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::Humanoid;
using Halvik::Ostra::HumanoidBone;
using Halvik::Ostra::SkinnedMeshRig;
using Halvik::Utilities::AnimatorExtensions;
using Halvik::Utilities::AnimatorParamType;
using ::Ostra::Constants::AnimHashes;

constexpr float kDanceSeconds = 2.5f;
constexpr float kSlowMotion = 0.2f;

struct Blow {
  glm::vec3 from;  // relative to the hips
  glm::vec3 dir;
  float force;
};
constexpr Blow kBlows[] = {
    {{0, 0.05f, 0.6f}, {0, 0, -1}, 100},  // an enemy's bat from the front
    {{0, 0.5f, 0}, {0, -1, 0}, 100},      // a hammer from above
    {{0, -0.3f, 0}, {0, 1, 0}, 150},      // a spike from below
    {{0.3f, 0.15f, -0.5f}, glm::vec3(-0.3f, 0.2f, 1.0f), 200},  // a knife from behind
};

class RagdollDemo : public Component {
 public:
  const char* TypeName() const override { return "RagdollDemo"; }
  void Start() override {
    dancer_ = Humanoid::Build("Dancer", &GetTransform());
    dancer_->GetTransform().SetLocalPosition({-0.55f, 0.5f, 0});
    dancer_->GetTransform().SetLocalEulerAngles({0, 180, 0});
    dancer_->Anim()->SetUnscaledTime(true);
    Tasks::Start(this, Dances());
    Tasks::Start(this, Throws());
  }

 private:
  Task Dances() {
    for (int dance = 0;; dance = (dance + 1) % 6) {
      if (!dancer_) co_return;
      AnimatorExtensions::SetParameter(dancer_->Anim(), AnimHashes::Dance, int32_t{dance}, AnimatorParamType::Int);
      AnimatorExtensions::SetParameter(dancer_->Anim(), AnimHashes::DoDance, {}, AnimatorParamType::Trigger);
      co_await RealSeconds(kDanceSeconds);
    }
  }

  Task Throws() {
    for (int round = 0;; ++round) {
      victim_ = Humanoid::Build("Victim", &GetTransform());
      victim_->GetTransform().SetLocalPosition({0.55f, 0.5f, 0});
      victim_->GetTransform().SetLocalEulerAngles({0, 180 + 25, 0});
      co_await RealSeconds(0.8f);
      if (!victim_) co_return;
      const Blow& b = kBlows[round % 4];
      GameObject* hips = Humanoid::Bone(*victim_->GetGameObject(), HumanoidBone::Hips);
      const glm::vec3 at = hips->GetTransform().Position() + victim_->GetTransform().TransformDirection(b.from);
      const glm::vec3 dir = victim_->GetTransform().TransformDirection(glm::normalize(b.dir));
      victim_->Ragdoll()->AddForceOnRagdoll(at, dir, b.force);
      Time::SetScaleAndStep(kSlowMotion, 0.02f * kSlowMotion);
      co_await RealSeconds(3.0f);
      Time::SetScaleAndStep(1.0f, 0.02f);
      co_await RealSeconds(1.5f);
      if (victim_) GameObject::Destroy(victim_->GetGameObject());
      co_await NextFrame();
    }
  }

  Ref<SkinnedMeshRig> dancer_;
  Ref<SkinnedMeshRig> victim_;
};

}  // namespace

void BuildRagdollSandbox(Scene&) {
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.82f, 0.80f, 0.92f, 1};
  RenderSettings::fogStartDistance = 8.0f;
  RenderSettings::fogEndDistance = 25.0f;
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.46f, 0.44f, 0.78f, 1}, {0.82f, 0.80f, 0.92f, 1},
                                                           {0.82f, 0.80f, 0.92f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({52, -28, 0});
  sun->AddComponent<Light>()->intensity = 0.85f;

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 40.0f;
  cam->GetTransform().SetPosition({0.3f, 1.5f, -3.0f});
  cam->GetTransform().LookAt({0.3f, 0.3f, 0.4f});

  // The ground: a board of tiles 0.1 thick over a floor, as in a level.
  GameObject* floor = GameObject::Create("Floor");
  floor->GetTransform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<MeshRenderer>(Mesh::Cube(), std::make_shared<Material>("Ground", "Lit", glm::vec4(0.40f, 0.36f, 0.58f, 1)));
  floor->GetTransform().SetLocalScale({8, 1, 8});
  floor->AddComponent<BoxCollider>(glm::vec3(1.0f));
  auto tileMat = std::make_shared<Material>("Tile", "Lit", glm::vec4(0.93f, 0.89f, 0.80f, 1));
  for (int c = -3; c <= 3; ++c)
    for (int r = -2; r <= 3; ++r) {
      GameObject* tile = GameObject::Create("Tile");
      tile->GetTransform().SetPosition({static_cast<float>(c) * 0.7f, 0.05f, static_cast<float>(r) * 0.7f});
      tile->GetTransform().SetLocalScale({0.67f, 0.1f, 0.67f});
      tile->AddComponent<MeshRenderer>(Mesh::Cube(), tileMat);
      tile->AddComponent<BoxCollider>(glm::vec3(0.7f / 0.67f, 1.0f, 0.7f / 0.67f));  // no gaps between tiles
    }
  GameObject::Create("Stage")->AddComponent<RagdollDemo>();
}

}  // namespace Ostra::App
