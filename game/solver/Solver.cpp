/*
 * Treats the board as a graph: a state is the cell stood on, whether a key is held and which
 * enemies live, and each swipe leads to a state or ends the game. Game holds these rules, and its
 * Swipe is the one place where a move is played out. Solve explores the reachable states breadth
 * first, then works backwards from the wins to find traps and gem routes. RandomWinShare explores
 * the same states but computes chances round by round.
 */
#include "game/solver/Solver.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Templates.h"

namespace Halvik::Ostra::Tools {

namespace {

// Each enemy takes one bit of the 32-bit State::alive, so this limit cannot go above 32.
constexpr int kMaxEnemies = 24;
constexpr Direction kDirections[] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};

bool Opposite(Direction a, Direction b) {
  const GridStep sa = StepOf(a), sb = StepOf(b);
  return a != Direction::None && b != Direction::None && sa.dc == -sb.dc && sa.dr == -sb.dr;
}

// A position, whether a key is held, and which enemies still live.
struct State {
  int cell = 0;
  bool key = false;
  uint32_t alive = 0;
  // The cell takes bits 0 to 15, the key bit 16 and the enemies the bits from 17 up. Codes are
  // unique only while cell indices stay below 65536.
  uint64_t Code() const { return static_cast<uint64_t>(cell) | (uint64_t{key} << 16) | (uint64_t{alive} << 17); }
};

enum class Outcome { Nothing, Moved, Lost, Won };

struct Move {
  Outcome outcome = Outcome::Nothing;
  State to;
  PlanStep step;
  std::vector<int> path;  // cell indices, the starting cell first
};

// Keeps only a reference to the board, which must therefore outlive it. An enemy's number is its
// place in guarded_ and also its bit in State::alive.
class Game {
 public:
  explicit Game(const SolverBoard& board) : b_(board), enemyOf_(static_cast<size_t>(board.Columns() * board.Rows()), -1) {
    for (int r = board.Rows() - 1; r >= 0; --r)  // the builder's order: the last visited counts
      for (int c = 0; c < board.Columns(); ++c) {
        const SolverCell& cell = board.At(c, r);
        // With spawns at column 2, row 5 and at column 4, row 1, the second one is kept, because
        // row 1 is visited later.
        if (cell.kind == CellKind::Spawn) spawn_ = board.Index(c, r);
        if (cell.kind == CellKind::End) end_ = board.Index(c, r);
        if (cell.kind == CellKind::Enemy) {
          if (static_cast<int>(guarded_.size()) == kMaxEnemies)
            throw std::runtime_error("more than " + std::to_string(kMaxEnemies) + " enemies");
          enemyOf_[static_cast<size_t>(board.Index(c, r))] = static_cast<int>(guarded_.size());
          const GridStep s = StepOf(cell.facing);
          // An enemy that faces nowhere or off the board gets -1, which matches no cell, so it
          // blocks its own cell but never attacks.
          guarded_.push_back(cell.facing == Direction::None || !board.Contains(c + s.dc, r + s.dr)
                                 ? -1
                                 : board.Index(c + s.dc, r + s.dr));
        }
      }
    if (spawn_ < 0) throw std::runtime_error("no spawn block");
    if (end_ < 0) throw std::runtime_error("no end block");
  }

  State Start() const {
    // One set bit per enemy: three enemies give (1 << 3) - 1 = 7. The shift is done in 64 bits so
    // that even 32 enemies would not overflow it.
    return {spawn_, false, guarded_.empty() ? 0u : static_cast<uint32_t>((uint64_t{1} << guarded_.size()) - 1)};
  }
  int End() const { return end_; }

  bool Guarded(int cell, uint32_t alive) const {
    for (size_t e = 0; e < guarded_.size(); ++e)
      if ((alive >> e & 1u) && guarded_[e] == cell) return true;
    return false;
  }

  bool Passable(int cell, const State& s) const {
    const SolverCell& c = Cell(cell);
    switch (c.kind) {
      case CellKind::Obstacle: return false;
      case CellKind::Door: return s.key;
      case CellKind::Enemy: return !(s.alive >> enemyOf_[static_cast<size_t>(cell)] & 1u);
      default: return true;
    }
  }

