#pragma once
// The one way game code writes animator parameters: by id, with the kind of
// parameter named next to a boxed value.
//
//   SetParameter(anim, AnimHashes::Attack, true, AnimatorParamType::Bool);
//   SetParameter(anim, AnimHashes::DoDance, {}, AnimatorParamType::Trigger);
#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Engine {
class Animator;
}

namespace Halvik::Utilities {

enum class AnimatorParamType : int32_t { Int = 0, Float = 1, Bool = 2, Trigger = 3 };

// An argument outside the range its parameter allows; names the parameter and
// the value it got.
class ArgumentOutOfRangeException : public std::out_of_range {
 public:
  ArgumentOutOfRangeException(std::string paramName, int64_t actualValue, const std::string& message);
  const std::string& ParamName() const { return paramName_; }
  int64_t ActualValue() const { return actualValue_; }

 private:
  std::string paramName_;
  int64_t actualValue_;
};

class AnimatorExtensions {
 public:
  // Int, Float and Bool take an int32_t, a float and a bool; a value of
  // another type throws std::bad_any_cast. Trigger ignores the value. Any
  // other kind throws ArgumentOutOfRangeException for "valueType". Nothing is
  // set when it throws; a missing animator is skipped.
  static void SetParameter(Engine::Animator* animator, int32_t parameterHash, const std::any& value,
                           AnimatorParamType valueType);
};

}  // namespace Halvik::Utilities
