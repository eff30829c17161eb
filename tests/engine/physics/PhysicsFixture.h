#pragma once
// Shared set-up for the physics tests: a clean engine, frames of exactly
// 1/60 s, and a component that writes down the trigger calls it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace PhysicsTests {

using namespace Engine;

// Every call as "Enter:Other@step" into a shared log, in call order.
struct CallLog {
  std::vector<std::string> lines;
  void Add(const std::string& who, const char* what, Collider* other) {
    lines.push_back(who + "." + what + ":" + (other ? other->GetGameObject()->Name() : "null") + "@" +
                    std::to_string(Physics::StepCount()));
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

class TriggerRecorder : public Component {
 public:
  TriggerRecorder(CallLog& log, std::string tag = {}) : log_(log), tag_(std::move(tag)) {}
  const char* TypeName() const override { return "TriggerRecorder"; }
  void OnTriggerEnter(Collider* o) override { log_.Add(Who(), "Enter", o); }
  void OnTriggerStay(Collider* o) override { log_.Add(Who(), "Stay", o); }
  void OnTriggerExit(Collider* o) override { log_.Add(Who(), "Exit", o); }

 private:
  std::string Who() const { return tag_.empty() ? GetGameObject()->Name() : tag_; }
  CallLog& log_;
  std::string tag_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  void SetUp() override {
    Statics::ResetAll();
    Time::SetFixedDeltaTime(0.02f);
  }
  void TearDown() override { Statics::ResetAll(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Runtime::Frame(kDt);
  }
  // Runs frames until the physics world has stepped n more times.
  static void Steps(int n) {
    const uint64_t end = Physics::StepCount() + static_cast<uint64_t>(n);
    for (int guard = 0; Physics::StepCount() < end && guard < 100000; ++guard) Runtime::Frame(kDt);
  }
  static GameObject* Make(const std::string& name, glm::vec3 pos, int layer = 0) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(pos);
    o->SetLayer(layer);
    return o;
  }
  static GameObject* StaticBox(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0) {
    GameObject* o = Make(name, pos, layer);
    o->AddComponent<BoxCollider>(size);
    return o;
  }
  CallLog log;
};

}  // namespace PhysicsTests
