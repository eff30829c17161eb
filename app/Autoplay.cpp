#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/DebugActions.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/blocks/SawBladeContainersBlock.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"

namespace Ostra::App {

namespace {

using Halvik::Ostra::Direction;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::LevelState;
using Halvik::Ostra::PlayerController;
using Halvik::Ostra::Blocks::SawBladeContainersBlock;
using Halvik::Ostra::Tools::Hazard;

constexpr float kMove = SawBladeContainersBlock::MOVE_DURATION;
constexpr float kRest = SawBladeContainersBlock::REVERSE_DELAY;
// The blade's trigger and the player's body touch closer than this, in cells
// along the track, with room to spare for the slide's ease and a frame late.
constexpr float kBladeReach = 0.95f;
constexpr float kCrossSlack = 0.12f;    // seconds either side of the player's pass over a cell
constexpr float kInputLag = 2.0f / 60;  // the key is read on the next frame, the slide starts after
constexpr double kSawPatience = 12.0;   // after this long waiting for a gap the swipe goes anyway

constexpr double kSettle = 0.2;       // idle time before a swipe (the player refuses swipes 0.1 s after a move)
constexpr double kRetryPress = 0.6;   // a press the player refused is repeated after this
constexpr double kShowEnd = 1.2;      // the end of a level stays on screen this long before the reload

Engine::Key KeyFor(Direction d) {
  switch (d) {
    case Direction::Up: return Engine::Key::W;
    case Direction::Right: return Engine::Key::D;
    case Direction::Down: return Engine::Key::S;
    default: return Engine::Key::A;
  }
}

}  // namespace

double Autoplay::WaitBefore(int level, int attempt, int step) {
  if (attempt == 0) return 0.0;
  // A small hash of the three numbers: waits from 0 to 2.4 s in steps of 0.15 s.
  uint32_t h = static_cast<uint32_t>(level) * 73856093u ^ static_cast<uint32_t>(attempt) * 19349663u ^
               static_cast<uint32_t>(step) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return 0.15 * static_cast<double>(h % 17u);
}

float Autoplay::BladeAhead(float at, int dir, float pauseLeft, int cells, float ahead) {
  const float last = static_cast<float>(std::max(cells - 1, 0));
  if (last <= 0) return 0;
  float t = ahead;
  if (pauseLeft > 0) {
    if (t <= pauseLeft) return at;
    t -= pauseLeft;
  }
  // A whole round trip changes nothing: skip them.
  const float round = 2 * (last * kMove + kRest);
  for (int guard = 0; guard < 4; ++guard) {
    const float target = dir > 0 ? last : 0.0f;
    const float run = std::abs(target - at) * kMove;
    if (t <= run) return at + static_cast<float>(dir) * t / kMove;
    t -= run;
    at = target;
    if (t <= kRest) return at;
    t -= kRest;
    dir = -dir;
    if (guard == 1) t = std::fmod(t, round);
  }
  return at;
}

void Autoplay::ReadBoard(const Halvik::Ostra::Tools::SolverBoard& board) {
  blades_.clear();
  columns_ = board.Columns();
  hazards_.clear();
  for (int r = 0; r < board.Rows(); ++r)
    for (int c = 0; c < board.Columns(); ++c) hazards_.push_back(board.At(c, r).hazard);
  LevelController* lc = LevelController::Instance();
  if (!lc) return;
  auto World = [&](int c, int r) {
    const glm::vec3 p = lc->GetBlockAt(c, r)->GetTransform().Position();
    return glm::vec2(p.x, p.z);
  };
  if (lc->GetBlockAt(0, 0) && lc->GetBlockAt(1, 0)) cellSize_ = glm::length(World(1, 0) - World(0, 0));
  auto OnTrack = [&](int c, int r, Direction facing) {
    if (!board.Contains(c, r) || !lc->GetBlockAt(c, r)) return false;
    const Halvik::Ostra::Tools::SolverCell& cell = board.At(c, r);
    if (cell.hazard != Hazard::SawTrack && cell.hazard != Hazard::SawBlade) return false;
    const Halvik::Ostra::GridStep a = Halvik::Ostra::StepOf(cell.facing), b = Halvik::Ostra::StepOf(facing);
    return a.dc * b.dc + a.dr * b.dr != 0;  // the same axis, either way
  };
  for (int r = 0; r < board.Rows(); ++r)
    for (int c = 0; c < board.Columns(); ++c) {
      if (board.At(c, r).hazard != Hazard::SawBlade) continue;
      auto* container = dynamic_cast<SawBladeContainersBlock*>(lc->GetBlockAt(c, r));
      if (!container || !container->m_SawBladeHolder.Get()) continue;
      const Direction facing = board.At(c, r).facing;
      const Halvik::Ostra::GridStep st = Halvik::Ostra::StepOf(facing);
      if (st.dc == 0 && st.dr == 0) continue;
      // The whole straight track through the blade's cell, back end first.
      int c0 = c, r0 = r;
      while (OnTrack(c0 - st.dc, r0 - st.dr, facing)) c0 -= st.dc, r0 -= st.dr;
      BladeWatch w;
      for (int cc = c0, rr = r0;; cc += st.dc, rr += st.dr) {
        w.cells.push_back(World(cc, rr));
        w.board.push_back(board.Index(cc, rr));
        if (!OnTrack(cc + st.dc, rr + st.dr, facing)) break;
      }
      w.holder = container->m_SawBladeHolder.Get();
      w.at = static_cast<float>(std::abs(c - c0) + std::abs(r - r0));
      blades_.push_back(std::move(w));
    }
}

void Autoplay::WatchBlades() {
  const float now = Engine::Time::ScaledTime();
  for (BladeWatch& b : blades_) {
    Engine::GameObject* h = b.holder.Get();
    if (!h || b.cells.size() < 2) continue;
    const glm::vec3 p = h->GetTransform().Position();
    const glm::vec2 axis = b.cells[1] - b.cells[0];
    const float at = glm::dot(glm::vec2(p.x, p.z) - b.cells[0], axis) / glm::dot(axis, axis);
    if (std::abs(at - b.at) > 1e-4f) {
      b.dir = at > b.at ? 1 : -1;
      b.stillSince = -1;
    } else if (b.stillSince < 0) {
      b.stillSince = now;
    }
    b.at = at;
  }
}

bool Autoplay::SawClear(const Halvik::Ostra::Tools::PlanStep& s) const {
  PlayerController* p = PlayerController::Instance();
  if (!p) return true;
  const float now = Engine::Time::ScaledTime();
  const int columns = columns_;
  const int dc = (s.toColumn > s.fromColumn) - (s.toColumn < s.fromColumn);
  const int dr = (s.toRow > s.fromRow) - (s.toRow < s.fromRow);
  const float cellTime = p->GetMoveDuration(1.0f) * cellSize_;
  for (const BladeWatch& b : blades_) {
    const int n = static_cast<int>(b.cells.size());
    // A blade at rest at an end leaves it at some moment of its rest: try the
    // soonest and the latest.
    const bool resting = b.stillSince >= 0;
    const float left = resting ? std::max(0.0f, kRest - (now - b.stillSince)) : 0.0f;
    const int dir = resting ? (b.at < 0.5f ? 1 : -1) : b.dir;
    for (int k = 0; k <= s.cells; ++k) {
      const int cell = (s.fromRow + k * dr) * columns + s.fromColumn + k * dc;
      const auto on = std::find(b.board.begin(), b.board.end(), cell);
      if (on == b.board.end()) continue;
      const float j = static_cast<float>(on - b.board.begin());
      const float pass = kInputLag + static_cast<float>(k) * cellTime;
      for (float t = std::max(0.0f, pass - kCrossSlack); t <= pass + kCrossSlack; t += 0.01f)
        for (float rest : {0.0f, left})
          if (std::abs(BladeAhead(b.at, dir, rest, n, t) - j) < kBladeReach) return false;
    }
  }
  return true;
}

void Autoplay::ResetProgress() {
  // One write for both.
  Engine::Prefs::HoldWrites();
  Engine::Prefs::SetInt(LevelController::CURRENT_LEVEL_INDEX, 0);
  Engine::Prefs::SetInt(LevelController::CURRENT_LEVEL_NUMBER, 1);
  Engine::Prefs::ReleaseWrites();
}

void Autoplay::Apply(double now) {
  // A swipe key is held for one frame, as scripted swipes are.
  if (keyDown_ >= 0) Engine::Input::FeedKey(static_cast<Engine::Key>(keyDown_), false);
  keyDown_ = -1;

  LevelController* lc = LevelController::Instance();
  if (!lc) return;
  const LevelState state = lc->CurrentState();
  switch (phase_) {
    case Phase::Loading:
      if (state == LevelState::Started) BeginLevel(now);
      break;
    case Phase::Playing:
      if (state == LevelState::Completed || state == LevelState::Failed) {
        const bool won = state == LevelState::Completed;
        if (Engine::Trace::On())
          Engine::Trace::Begin("autoplay_level")
              .Int("index", level_)
              .Str("result", won ? "Completed" : "Failed")
              .Int("attempt", attempt_ + 1)
              .Int("step", static_cast<long long>(step_))
              .Bool("random", random_.Active())
              .Num("seconds", now - levelStartedAt_);
        if (won) {
          ++completed_;
          attempt_ = 0;
          level_ = -1;
        } else {
          ++attempt_;
        }
        random_.EndAttempt();
        phase_ = Phase::Ending;
        endAt_ = now + kShowEnd;
      } else if (state == LevelState::Started) {
        WatchBlades();
        Drive(now);
      }
      break;
    case Phase::Ending:
      if (now < endAt_) break;
      if (levels_ > 0 && completed_ >= levels_) {
        Engine::Runtime::Quit();
        break;
      }
      // A failed level is played again: the stored progress still names it.
      lc->LoadAppropriateLevel();
      phase_ = Phase::Loading;
      break;
  }
}

void Autoplay::BeginLevel(double now) {
  LevelController* lc = LevelController::Instance();
  const int index = LevelController::CurrentLevelIndex();
  if (index != level_) attempt_ = 0;
  level_ = index;
  ++attempts_;
  solution_ = {};
  blades_.clear();
  hazards_.clear();
  if (lc->m_CurrentLevelData) {
    try {
      const auto board = Halvik::Ostra::Tools::SolverBoard::FromLevel(*lc->m_CurrentLevelData);
      solution_ = Halvik::Ostra::Tools::Solve(board);
      ReadBoard(board);
    } catch (const std::exception& e) {
      Engine::Log::Warning(std::string("autoplay: ") + e.what());
    }
  }
  if (!solution_.solvable) Engine::Log::Warning("autoplay: level " + std::to_string(index + 1) + " has no winning route");
  step_ = 0;
  pressed_ = false;
  idleSince_ = -1;
  readyAt_ = -1;
  sawWaitFrom_ = -1;
  levelStartedAt_ = now;
  random_.BeginAttempt(now);
  phase_ = Phase::Playing;
}

void Autoplay::Drive(double now) {
  if (random_.Active()) {
    DriveRandomly(now);
    return;
  }
  PlayerController* p = PlayerController::Instance();
  if (!p || p->IsMoving() || p->IsDead() || p->IsAboutToGetKilled() || !p->CurrentBlock()) {
    idleSince_ = -1;
    return;
  }
  if (idleSince_ < 0) idleSince_ = now;
  if (now - idleSince_ < kSettle || step_ >= solution_.plan.size()) return;

  const Halvik::Ostra::Tools::PlanStep& s = solution_.plan[step_];
  const glm::ivec2 at = p->CurrentBlock()->Position();
  if (pressed_) {
    // A slide shows in the player's cell; a stab in place moves nothing.
    const bool done = s.cells == 0 ? true : at == glm::ivec2(s.toColumn, s.toRow);
    if (done) {
      ++step_;
      pressed_ = false;
      readyAt_ = -1;
      sawWaitFrom_ = -1;
      return;
    }
    if (now - pressedAt_ < kRetryPress) return;
    pressed_ = false;  // refused: press again
  }
  if (readyAt_ < 0) {
    const size_t from = static_cast<size_t>(s.fromRow * columns_ + s.fromColumn);
    const bool onDanger = from < hazards_.size() && hazards_[from] != Hazard::None;
    readyAt_ = now + (s.Dangerous() && !onDanger ? WaitBefore(level_, attempt_, static_cast<int>(step_)) : 0.0);
  }
  if (now < readyAt_) return;
  const bool overSaw = std::any_of(s.hazards.begin(), s.hazards.end(),
                                   [](Hazard h) { return h == Hazard::SawTrack || h == Hazard::SawBlade; });
  if (overSaw && !blades_.empty()) {
    if (sawWaitFrom_ < 0) sawWaitFrom_ = now;
    if (now - sawWaitFrom_ < kSawPatience && !SawClear(s)) return;
  }
  PressKey(s.direction);
  pressed_ = true;
  pressedAt_ = now;
}

void Autoplay::DriveRandomly(double now) {
  if (const auto d = random_.Next(now)) {
    PressKey(*d);
    return;
  }
  // Swipes spent and the level still running: the attempt ends with a kill,
  // so that every attempt ends in a win or a death.
  PlayerController* p = PlayerController::Instance();
  if (random_.Exhausted(now) && p && !p->IsDead() && !p->IsAboutToGetKilled() && !p->IsMoving())
    DebugActions::Run("KillPlayer", "", false);
}

void Autoplay::PressKey(Direction d) {
  const Engine::Key k = KeyFor(d);
  Engine::Input::FeedKey(k, true);
  keyDown_ = static_cast<int>(k);
}

}  // namespace Ostra::App