  Move Swipe(const State& s, Direction d) const {
    Move m;
    m.to = s;
    const GridStep step = StepOf(d);
    int c = s.cell % b_.Columns(), r = s.cell / b_.Columns();
    m.step.direction = d;
    m.step.fromColumn = c;
    m.step.fromRow = r;
    int collided = -1;
    for (; b_.Contains(c, r); c += step.dc, r += step.dr) {
      const int i = b_.Index(c, r);
      // Tested against s, not m.to, so a key crossed earlier in this slide does not open a door
      // further along it.
      if (!Passable(i, s)) {
        collided = i;
        break;
      }
      m.path.push_back(i);
    }
    // The path is not empty here: the scan starts on the player's own cell, which stays passable
    // because keys are never given up and dead enemies stay dead.
    const int dest = m.path.back();
    m.to.cell = dest;
    m.step.toColumn = dest % b_.Columns();
    m.step.toRow = dest / b_.Columns();
    m.step.cells = static_cast<int>(m.path.size()) - 1;
    for (int i : m.path) {
      // The path includes the starting cell, so a hazard under the player is listed even when the
      // swipe moves nowhere.
      if (Cell(i).hazard != Hazard::None) m.step.hazards.push_back(Cell(i).hazard);
      if (Cell(i).kind == CellKind::Key && !s.key) m.to.key = m.step.picksKey = true;
    }
    // Whoever guards the cell where the swipe ends attacks; the bump comes after.
    if (Guarded(dest, s.alive)) {
      // Decided before the win test below, so stopping on the end cell while a living enemy guards
      // it loses.
      m.outcome = Outcome::Lost;
      return m;
    }
    if (collided >= 0 && Cell(collided).kind == CellKind::Enemy && !Opposite(d, Cell(collided).facing)) {
      // The player still stops in front of the enemy; only the next swipe can enter its cell.
      // Sliding right into enemy 0 that also faces right hits its back, and clears bit 0.
      m.to.alive &= ~(1u << enemyOf_[static_cast<size_t>(collided)]);
      m.step.killsEnemy = true;
    }
    // Only stopping on the end wins; sliding across it does not. A blocked swipe that kills an
    // enemy changes the state code and so counts as Moved.
    if (m.path.size() > 1 && dest == end_)
      m.outcome = Outcome::Won;
    else
      m.outcome = m.to.Code() == s.Code() ? Outcome::Nothing : Outcome::Moved;
    return m;
  }

  const SolverCell& Cell(int i) const { return b_.At(i % b_.Columns(), i / b_.Columns()); }

 private:
  const SolverBoard& b_;
  int spawn_ = -1, end_ = -1;
  std::vector<int> enemyOf_;  // per cell, the enemy's number or -1
  std::vector<int> guarded_;  // per enemy, its guarded cell or -1
};

struct Node {
  State state;
  int parent = -1;
  Direction via = Direction::None;
  bool reachesEnd = false;
};

}  // namespace

SolverBoard::SolverBoard(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

void SolverBoard::AddHammer(int c, int r, Direction facing) {
  const GridStep s = StepOf(facing);
  // A cell that already carries a hazard keeps it, so a spike stays a spike and a second hammer on
  // the same cell adds nothing.
  if (facing != Direction::None && Contains(c + s.dc, r + s.dr) && At(c + s.dc, r + s.dr).kind != CellKind::Obstacle &&
      At(c + s.dc, r + s.dr).hazard == Hazard::None)
    At(c + s.dc, r + s.dr).hazard = Hazard::Hammer;
}

SolverBoard SolverBoard::FromLevel(const LevelData& level) {
  auto IsA = [](const std::string& cls, const char* base) { return Engine::Classes::IsA(cls, base); };
  const BlockGrid& g = level.BlockContainers();
  SolverBoard b(g.Columns(), g.Rows());
  std::vector<std::pair<int, int>> hammers;
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Columns(); ++c) {
      const auto& container = g.At(c, r);
      SolverCell& cell = b.At(c, r);
      if (!container || !container->Block()) continue;  // the builder fills it with an obstacle
      const std::string& cls = container->Block()->className;
      cell.facing = container->FacingDirection();
      cell.gem = container->HasGem;
      if (IsA(cls, "HammerBlock")) hammers.emplace_back(c, r);
      // Facing and gem are already set on cells that stay obstacles: AddHammer needs a hammer's
      // facing later, and code that counts gems has to check for obstacles itself.
      if (IsA(cls, "ObstacleBlock") || !IsA(cls, "PathBlock")) continue;
      cell.kind = CellKind::Path;
      // Exactly these classes count as the spawn and the end, as the builder has it.
      if (cls == "PlayerSpawnBlock") cell.kind = CellKind::Spawn;
      else if (cls == "EndBlock") cell.kind = CellKind::End;
      else if (IsA(cls, "DiamondBlock")) cell.kind = CellKind::Diamond, cell.gem = true;
      else if (IsA(cls, "ItemBlock")) cell.kind = CellKind::Key;
      else if (IsA(cls, "LockedDoorBlock")) cell.kind = CellKind::Door;
      else if (IsA(cls, "EnemySpawnBlock")) cell.kind = CellKind::Enemy;
      if (IsA(cls, "ProximitySpikeBlock")) cell.hazard = Hazard::ProximitySpike;
      else if (IsA(cls, "TimedSpikeBlock")) cell.hazard = Hazard::TimedSpike;
      else if (IsA(cls, "SawBladeContainersBlock")) cell.hazard = Hazard::SawBlade;
      else if (IsA(cls, "SawBladePathBlock")) cell.hazard = Hazard::SawTrack;
    }
  // Done after the scan, because a struck cell visited later than its hammer would still be a
  // default obstacle and would not be marked.
  for (auto [c, r] : hammers) b.AddHammer(c, r, b.At(c, r).facing);
  return b;
}

