/*
 * Unboxes a value according to the named parameter kind and hands it to the matching animator
 * setter.
 */
#include "game/characters/AnimatorExtensions.h"

#include "engine/animation/Animation.h"

namespace Halvik::Utilities {

// The base is initialised before the members, so the message is built before paramName is moved
// from. Its text ends like "(Parameter 'valueType')", then "Actual value was 7." on a new line.
ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string paramName, int64_t actualValue,
                                                         const std::string& message)
    : std::out_of_range(message + " (Parameter '" + paramName + "')\nActual value was " + std::to_string(actualValue) + "."),
      paramName_(std::move(paramName)),
      actualValue_(actualValue) {}

void AnimatorExtensions::SetParameter(Engine::Animator* animator, int32_t parameterHash, const std::any& value,
                                      AnimatorParamType valueType) {
  // Check the kind and unbox before touching the animator, so a bad call sets nothing.
  switch (valueType) {
    case AnimatorParamType::Int: {
      const int32_t v = std::any_cast<int32_t>(value);
      if (animator) animator->SetInteger(parameterHash, v);
      return;
    }
    case AnimatorParamType::Float: {
      // The cast needs the exact type: 1.0f passes, while 1.0 is a double and throws, as does an
      // empty value.
      const float v = std::any_cast<float>(value);
      if (animator) animator->SetFloat(parameterHash, v);
      return;
    }
    case AnimatorParamType::Bool: {
      const bool v = std::any_cast<bool>(value);
      if (animator) animator->SetBool(parameterHash, v);
      return;
    }
    case AnimatorParamType::Trigger:
      if (animator) animator->SetTrigger(parameterHash);
      return;
  }
  // Reached only by a number cast to the enum from outside 0 to 3, since each case returns.
  throw ArgumentOutOfRangeException("valueType", static_cast<int64_t>(valueType),
                                    "Specified argument was out of the range of valid values.");
}

}  // namespace Halvik::Utilities
