#pragma once
// The standard easing curves: each maps elapsed fraction t in [0, 1] to
// progress, 0 at t = 0 and exactly 1 at t = 1 (Back and Elastic overshoot
// in between).
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Count
};

inline constexpr int kEaseCount = static_cast<int>(Ease::Count);

// Progress of the ease at t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);
// "Linear", "InSine", ... ("?" outside the enumeration).
const char* EaseName(Ease ease);
// The ease of that name, or none: the one lookup for data files and fields.
std::optional<Ease> EaseFromName(std::string_view name);
// Every name, comma separated, for messages.
const char* EaseNameList();

}  // namespace Engine