char HazardCode(Hazard h) { return static_cast<char>(h); }

double RandomWinShare(const SolverBoard& board, int swipes) {
  const Game game(board);
  // Every state the player can reach, and per state and direction where the
  // swipe leads: a state's number, or kWon / kLost.
  constexpr int kWon = -1, kLost = -2;
  std::vector<State> states{game.Start()};
  std::unordered_map<uint64_t, int> index{{states[0].Code(), 0}};
  std::vector<std::array<int, 4>> next;
  for (size_t n = 0; n < states.size(); ++n) {
    std::array<int, 4> to{};
    for (int d = 0; d < 4; ++d) {
      const Move m = game.Swipe(states[n], kDirections[d]);
      if (m.outcome == Outcome::Won) to[static_cast<size_t>(d)] = kWon;
      else if (m.outcome == Outcome::Lost) to[static_cast<size_t>(d)] = kLost;
      else {
        // A swipe that does nothing also lands here: its code is the current state's, so the entry
        // becomes n itself, which the rounds below skip.
        auto [it, fresh] = index.try_emplace(m.to.Code(), static_cast<int>(states.size()));
        if (fresh) states.push_back(m.to);
        to[static_cast<size_t>(d)] = it->second;
      }
    }
    next.push_back(to);
  }
  // win[s]: the chance to win from s within the swipes left, one swipe more
  // each round. A swipe that leaves the state as it is does not count: the
  // player picks among the swipes that do something.
  std::vector<double> win(states.size(), 0.0), after(states.size());
  for (int k = 0; k < swipes; ++k) {
    for (size_t n = 0; n < states.size(); ++n) {
      double sum = 0.0;
      int choices = 0;
      for (int to : next[n]) {
        if (to == static_cast<int>(n)) continue;
        ++choices;
        sum += to == kWon ? 1.0 : to == kLost ? 0.0 : win[static_cast<size_t>(to)];
      }
      // If one swipe wins, one loses and one leads to a state worth 0.5, the chance is (1 + 0 +
      // 0.5) / 3 = 0.5. A state with no working swipe is worth 0.
      after[n] = choices ? sum / choices : 0.0;
    }
    // Results go to a second array so that each round reads only the values of the round before;
    // updating in place would mix different numbers of swipes left.
    win.swap(after);
  }
  return win[0];
}

