#pragma once
// Animators: named parameters that game code writes and pose drivers read.
//
// An Animator holds integer, float, bool and trigger parameters, each known by
// its name and by its id (Engine::NameToId of the name, the same in every
// build). Characters declare their parameters and register pose drivers:
// procedural poses that read the parameters once a frame, after every Update
// and tween of that frame, and move the rig's bones. A disabled animator runs
// no driver, so whatever else moves the bones (a ragdoll) has them alone.
//
// Usage:
//   struct SwingPose : Engine::PoseDriver {
//     explicit SwingPose(Transform* bone) : arm(bone) {}
//     void Evaluate(Engine::Animator& animator, float) override {
//       if (animator.ConsumeTrigger(Engine::NameToId("Attack"))) arm->SetLocalEulerAngles({0, 0, 90});
//     }
//     Transform* arm;
//   };
//   GameObject* obj = GameObject::Create("Knight");
//   Transform* armBone = &GameObject::Create("Arm", &obj->GetTransform())->GetTransform();
//   auto* anim = obj->AddComponent<Engine::Animator>();
//   anim->AddParameter("Attack", Engine::AnimatorParameterType::Trigger);
//   anim->AddPoseDriver<SwingPose>(armBone);
//   anim->SetTrigger(Engine::NameToId("Attack"));
//   Runtime::Frame(1.0 / 60.0);  // after Update: the driver swings the arm
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/core/Object.h"

namespace Engine {

enum class AnimatorParameterType { Int, Float, Bool, Trigger };
const char* AnimatorParameterTypeName(AnimatorParameterType type);

class Animator;

// A procedural pose. Evaluate runs once a frame while its animator is enabled,
// in the order drivers were added; dt is the animator's time step (scaled by
// default, times the animator's speed).
class PoseDriver {
 public:
  virtual ~PoseDriver() = default;
  virtual void Evaluate(Animator& animator, float dt) = 0;
};

class Animator : public Component {
 public:
  const char* TypeName() const override { return "Animator"; }

  static constexpr int32_t StringToHash(std::string_view name) { return NameToId(name); }

  // Declares a parameter with its starting value (for a trigger: set or not).
  // Declaring a name again changes its type and value.
  void AddParameter(std::string_view name, AnimatorParameterType type, float initial = 0.0f);
  bool HasParameter(int32_t id) const { return Find(id) != nullptr; }
  bool HasParameter(std::string_view name) const { return HasParameter(NameToId(name)); }
  // The parameter's type, if it exists.
  const AnimatorParameterType* ParameterType(int32_t id) const;
  size_t ParameterCount() const { return params_.size(); }

  // Writes to an undeclared parameter, or of the wrong type, change nothing and
  // log a warning (once per parameter and animator).
  void SetInteger(int32_t id, int value);
  void SetFloat(int32_t id, float value);
  void SetBool(int32_t id, bool value);
  // A trigger stays set until a pose driver consumes it or it is reset; setting
  // it twice before that still fires once.
  void SetTrigger(int32_t id);
  void ResetTrigger(int32_t id);
  void SetInteger(std::string_view name, int value) { SetInteger(NameToId(name), value); }
  void SetFloat(std::string_view name, float value) { SetFloat(NameToId(name), value); }
  void SetBool(std::string_view name, bool value) { SetBool(NameToId(name), value); }
  void SetTrigger(std::string_view name) { SetTrigger(NameToId(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(NameToId(name)); }

  // Reads of an undeclared parameter or another type give 0 / false.
  int GetInteger(int32_t id) const;
  float GetFloat(int32_t id) const;
  bool GetBool(int32_t id) const;
  bool IsTriggerSet(int32_t id) const;
  int GetInteger(std::string_view name) const { return GetInteger(NameToId(name)); }
  float GetFloat(std::string_view name) const { return GetFloat(NameToId(name)); }
  bool GetBool(std::string_view name) const { return GetBool(NameToId(name)); }
  bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(NameToId(name)); }
  // For pose drivers: true once per firing of the trigger, which it then clears.
  bool ConsumeTrigger(int32_t id);

  template <class T, class... Args>
  T* AddPoseDriver(Args&&... args) {
    auto d = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = d.get();
    drivers_.push_back(std::move(d));
    return raw;
  }
  void AddPoseDriver(std::unique_ptr<PoseDriver> driver) { drivers_.push_back(std::move(driver)); }
  // Removing a driver from inside Evaluate is safe; it stops at once.
  void RemovePoseDriver(PoseDriver* driver);
  size_t PoseDriverCount() const;

  // Playback rate of the drivers' time (1 by default; 0 freezes the pose).
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  // Drivers step on real time instead of game time (menus that pose while paused).
  bool UnscaledTime() const { return unscaledTime_; }
  void SetUnscaledTime(bool unscaled) { unscaledTime_ = unscaled; }

  // Runs every driver with this step now; the frame loop calls it from LateUpdate.
  void Evaluate(float dt);
  void LateUpdate() override;

 private:
  struct Param {
    int32_t id;
    std::string name;
    AnimatorParameterType type;
    float f = 0.0f;
    int i = 0;
    bool b = false;  // bools and triggers
    bool warned = false;
  };
  Param* Find(int32_t id);
  const Param* Find(int32_t id) const;
  Param* Writable(int32_t id, AnimatorParameterType type);

  std::vector<Param> params_;
  std::vector<std::unique_ptr<PoseDriver>> drivers_;
  std::vector<int32_t> warnedUnknown_;
  float speed_ = 1.0f;
  bool unscaledTime_ = false;
  std::vector<std::unique_ptr<PoseDriver>> retired_;  // removed while evaluating
  int evaluating_ = 0;
};

}  // namespace Engine
