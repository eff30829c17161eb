#pragma once
// Maps from theme keys, and the rule that picks the entry for a theme.
//
// GetTargetKeyBasedOnCurrentTheme walks the keys in the map's order and
// returns the first whose every dimension is CreateNew or equal to the
// theme's, testing camera style, then colours, then environment. There is no
// ranking by how specific a key is: an earlier key with wildcards wins over a
// later exact one, so an all-CreateNew key placed last is the fallback.
//
//   if (auto key = m_ThemeFogMap.GetTargetKeyBasedOnCurrentTheme(*theme->CurrentTriggerKey()))
//     m_ThemeFogMap.At(key).ApplyFog();
#include "framework/utilities/SerializedPairDictionary.h"
#include "game/themes/TriggerKey.h"

namespace Halvik::Ostra {

template <class T>
class ThemeQueryMap : public Pavo::Utilities::SerializedPairDictionary<TriggerKeyRef, T> {
 public:
  // The key object stored in the map that fits currentStyle, or none.
  TriggerKeyRef GetTargetKeyBasedOnCurrentTheme(const TriggerKey& currentStyle) const {
    for (const auto& [key, value] : *this)
      if (key && Fits(*key, currentStyle)) return key;
    return nullptr;
  }

 private:
  template <class E>
  static bool Fits(E keyValue, E current) {
    return keyValue == E::CreateNew || keyValue == current;
  }
  static bool Fits(const TriggerKey& key, const TriggerKey& current) {
    return Fits(key.CameraStyle, current.CameraStyle) && Fits(key.ColorCombinations, current.ColorCombinations) &&
           Fits(key.EnvironmentStyle, current.EnvironmentStyle);
  }
};

}  // namespace Halvik::Ostra
