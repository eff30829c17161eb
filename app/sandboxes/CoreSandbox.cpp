// `ostra --sandbox core`: the engine core on its own. Objects orbit in Update,
// a task pulses them on scaled time, Space toggles slow motion (the physics
// step follows), the store counts the runs, and touches or mouse drags leave a
// mark. Drawn with plain GL scissor fills, so it needs nothing but a context.
#include <GLES3/gl3.h>

#include <cmath>

#include "app/Sandbox.h"
#include "engine/core/Core.h"

namespace Ostra::App {

namespace {

using namespace Engine;

// Moves on a circle round its parent and carries the size and colour that CoreDemo draws it with;
// it draws nothing itself.
class Orbiter : public Component {
 public:
  Orbiter(float radius, float speed, glm::vec3 colour) : radius_(radius), speed_(speed), colour_(colour) {}
  const char* TypeName() const override { return "Orbiter"; }
  void Update() override {
    // Adding up small steps, instead of multiplying speed by a clock, keeps the object from
    // jumping when the pace of time changes.
    angle_ += speed_ * Time::DeltaTime();
    GetTransform().SetLocalPosition({std::cos(angle_) * radius_, std::sin(angle_) * radius_, 0.0f});
  }
  glm::vec3 Colour() const { return colour_; }
  float size = 0.08f;

 private:
  float radius_, speed_, angle_ = 0.0f;
  glm::vec3 colour_;
};

// Owns the scene: Awake creates the orbiters and hooks in the drawing, Start counts the run and
// starts the pulse, and Update handles the slow-motion key.
class CoreDemo : public Component {
 public:
  const char* TypeName() const override { return "CoreDemo"; }
  void Awake() override {
    for (int i = 0; i < 12; ++i) {
      GameObject* o = GameObject::Create("Orbiter" + std::to_string(i), &GetTransform());
      // Three cosines about a third of a turn apart make a colour wheel: hue 0 gives roughly (1,
      // 0.26, 0.26), a red.
      const float hue = static_cast<float>(i) / 12.0f;
      const glm::vec3 c(0.5f + 0.5f * std::cos(6.283f * hue), 0.5f + 0.5f * std::cos(6.283f * (hue + 0.33f)),
                        0.5f + 0.5f * std::cos(6.283f * (hue + 0.67f)));
      // Radii run from 0.15 to 0.425 of the screen's shorter side, so the orbits stay in view; the
      // outer ones also turn faster, up to 2.25 radians a second.
      orbiters_.emplace_back(o->AddComponent<Orbiter>(0.15f + 0.025f * static_cast<float>(i), 0.6f + 0.15f * static_cast<float>(i), c));
    }
    hook_ = Runtime::AddHook(Phase::Render, [this] { Draw(); });
  }
  void Start() override {
    // The upper bound is one below the largest int, so adding 1 cannot overflow.
    const int runs = Prefs::GetIntInRange("sandbox_core_runs", 0, 0, INT32_MAX - 1) + 1;
    Prefs::SetInt("sandbox_core_runs", runs);
    Log::Info("core sandbox: run " + std::to_string(runs) + " on this data folder");
    Tasks::Start(this, Pulse());
  }
  void Update() override {
    if (Input::GetKeyDown(Key::Space)) {
      const float scale = Time::TimeScale() < 1.0f ? 1.0f : 0.25f;
      // The physics step shrinks with the time scale, 0.02 to 0.005 at quarter speed, so the
      // number of steps per real second stays the same.
      Time::SetScaleAndStep(scale, 0.02f * scale);
    }
  }
  // The hook's function holds this, so it must not outlive the component.
  void OnDestroy() override { Runtime::RemoveHook(hook_); }

 private:
  Task Pulse() {
    // Waits before each change: the starting size of 0.08 holds for the first half second, then
    // 0.07 and 0.1 take turns.
    for (bool big = false;; big = !big) {
      co_await Seconds(0.5f);
      for (auto& o : orbiters_)
        if (o) o->size = big ? 0.1f : 0.07f;
    }
  }
  void Draw() {
    const int w = Screen::Width(), h = Screen::Height();
    // glClear respects the scissor box, so the test goes off for the full background and on again
    // for the fills, which are clears cut down to a square.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0.10f, 0.12f, 0.22f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const float unit = static_cast<float>(std::min(w, h));
    auto fill = [&](glm::vec2 centre, float half, glm::vec3 c) {
      const int x = static_cast<int>(centre.x - half), y = static_cast<int>(centre.y - half);
      // At least one pixel, so that a tiny square on a small screen does not vanish.
      const int s = std::max(1, static_cast<int>(2 * half));
      glScissor(x, y, s, s);
      glClearColor(c.r, c.g, c.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    };
    const glm::vec2 mid(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    fill(mid, unit * 0.03f, {1.0f, 0.85f, 0.3f});
    for (auto& o : orbiters_) {
      if (!o) continue;
      const glm::vec3 p = o->GetTransform().Position();
      // Positions and sizes scale with the shorter side: on 1000 pixels, size 0.08 gives a half
      // width of 20 and a square of 40.
      fill(mid + glm::vec2(p.x, p.y) * unit, o->size * unit * 0.25f, o->Colour());
    }
    for (const Touch& t : Input::Touches()) fill(t.position, unit * 0.02f, {1, 1, 1});
    // Slow motion shows as a bar along the bottom.
    if (Time::TimeScale() < 1.0f) {
      glScissor(0, 0, w, static_cast<int>(unit * 0.02f));
      glClearColor(0.9f, 0.3f, 0.3f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left off, so that later clears are not cut to the last box.
    glDisable(GL_SCISSOR_TEST);
  }

  std::vector<Ref<Orbiter>> orbiters_;
  int hook_ = 0;
};

}  // namespace

void BuildCoreSandbox(Scene&) {
  GameObject* root = GameObject::Create("CoreDemo");
  root->AddComponent<CoreDemo>();
}

}  // namespace Ostra::App