Solution Solve(const SolverBoard& board) {
  const Game game(board);
  Solution sol;
  for (int r = 0; r < board.Rows(); ++r)
    for (int c = 0; c < board.Columns(); ++c) sol.gems += board.At(c, r).gem && board.At(c, r).kind != CellKind::Obstacle;

  // Breadth first over the states; a win or a loss ends a route.
  std::vector<Node> nodes{{game.Start(), -1, Direction::None, false}};
  std::unordered_map<uint64_t, int> index{{nodes[0].state.Code(), 0}};
  struct Edge {
    int from, to;  // to = -1: the move wins
    Direction d;
  };
  std::vector<Edge> edges;
  int won = -1;
  Direction wonVia = Direction::None;
  for (size_t n = 0; n < nodes.size(); ++n) {
    // Copied, because adding to nodes below can reallocate the vector and leave a reference
    // dangling.
    const State s = nodes[n].state;
    for (Direction d : kDirections) {
      Move m = game.Swipe(s, d);
      // Losing swipes leave no node or edge, so a cell where the player can only lose is not
      // counted as a stop.
      if (m.outcome == Outcome::Nothing || m.outcome == Outcome::Lost) continue;
      if (m.outcome == Outcome::Won) {
        edges.push_back({static_cast<int>(n), -1, d});
        // Nodes are expanded in order of swipe count, so the first win found uses the fewest; ties
        // go to the earlier state, then to the order of kDirections. The search goes on, since
        // traps and gem routes need every state.
        if (won < 0) won = static_cast<int>(n), wonVia = d;
        continue;
      }
      auto [it, fresh] = index.try_emplace(m.to.Code(), static_cast<int>(nodes.size()));
      if (fresh) nodes.push_back({m.to, static_cast<int>(n), d, false});
      edges.push_back({static_cast<int>(n), it->second, d});
    }
  }
  sol.states = static_cast<int>(nodes.size());

  // Which states still reach the end: fixpoint over the reversed edges.
  std::vector<std::vector<int>> into(nodes.size());
  for (const Edge& e : edges) {
    if (e.to < 0) nodes[static_cast<size_t>(e.from)].reachesEnd = true;
    else into[static_cast<size_t>(e.to)].push_back(e.from);
  }
  std::vector<int> queue;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].reachesEnd) queue.push_back(static_cast<int>(i));
  for (size_t q = 0; q < queue.size(); ++q)
    for (int from : into[static_cast<size_t>(queue[q])])
      if (!nodes[static_cast<size_t>(from)].reachesEnd) {
        // Marked before it is queued, so each state enters once and loops in the graph end.
        nodes[static_cast<size_t>(from)].reachesEnd = true;
        queue.push_back(from);
      }

  // Stop cells and traps count cells, whatever is held there.
  std::vector<uint8_t> stop(static_cast<size_t>(board.Columns() * board.Rows()), 0);  // 1 stop, 2 trap
  for (const Node& n : nodes) {
    uint8_t& s = stop[static_cast<size_t>(n.state.cell)];
    if (!s) s = 1;
    // One hopeless state is enough to make its cell a trap. A cell that reaches the end with the
    // key but not without it is a trap, whichever state comes first, as a 2 is never lowered to 1.
    if (!n.reachesEnd) s = 2;
  }
  // A winning swipe adds no node, so the end cell has to be entered as a stop by hand.
  if (won >= 0) stop[static_cast<size_t>(game.End())] = 1;
  for (uint8_t s : stop) sol.stopCells += s != 0, sol.traps += s == 2;
  sol.stopAt.assign(stop.size(), 0);
  for (size_t i = 0; i < stop.size(); ++i) sol.stopAt[i] = stop[i] != 0;

  // A gem lies on a winning route when some move from a state that still
  // reaches the end, into one that does (or onto the end), crosses it.
  std::vector<uint8_t> onRoute(stop.size(), 0);
  for (const Edge& e : edges) {
    const Node& from = nodes[static_cast<size_t>(e.from)];
    if (!from.reachesEnd || (e.to >= 0 && !nodes[static_cast<size_t>(e.to)].reachesEnd)) continue;
    // Edges do not store their paths, so the swipe is played again from the same state, which
    // gives the same result.
    for (int i : game.Swipe(from.state, e.d).path) onRoute[static_cast<size_t>(i)] = 1;
  }
  for (int r = 0; r < board.Rows(); ++r)
    for (int c = 0; c < board.Columns(); ++c) {
      const SolverCell& cell = board.At(c, r);
      if (!cell.gem || cell.kind == CellKind::Obstacle) continue;
      if (onRoute[static_cast<size_t>(board.Index(c, r))]) ++sol.gemsOnWinningRoutes;
      else sol.unreachableGems.emplace_back(c, r);
    }

  if (won < 0) return sol;
  sol.solvable = true;
  // Collected from the win backwards: if the winning swipe starts at node 5, whose parent is 2,
  // whose parent is 0, this holds 5, 2, 0. Reading it in reverse gives a plan of three swipes.
  std::vector<std::pair<int, Direction>> back{{won, wonVia}};
  for (int n = won; nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
    back.emplace_back(nodes[static_cast<size_t>(n)].parent, nodes[static_cast<size_t>(n)].via);
  for (auto it = back.rbegin(); it != back.rend(); ++it)
    sol.plan.push_back(game.Swipe(nodes[static_cast<size_t>(it->first)].state, it->second).step);
  return sol;
}

}  // namespace Halvik::Ostra::Tools
