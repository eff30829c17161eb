/*
 * Chooses a theme from the current level number and writes it into the theme manager. Start tries
 * the listed theme and then the loop theme, so when both exist the second overrides the first.
 * Without a level controller or theme manager nothing changes.
 */
#include "game/themes/ThemeChanger.h"

#include <algorithm>

#include "game/flow/LevelController.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra {

void ThemeChanger::Start() {
  LevelController* level = LevelController::Instance();
  if (!level) return;
  const int n = LevelController::CurrentLevelNumber();
  if (TriggerKeyRef listed = ListedTheme(n)) ApplyTheme(*listed);
  // Past the authored levels the loop is applied last and wins.
  if (TriggerKeyRef looped = LoopTheme(n, level->TotalLevelNumber())) ApplyTheme(*looped);
}

// If a level number is listed twice, its first position counts. A position beyond the end of
// m_Themes gives none.
TriggerKeyRef ThemeChanger::ListedTheme(int n) const {
  auto listed = std::find(m_ThemeChangeIntervals.begin(), m_ThemeChangeIntervals.end(), n);
  if (listed == m_ThemeChangeIntervals.end()) return nullptr;
  const auto at = static_cast<size_t>(listed - m_ThemeChangeIntervals.begin());
  return at < m_Themes.size() ? m_Themes[at] : nullptr;
}

TriggerKeyRef ThemeChanger::LoopTheme(int n, int total) const {
  // A loop without themes or length is an authoring error and chooses nothing.
  if (n < total || m_Themes.empty() || m_FrequencyInLoop < 1) return nullptr;
  // With total 10, frequency 3 and two themes, levels 10 to 12 take theme 0, 13 to 15 theme 1, and
  // 16 theme 0 again.
  const int index = ((n - total) / m_FrequencyInLoop) % static_cast<int>(m_Themes.size());
  return m_Themes[static_cast<size_t>(index)];
}

void ThemeChanger::ApplyTheme(const TriggerKey& theme) {
  ThemeManager* tm = ThemeManager::Instance();
  if (!tm) return;
  // Each call that changes a value announces it at once, so listeners can see a mix of old and new
  // dimensions until the last call.
  tm->ChangeCameraStyle(theme.CameraStyle);
  tm->ChangeColorCombination(theme.ColorCombinations);
  tm->ChangeEnvironmentStyle(theme.EnvironmentStyle);
}

}  // namespace Halvik::Ostra
