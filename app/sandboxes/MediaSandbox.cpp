// `ostra --sandbox media`: particles, animators and sound on their own. A gem
// burst spreads, then a force field pulls it into the marker at the top right
// (with a child sparkle effect played together); a spark fountain falls under
// gravity with colour and size over life; a blocky figure's arm swings and it
// spins in a dance, posed by a pose driver that reads its animator; the sound
// groups of assets/sounds.json play in turn (heard when the runner opened a
// device), Space plays the gem sound with a rising pitch.
#include <cmath>

#include "app/Assets.h"
#include "app/Sandbox.h"
#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "engine/render/Render.h"

namespace Ostra::App {

namespace {

using namespace Engine;

// These ids are made from the parameter names, so the spelling has to match the strings Figure
// passes to AddParameter, or the pose would read parameters that were never added.
constexpr int32_t kAttack = NameToId("Attack");
constexpr int32_t kDoDance = NameToId("DoDance");
constexpr int32_t kDance = NameToId("Dance");

// Position and scale are relative to the parent. Each call makes its own material, named after the
// block, while the mesh is shared between callers. The scale sits on the returned object and would
// pass on to its children, which is why the figure's joints are plain objects and not blocks.
GameObject* Block(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh, glm::vec4 colour,
                  glm::vec3 pos, glm::vec3 scale) {
  GameObject* o = GameObject::Create(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(mesh, std::make_shared<Material>(name, "Lit", colour));
  return o;
}

// Replays the gem flight: spread freely, then the field pulls the gems in.
class GemFlight : public Component {
 public:
  GemFlight(ParticleSystem* burst, ParticleForceField* field) : burst_(burst), field_(field) {}
  const char* TypeName() const override { return "GemFlight"; }
  void Start() override { Tasks::Start(this, Loop()); }

 private:
  Task Loop() {
    for (;;) {
      // Checked on every round, because either object may have been destroyed while the task was
      // waiting.
      if (!burst_ || !field_) co_return;
      // The field still has its pull from the round before; without this reset the new gems would
      // be drawn in at once instead of spreading.
      field_->SetGravity(0.0f);
      burst_->Play();
      // Real time, to match the unscaled clock of the burst. The two waits add up to 3 s, the
      // lifetime GemBurst gives each gem, so one flight ends as the next begins.
      co_await RealSeconds(0.7f);
      if (field_) field_->SetGravity(28.0f);
      co_await RealSeconds(2.3f);
    }
  }
  Ref<ParticleSystem> burst_;
  Ref<ParticleForceField> field_;
};

// A procedural pose: the arm swings while Attack is on; DoDance spins the
// body, faster for higher Dance variants.
class FigurePose : public PoseDriver {
 public:
  // Plain pointers, so both joints have to live as long as the driver. Figure passes two objects
  // that sit below the animator's own.
  FigurePose(Transform* body, Transform* arm) : body_(body), arm_(arm) {}
  void Evaluate(Animator& a, float dt) override {
    // Consuming the trigger makes one request start one spin of a second; a request during a spin
    // starts the second afresh. Dance 3 gives 360 + 3 * 120 = 720 degrees a second, about two
    // turns.
    if (a.ConsumeTrigger(kDoDance)) {
      spinLeft_ = 1.0f;
      spinSpeed_ = 360.0f + 120.0f * static_cast<float>(a.GetInteger(kDance));
    }
    const float target = a.GetBool(kAttack) ? 1.0f : 0.0f;
    // Covers part of the remaining way each frame: a fifth of it at dt 0.02. The cap of 1 makes a
    // long frame land on the target instead of shooting past it.
    swing_ += (target - swing_) * std::min(1.0f, dt * 10.0f);
    phase_ += dt * 12.0f;
    // The wobble is scaled by swing_ too, so the arm hangs still once the swing has died away.
    arm_->SetLocalEulerAngles({-100.0f * swing_ + 15.0f * swing_ * std::sin(phase_), 0, 0});
    if (spinLeft_ > 0.0f) {
      spinLeft_ -= dt;
      // The angle is kept between spins, so the figure stays facing wherever the last one left it.
      yaw_ += spinSpeed_ * dt;
    }
    // The absolute value turns the sine into a row of hops above the ground, and the height drops
    // to zero as soon as the spin is over.
    const float hop = spinLeft_ > 0.0f ? 0.25f * std::fabs(std::sin(spinLeft_ * 9.0f)) : 0.0f;
    body_->SetLocalEulerAngles({0, yaw_, 0});
    // Just the height is replaced; x and z keep what the body already has.
    body_->SetLocalPosition({body_->LocalPosition().x, hop, body_->LocalPosition().z});
  }

 private:
  Transform* body_;
  Transform* arm_;
  float swing_ = 0.0f, phase_ = 0.0f, yaw_ = 180.0f, spinLeft_ = 0.0f, spinSpeed_ = 0.0f;
};

// Runs the sounds and the figure's moves as two separate tasks, so that either can end without
// stopping the other.
class MediaDemo : public Component {
 public:
  explicit MediaDemo(Animator* figure) : figure_(figure) {}
  const char* TypeName() const override { return "MediaDemo"; }
  void Start() override {
    // Groups that are already loaded are kept. If loading fails, the error is logged and an empty
    // list of names simply ends the Sounds task.
    if (Audio::GroupNames().empty()) {
      try {
        Audio::LoadGroups(AssetsDir() + "/sounds.json");
      } catch (const AudioDataError& e) {
        Log::Error(e.what());
      }
    }
    names_ = Audio::GroupNames();
    Tasks::Start(this, Sounds());
    Tasks::Start(this, Moves());
  }
  void Update() override {
    if (Input::GetKeyDown(Key::Space)) {
      // The gem pickup's rule: each gem a step higher, wrapping after four.
      Audio::Play("GemCollect", 1.0f, 1.0f + static_cast<float>(gem_ % 4) / 4.0f);
      // The third argument above runs 1.0, 1.25, 1.5, 1.75 and then starts again at 1.0.
      ++gem_;
    }
  }

 private:
  Task Sounds() {
    for (size_t i = 0;; ++i) {
      co_await RealSeconds(0.9f);
      // Has to come before the modulo below, which would divide by zero on an empty list.
      if (names_.empty()) co_return;
      Audio::Play(names_[i % names_.size()]);
    }
  }
  Task Moves() {
    // One beat per scaled second, so the moves slow down with the time scale while the sounds do
    // not. Attack is on at even beats and off at odd ones; a dance starts at beats 3, 7, 11 and so
    // on, always with Attack off.
    for (int beat = 0;; ++beat) {
      co_await Seconds(1.0f);
      if (!figure_) co_return;
      figure_->SetBool(kAttack, beat % 2 == 0);
      if (beat % 4 == 3) {
        // Set before the trigger, because the pose reads Dance at the moment it consumes DoDance.
        // Beats 3, 7 and 11 give the values 3, 1 and 5, and then the row repeats.
        figure_->SetInteger(kDance, beat % 6);
        figure_->SetTrigger(kDoDance);
      }
    }
  }
  Ref<Animator> figure_;
  std::vector<std::string> names_;
  int gem_ = 0;
};

// Builds the gem burst with the sparkles as a child effect and returns the gem system, which
// GemFlight plays. Neither sets looping or playOnAwake here.
ParticleSystem* GemBurst(Transform* parent) {
  GameObject* o = GameObject::Create("GemBurst", parent);
  o->GetTransform().SetLocalPosition({-1.1f, 0.8f, 0.0f});
  auto* ps = o->AddComponent<ParticleSystem>();
  ParticleSettings& s = ps->Settings();
  s.duration = 0.1f;
  // All 45 gems come at time zero, within the limit of 60 set below.
  s.bursts = {{0.0f, 45}};
  s.maxParticles = 60;
  s.coneAngle = 55.0f;
  s.speed = {2.0f, 4.5f};
  s.drag = 1.6f;
  // Both ends are equal, so every gem lives exactly 3 s. GemFlight's waits are matched to this;
  // change them together.
  s.lifetime = {3.0f, 3.0f};
  s.size = {0.14f, 0.22f};
  s.colorA = {0.30f, 0.95f, 0.85f, 1};
  s.colorB = {0.55f, 0.75f, 1.00f, 1};
  // Over the 3 s life a gem grows from a fifth to full size in 0.24 s, holds it until 2.55 s, then
  // shrinks to nothing.
  s.sizeOverLife.keys = {{0.0f, 0.2f}, {0.08f, 1.0f}, {0.85f, 1.0f}, {1.0f, 0.0f}};
  // Lets the force field act on the gems; the sparkles below do not ask for it.
  s.externalForces = true;
  s.unscaledTime = true;  // the gem flight runs on the level-completed screen
  o->AddComponent<ParticleRenderer>();

  // Played together with the gems.
  GameObject* c = GameObject::Create("Sparkles", &o->GetTransform());
  auto* sp = c->AddComponent<ParticleSystem>();
  ParticleSettings& k = sp->Settings();
  k.duration = 0.1f;
  k.bursts = {{0.0f, 30}};
  k.coneAngle = 180.0f;
  k.speed = {0.5f, 2.0f};
  k.lifetime = {0.3f, 0.7f};
  k.size = {0.05f, 0.09f};
  k.colorA = {1, 1, 1, 1};
  k.colorB = {1.0f, 0.95f, 0.6f, 1};
  // The colour stays white while alpha falls to zero, so the sparkles fade out instead of popping
  // off.
  k.colorOverLife.keys = {{0.0f, glm::vec4(1)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
  // The same clock as the gems, or the two bursts would drift apart whenever time is scaled.
  k.unscaledTime = true;
  c->AddComponent<ParticleRenderer>();
  return ps;
}

// Starts by itself and loops, so nothing needs to call Play or keep the system.
void Fountain(Transform* parent) {
  GameObject* o = GameObject::Create("Fountain", parent);
  o->GetTransform().SetLocalPosition({0.0f, 0.55f, 1.6f});
  auto* ps = o->AddComponent<ParticleSystem>();
  ParticleSettings& s = ps->Settings();
  s.looping = true;
  s.playOnAwake = true;
  s.rateOverTime = 70.0f;
  // Room to spare: 70 a second living at most 1.4 s makes about 98 at once.
  s.maxParticles = 200;
  s.coneAngle = 14.0f;
  s.speed = {4.0f, 5.0f};
  s.gravityModifier = 0.9f;
  s.lifetime = {1.0f, 1.4f};
  s.size = {0.08f, 0.13f};
  s.colorA = {1.0f, 0.85f, 0.30f, 1};
  s.colorB = {1.0f, 0.55f, 0.20f, 1};
  // Alpha holds until 60% of the life and then falls to zero, while the tint moves towards red.
  s.colorOverLife.keys = {{0.0f, glm::vec4(1)}, {0.6f, glm::vec4(1, 0.7f, 0.5f, 1)}, {1.0f, glm::vec4(1, 0.4f, 0.3f, 0)}};
  s.sizeOverLife.keys = {{0.0f, 1.0f}, {1.0f, 0.4f}};
  o->AddComponent<ParticleRenderer>();
}

// Builds the figure as a small tree: the root holds the animator, Body turns and hops, and
// Shoulder below it swings the arm. The pose writes to Body and Shoulder, so the root keeps the
// place given here.
Animator* Figure(Transform* parent) {
  auto cube = Mesh::Cube();
  GameObject* root = GameObject::Create("Figure", parent);
  root->GetTransform().SetLocalPosition({1.05f, 0.0f, -0.3f});
  GameObject* body = GameObject::Create("Body", &root->GetTransform());
  Block("Torso", &body->GetTransform(), cube, {0.95f, 0.45f, 0.35f, 1}, {0, 0.75f, 0}, {0.5f, 0.7f, 0.3f});
  Block("Head", &body->GetTransform(), cube, {0.98f, 0.82f, 0.66f, 1}, {0, 1.35f, 0}, {0.34f, 0.34f, 0.34f});
  Block("LegL", &body->GetTransform(), cube, {0.25f, 0.30f, 0.45f, 1}, {-0.13f, 0.2f, 0}, {0.18f, 0.4f, 0.2f});
  Block("LegR", &body->GetTransform(), cube, {0.25f, 0.30f, 0.45f, 1}, {0.13f, 0.2f, 0}, {0.18f, 0.4f, 0.2f});
  // An unscaled pivot at the top of the arm. The arm hangs 0.28 below it, half its length of 0.56,
  // so turning the shoulder swings the arm from its upper end, and the knife goes with it.
  GameObject* shoulder = GameObject::Create("Shoulder", &body->GetTransform());
  shoulder->GetTransform().SetLocalPosition({0.34f, 1.05f, 0});
  Block("Arm", &shoulder->GetTransform(), cube, {0.98f, 0.82f, 0.66f, 1}, {0, -0.28f, 0}, {0.14f, 0.56f, 0.14f});
  Block("Knife", &shoulder->GetTransform(), cube, {0.85f, 0.88f, 0.92f, 1}, {0, -0.6f, 0.12f}, {0.04f, 0.06f, 0.3f});

  auto* anim = root->AddComponent<Animator>();
  anim->AddParameter("Attack", AnimatorParameterType::Bool);
  anim->AddParameter("Dance", AnimatorParameterType::Int);
  anim->AddParameter("DoDance", AnimatorParameterType::Trigger);
  // Comes after both joints exist, since the driver keeps pointers to them.
  anim->AddPoseDriver<FigurePose>(&body->GetTransform(), &shoulder->GetTransform());
  return anim;
}

}  // namespace

void BuildMediaSandbox(Scene&) {
  RenderSettings::fog = true;
  // The same colour as the lower two of the sky below, so that distant things fade into the
  // horizon without an edge.
  RenderSettings::fogColor = {0.78f, 0.84f, 0.92f, 1};
  RenderSettings::fogStartDistance = 10.0f;
  RenderSettings::fogEndDistance = 30.0f;
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.30f, 0.45f, 0.78f, 1}, {0.78f, 0.84f, 0.92f, 1},
                                                           {0.78f, 0.84f, 0.92f, 1}, 1.4f);
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -35, 0});
  sun->AddComponent<Light>()->intensity = 0.8f;

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 50.0f;
  cam->GetTransform().SetPosition({0, 3.4f, -7.5f});
  cam->GetTransform().LookAt({0, 1.6f, 0.8f});

