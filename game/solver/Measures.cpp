/*
 * Measures a board by solving it whole, then solving one altered copy per kind of block present
 * and comparing the swipe counts. The first solution also sets how many swipes the random-play
 * estimate gets.
 */
#include "game/solver/Measures.h"

namespace Halvik::Ostra::Tools {

namespace {

// Whether a cell belongs to the kind that code names.
bool OfKind(const SolverCell& cell, char code) {
  // Hazard and kind are separate fields, so a key cell that a hammer strikes counts under both H
  // and K.
  switch (code) {
    case 'H': return cell.hazard == Hazard::Hammer;
    case 'P': return cell.hazard == Hazard::ProximitySpike;
    case 'T': return cell.hazard == Hazard::TimedSpike;
    case 'B': return cell.hazard == Hazard::SawTrack || cell.hazard == Hazard::SawBlade;
    case 'K': return cell.kind == CellKind::Key || cell.kind == CellKind::Door;
    case 'M': return cell.kind == CellKind::Enemy;
    default: return false;
  }
}

constexpr char kKinds[] = {'H', 'P', 'T', 'B', 'K', 'M'};

}  // namespace

const char* KindName(char code) {
  switch (code) {
    case 'H': return "hammers";
    case 'P': return "proximity spikes";
    case 'T': return "timed spikes";
    case 'B': return "saw blades";
    case 'K': return "keys and doors";
    case 'M': return "enemies";
    default: return "?";
  }
}

BoardMeasures MeasureBoard(const SolverBoard& board) {
  BoardMeasures m;
  m.solution = Solve(board);
  for (char code : kKinds) {
    SolverBoard walled = board;
    KindNeed need{code};
    for (int r = 0; r < board.Rows(); ++r)
      for (int c = 0; c < board.Columns(); ++c)
        if (OfKind(board.At(c, r), code)) {
          walled.At(c, r) = SolverCell{};
          ++need.cells;
        }
    if (!need.cells) continue;
    need.parWalledUp = Solve(walled).Par();
    // With a par of 5, a walled-up par of 7 or -1 means needed, while 5 does not. The -1 needs its
    // own test because it compares below every par. On an unsolvable board no kind counts as
    // needed.
    need.needed = m.solution.solvable && (need.parWalledUp < 0 || need.parWalledUp > m.solution.Par());
    m.kinds.push_back(need);
  }
  if (m.solution.solvable) m.randomWin = RandomWinShare(board, kRandomSwipesPerPar * m.solution.Par());
  return m;
}

}  // namespace Halvik::Ostra::Tools
