/*
 * Keeps an animator's parameters in a list searched by id and runs its pose drivers. Writes pass
 * through Writable, which checks the type and logs a mismatch, while reads use Find and fall back
 * to zero or false. LateUpdate scales the frame time and hands it to Evaluate, which calls the
 * drivers. Evaluate and RemovePoseDriver share evaluating_ and retired_, so a driver can be
 * removed while the drivers run.
 */
#include <algorithm>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Adding a known id again keeps its entry but overwrites type and value. All three value fields
// are filled from initial: 2.5 gives f 2.5, i 3 (halves round away from zero) and b true.
void Animator::AddParameter(std::string_view name, AnimatorParameterType type, float initial) {
  const int32_t id = NameToId(name);
  Param* p = Find(id);
  if (!p) {
    params_.push_back(Param{id, std::string(name), type});
    p = &params_.back();
  }
  p->type = type;
  p->f = initial;
  p->i = static_cast<int>(std::lround(initial));
  p->b = initial != 0.0f;
}

Animator::Param* Animator::Find(int32_t id) {
  for (Param& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

const Animator::Param* Animator::Find(int32_t id) const {
  for (const Param& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

const AnimatorParameterType* Animator::ParameterType(int32_t id) const {
  const Param* p = Find(id);
  return p ? &p->type : nullptr;
}

// Returns null for a missing id or a wrong type, so the setters drop the write. The warned flag
// belongs to the parameter, not to the type asked for: a second mismatch with another type stays
// silent.
Animator::Param* Animator::Writable(int32_t id, AnimatorParameterType type) {
  Param* p = Find(id);
  if (p && p->type == type) return p;
  // A wrong write is an authoring slip: say it once, never break play.
  const std::string owner = GetGameObject() ? GetGameObject()->Name() : std::string("?");
  if (!p) {
    if (std::find(warnedUnknown_.begin(), warnedUnknown_.end(), id) == warnedUnknown_.end()) {
      warnedUnknown_.push_back(id);
      Log::Warning("Animator on " + owner + ": no parameter with id " + std::to_string(id));
    }
  } else if (!p->warned) {
    p->warned = true;
    Log::Warning("Animator on " + owner + ": parameter " + p->name + " is " + AnimatorParameterTypeName(p->type) +
                 ", not " + AnimatorParameterTypeName(type));
  }
  return nullptr;
}

void Animator::SetInteger(int32_t id, int value) {
  if (Param* p = Writable(id, AnimatorParameterType::Int)) p->i = value;
}

void Animator::SetFloat(int32_t id, float value) {
  if (Param* p = Writable(id, AnimatorParameterType::Float)) p->f = value;
}

void Animator::SetBool(int32_t id, bool value) {
  if (Param* p = Writable(id, AnimatorParameterType::Bool)) p->b = value;
}

void Animator::SetTrigger(int32_t id) {
  if (Param* p = Writable(id, AnimatorParameterType::Trigger)) p->b = true;
}

void Animator::ResetTrigger(int32_t id) {
  if (Param* p = Writable(id, AnimatorParameterType::Trigger)) p->b = false;
}

int Animator::GetInteger(int32_t id) const {
  const Param* p = Find(id);
  return p && p->type == AnimatorParameterType::Int ? p->i : 0;
}

float Animator::GetFloat(int32_t id) const {
  const Param* p = Find(id);
  return p && p->type == AnimatorParameterType::Float ? p->f : 0.0f;
}

bool Animator::GetBool(int32_t id) const {
  const Param* p = Find(id);
  return p && p->type == AnimatorParameterType::Bool && p->b;
}

bool Animator::IsTriggerSet(int32_t id) const {
  const Param* p = Find(id);
  return p && p->type == AnimatorParameterType::Trigger && p->b;
}

// Reads and clears in one step, so the first caller to ask gets the trigger. Two SetTrigger calls
// before that count as one.
bool Animator::ConsumeTrigger(int32_t id) {
  Param* p = Find(id);
  if (!p || p->type != AnimatorParameterType::Trigger || !p->b) return false;
  p->b = false;
  return true;
}

void Animator::RemovePoseDriver(PoseDriver* driver) {
  // While drivers run, a removed one leaves a null slot, so the indices Evaluate walks still
  // match.
  for (auto& d : drivers_)
    if (d.get() == driver) {
      if (evaluating_) {
        // The driver may be the one running: it dies once the loop is done.
        retired_.push_back(std::move(d));
      } else {
        d.reset();
      }
    }
  if (!evaluating_) std::erase(drivers_, nullptr);
}

size_t Animator::PoseDriverCount() const {
  return static_cast<size_t>(std::count_if(drivers_.begin(), drivers_.end(), [](auto& d) { return d != nullptr; }));
}

void Animator::Evaluate(float dt) {
  // A counter, not a flag: an Evaluate started from inside a driver leaves the clean-up to the
  // outermost call.
  ++evaluating_;
  // Index loop: a driver may add others, which then wait for the next frame.
  const size_t count = drivers_.size();
  for (size_t i = 0; i < count && i < drivers_.size(); ++i)
    if (drivers_[i]) drivers_[i]->Evaluate(*this, dt);
  if (--evaluating_ == 0 && !retired_.empty()) {
    std::erase(drivers_, nullptr);
    retired_.clear();
  }
}

void Animator::LateUpdate() {
  const float dt = unscaledTime_ ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  // At speed 2 a 0.016 s frame reaches the drivers as 0.032 s.
  Evaluate(dt * speed_);
}

}  // namespace Engine