  GameObject* stage = GameObject::Create("Stage");
  // The block is 0.5 high and centred at -0.25, which puts its top at height 0, where the figure's
  // feet are.
  Block("Ground", &stage->GetTransform(), Mesh::Cube(), {0.55f, 0.72f, 0.50f, 1}, {0, -0.25f, 1.5f}, {9, 0.5f, 7});
  Block("Pedestal", &stage->GetTransform(), Mesh::Cylinder(10), {0.62f, 0.60f, 0.58f, 1}, {-1.1f, 0.3f, 0},
        {0.9f, 0.6f, 0.9f});
  Block("Basin", &stage->GetTransform(), Mesh::Cylinder(10), {0.45f, 0.55f, 0.72f, 1}, {0.0f, 0.25f, 1.6f},
        {0.8f, 0.5f, 0.8f});

  // The label's marker, where the gems fly.
  GameObject* marker = Block("GemTarget", &stage->GetTransform(), Mesh::Sphere(10, 6), {0.30f, 0.85f, 0.75f, 1},
                             {1.1f, 3.6f, 2.0f}, {0.35f, 0.35f, 0.35f});
  auto* field = marker->AddComponent<ParticleForceField>();
  field->SetAbsorbRadius(0.25f);
  field->SetDrag(1.0f);

  // The field and the gems are made first, because GemFlight takes both when it is constructed.
  ParticleSystem* gems = GemBurst(&stage->GetTransform());
  stage->AddComponent<GemFlight>(gems, field);
  Fountain(&stage->GetTransform());
  Animator* figure = Figure(&stage->GetTransform());
  stage->AddComponent<MediaDemo>(figure);
}

}  // namespace Ostra::App
