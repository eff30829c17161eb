#pragma once
// Applies the theme of the level number, once per scene, on its first frame.
// Listed level numbers take the theme at the same index; past the authored
// levels the themes loop, each lasting m_FrequencyInLoop level numbers.
// Numbers neither listed nor past the list keep the current theme.
#include <vector>

#include "engine/core/Object.h"
#include "game/themes/TriggerKey.h"

namespace Halvik::Ostra {

class ThemeChanger : public Engine::Component {
 public:
  const char* TypeName() const override { return "ThemeChanger"; }

  int m_FrequencyInLoop = 1;
  std::vector<int> m_ThemeChangeIntervals;
  std::vector<TriggerKeyRef> m_Themes;

  void Start() override;
  // The theme listed for level number n, or none.
  TriggerKeyRef ListedTheme(int levelNumber) const;
  // The loop's theme for level number n past totalLevels authored levels, or
  // none below them (or when the loop has no themes or no length).
  TriggerKeyRef LoopTheme(int levelNumber, int totalLevels) const;

 private:
  static void ApplyTheme(const TriggerKey& theme);
};

}  // namespace Halvik::Ostra
