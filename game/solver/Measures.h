#pragma once
// What a level asks of the player, as a designer reads it: for each kind of
// block on the board whether the level needs it, and how often a player who
// swipes at random wins.
//
// A kind is needed when walling it up (its cells made obstacles) raises the
// fewest swipes or leaves no route. What is walled up per kind:
//   H  hammers: the cells they strike (the hammer itself is an obstacle already)
//   P  proximity spikes, T timed spikes: their cells
//   B  saw blades: every cell of their tracks, the blades' cells among them
//   K  keys and doors, together: every key cell and every door cell
//   M  enemies: their cells (their guarded cells stay open, and safe)
// Gems and diamonds are rewards, not obstacles: a route never needs one. They
// are not judged here; what matters for them is that each lies on a winning
// route (Solution::AllGemsReachable).
#include <vector>

#include "game/solver/Solver.h"

namespace Halvik::Ostra::Tools {

struct KindNeed {
  char code = 0;        // H P T B K M, as above
  int cells = 0;        // cells walled up
  int parWalledUp = -1; // the fewest swipes with them walled up, -1 when no route is left
  bool needed = false;  // parWalledUp is -1 or above the level's par
};

struct BoardMeasures {
  Solution solution;
  std::vector<KindNeed> kinds;  // the kinds the board holds, in the order H P T B K M
  // The chance that uniformly random swipes win within kRandomSwipesPerPar
  // times the par (see RandomWinShare); 0 when there is no route.
  double randomWin = 0.0;
};

constexpr int kRandomSwipesPerPar = 3;

// Throws as Solve does.
BoardMeasures MeasureBoard(const SolverBoard& board);

// The level code's name for a kind: "hammers", "keys and doors", ...
const char* KindName(char code);

}  // namespace Halvik::Ostra::Tools
