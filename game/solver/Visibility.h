#pragma once
// What the player can see of a built level: for every open cell, the share
// of its top that the camera shows, through the real camera rigs and
// the built blocks' meshes.
//
// The board must be built in the current scene (level controller, player,
// camera controller and theme manager in place, as the level scene has
// them). For each camera style and each follow mode, with the player put on
// each cell it can stop on (the camera target follows it), the camera is
// settled and rays are cast from its eye to a grid of points on each open
// cell's top (what the cell's block draws uppermost there). A point is seen
// when it lies inside the live camera's frame (the view the screens in play
// leave free) and no mesh of another cell's block (gems left out) crosses
// the ray first. A cell's figure is its worst over every placement.
#include <string>
#include <vector>

#include "game/solver/Solver.h"

namespace Halvik::Ostra::Tools {

// An open cell counts as seen from a placement when at least this share
// of its top shows; the end needs more, so that it reads as the goal.
constexpr float kCellSeenShare = 0.25f;
constexpr float kEndSeenShare = 0.6f;

struct CellSight {
  int column = 0, row = 0;
  float seen = 1.0f;     // the least share of its top seen over every placement
  std::string where;     // the placement that shows the least: "TiltedView, Static, player at 3,4"
};

struct Visibility {
  std::vector<CellSight> sights;  // every open cell judged (the end among them), board order
  std::vector<CellSight> hidden;  // of those, the cells below their share
  CellSight end;                  // the end's own figure, hidden or not
  int cells = 0;                  // open cells judged
  int placements = 0;             // distinct camera placements looked from
  bool EndSeen() const { return end.seen >= kEndSeenShare; }
  bool AllSeen() const { return hidden.empty(); }
};

// Every open cell is judged (every cell but obstacles: the floor shows as
// floor whether or not a route crosses it); the player is put on each cell it
// can stop on in `solution` (solved on `board`, the built level's board).
Visibility MeasureVisibility(const SolverBoard& board, const Solution& solution);

}  // namespace Halvik::Ostra::Tools
