#pragma once
// Stars for a won level, from the swipes it took against its par (the
// fewest swipes the level solver finds):
//   3 stars at par or better,
//   2 within par + 2 or 1.5 x par, whichever allows more,
//   1 for any other win.
// A level whose par is unknown (the solver finds no route) earns 3: there is
// nothing to fall short of. The best result of each level of the pack is
// kept in the store under "stars_" and the level's index; it never goes down.
#include <string>

namespace Halvik::Ostra {
class LevelData;
}

namespace Halvik::Ostra::UI {

class LevelStars {
 public:
  static constexpr const char* KEY_PREFIX = "stars_";
  static constexpr int MAX_STARS = 3;

  static int Rate(int swipes, int par);
  // The fewest swipes that win the level, or -1 when the solver finds none.
  static int Par(const LevelData& level);
  static std::string Key(int levelIndex);
  // The best stored for that level, 0 to 3 (0: never won).
  static int Best(int levelIndex);
  // Stores stars when they beat the best; true when they did.
  static bool Record(int levelIndex, int stars);
};

}  // namespace Halvik::Ostra::UI
