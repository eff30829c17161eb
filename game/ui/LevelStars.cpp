/*
 * Rates a win against the solver's par and keeps the best rating of each level in the preferences.
 */
#include "game/ui/LevelStars.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Prefs.h"
#include "game/flow/LevelData.h"
#include "game/solver/Solver.h"

namespace Halvik::Ostra::UI {

int LevelStars::Rate(int swipes, int par) {
  if (par <= 0 || swipes <= par) return 3;
  // Integer arithmetic, so 1.5 x par rounds down. Par 3 allows max(5, 4) = 5 swipes for two stars,
  // and par 10 allows max(12, 15) = 15.
  if (swipes <= std::max(par + 2, par * 3 / 2)) return 2;
  return 1;
}

int LevelStars::Par(const LevelData& level) {
  try {
    return Tools::Solve(Tools::SolverBoard::FromLevel(level)).Par();
  } catch (const std::runtime_error&) {
    return -1;  // no spawn, no end, or beyond what the solver tracks
  }
}

std::string LevelStars::Key(int levelIndex) { return KEY_PREFIX + std::to_string(levelIndex); }

int LevelStars::Best(int levelIndex) { return Engine::Prefs::GetIntInRange(Key(levelIndex), 0, 0, MAX_STARS); }

bool LevelStars::Record(int levelIndex, int stars) {
  stars = std::clamp(stars, 0, MAX_STARS);
  // An equal result is refused too, so the store is written only on a real improvement.
  if (levelIndex < 0 || stars <= Best(levelIndex)) return false;
  Engine::Prefs::SetInt(Key(levelIndex), stars);
  return true;
}

}  // namespace Halvik::Ostra::UI
