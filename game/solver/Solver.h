#pragma once
// The level solver: the fewest swipes from the spawn to the end over the
// board's static rules, the cells the player can stop on, the traps, and
// whether every gem lies on some winning route.
//
// Static rules, as the player's movement and the blocks play them:
//   - a slide scans from the player's cell to the board edge and stops in
//     front of the first cell that refuses entry (obstacles, hammers, empty
//     cells, closed doors, living enemies);
//   - a door lets the player through once a key is held; a key is held from
//     the end of the slide that crossed it (that slide's path is already fixed);
//   - an enemy bumped from behind or a side dies and frees its cell; bumped
//     face to face it survives (the player then stands on its guarded cell);
//   - a slide (or a blocked swipe) that ends on the cell a living enemy
//     guards loses;
//   - hazard cells (spikes, saw tracks and blades, the cell a hammer strikes)
//     are passable; they are timing dangers, so a plan marks them.
#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/Direction.h"
#include "game/flow/LevelData.h"

namespace Halvik::Ostra::Tools {

enum class CellKind : uint8_t { Obstacle, Path, Spawn, End, Diamond, Key, Door, Enemy };

// Hazard kinds as the plan and the stats name them (the level codes).
enum class Hazard : uint8_t { None = 0, Hammer = 'H', ProximitySpike = 'P', TimedSpike = 'T', SawTrack = '-', SawBlade = 'B' };

struct SolverCell {
  CellKind kind = CellKind::Obstacle;
  Hazard hazard = Hazard::None;  // on a passable cell
  Direction facing = Direction::None;
  bool gem = false;  // a gem or a diamond to collect
};

class SolverBoard {
 public:
  SolverBoard() = default;
  SolverBoard(int columns, int rows);
  // From a loaded level: each cell's class (through the class tree) and facing.
  static SolverBoard FromLevel(const LevelData& level);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Contains(int c, int r) const { return c >= 0 && r >= 0 && c < columns_ && r < rows_; }
  SolverCell& At(int c, int r) { return cells_[Index(c, r)]; }
  const SolverCell& At(int c, int r) const { return cells_[Index(c, r)]; }
  int Index(int c, int r) const { return r * columns_ + c; }
  // Marks the cells the hammers strike; call once the cells are set.
  void AddHammer(int c, int r, Direction facing);

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<SolverCell> cells_;
};

struct PlanStep {
  Direction direction = Direction::None;
  int fromColumn = 0, fromRow = 0;
  int toColumn = 0, toRow = 0;
  int cells = 0;                  // cells slid over (0 for a stab in place)
  std::vector<Hazard> hazards;    // hazards on the path, in path order
  bool killsEnemy = false;
  bool picksKey = false;
  bool Dangerous() const { return !hazards.empty(); }
};

struct Solution {
  bool solvable = false;
  std::vector<PlanStep> plan;  // the fewest swipes, empty when unsolvable
  int stopCells = 0;           // distinct cells the player can stop on
  int traps = 0;               // of those, cells from which the end can no longer be reached
  int gems = 0;                // gems and diamonds on the board
  int gemsOnWinningRoutes = 0;
  std::vector<std::pair<int, int>> unreachableGems;  // (column, row)
  int states = 0;              // states explored
  std::vector<uint8_t> stopAt;  // per cell (SolverBoard::Index): 1 where the player can stop
  bool AllGemsReachable() const { return gems == gemsOnWinningRoutes; }
  int Par() const { return solvable ? static_cast<int>(plan.size()) : -1; }
};

// Throws std::runtime_error for a board without a spawn, without an end, or
// with more enemies than the solver tracks (24).
Solution Solve(const SolverBoard& board);

// The chance that a random player wins within `swipes` swipes, over the
// static rules. Each turn the player swipes in one of the directions that do
// something, each as likely (a swipe against a wall changes nothing and is
// not counted: the player sees it and swipes again); a slide that ends on a
// guarded cell loses, and a hazard crossed is survived, so where hazards are
// the figure is an upper bound. Exact: the sum over every sequence of swipes,
// not a sample of games.
double RandomWinShare(const SolverBoard& board, int swipes);

// "Up", "Right", ... and the hazard's level code.
char HazardCode(Hazard h);

}  // namespace Halvik::Ostra::Tools
