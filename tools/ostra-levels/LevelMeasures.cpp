#include "tools/ostra-levels/LevelMeasures.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "app/Runner.h"
#include "debug/analytics/AnalyticsManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/blocks/Block.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::Tools {

namespace {

// A measure's games are no player's: they leave no analytics behind.
class NoAnalytics : public ::Ostra::Debug::IAnalyticsSink {
 public:
  void LevelStarted(int) override {}
  void LevelCompleted() override {}
  void LevelFailed() override {}
};

// The level scene of one level, built headless as the game builds it, for
// as long as the object lives.
class HeadlessLevelScene {
 public:
  explicit HeadlessLevelScene(const std::string& file) {
    Engine::Statics::ResetAll();
    Engine::Log::SetEcho(false);
    Engine::Screen::Set(1080, 1920, 420.0f);
    Engine::Prefs::Open("");  // in memory: a measure changes no stored progress
    Engine::Audio::Init(false);
    AnalyticsManager::SetSink(std::make_shared<NoAnalytics>());
    ::Ostra::App::Options o;
    o.level = file;
    std::string error;
    if (!::Ostra::App::RegisterGameScenes(o, error)) {
      End();
      throw std::runtime_error(error);
    }
    Engine::SceneManager::LoadScene(0);
    Engine::SceneManager::ActivatePending();
    for (int i = 0; i < 2; ++i) Engine::Runtime::Frame(1.0 / 60.0);
  }
  ~HeadlessLevelScene() { End(); }
  HeadlessLevelScene(const HeadlessLevelScene&) = delete;
  HeadlessLevelScene& operator=(const HeadlessLevelScene&) = delete;

 private:
  static void End() {
    Engine::Statics::ResetAll();
    Engine::Audio::Shutdown();
    Engine::Log::SetEcho(true);
  }
};

std::string Title(const LevelReport& r) { return r.name.empty() ? r.file : r.name; }

std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + " %"; }

}  // namespace

LevelReport MeasureLevel(const LevelData& level, bool look) {
  LevelReport r;
  r.file = level.File;
  r.name = level.Name;
  const SolverBoard board = SolverBoard::FromLevel(level);
  r.columns = board.Columns();
  r.rows = board.Rows();
  r.measures = MeasureBoard(board);
  for (int row = 0; row < board.Rows(); ++row)
    for (int c = 0; c < board.Columns(); ++c) {
      const SolverCell& cell = board.At(c, row);
      if (cell.hazard != Hazard::None) ++r.cellsByCode[HazardCode(cell.hazard)];
      if (cell.kind == CellKind::Enemy) ++r.cellsByCode['M'];
    }
  if (look) {
    const HeadlessLevelScene scene(level.File);
    r.view = MeasureVisibility(board, r.measures.solution);
  }
  return r;
}

PlayedShare PlayRandomGames(const LevelData& level, int games, uint64_t seed) {
  PlayedShare out;
  const Solution sol = Solve(SolverBoard::FromLevel(level));
  if (!sol.solvable) return out;
  const int allowed = kRandomSwipesPerPar * sol.Par();
  constexpr double kFrame = 1.0 / 60.0;
  // Times are game time, which a kill slows down for a moment: the player
  // takes a swipe 0.1 s of it after a slide at the soonest.
  constexpr float kMaxPause = 0.6f, kMinPause = 0.15f;
  // A swipe the game takes sets the player off at once; one that moves
  // nothing starts the 0.1 s cooldown, so the next is tried after it.
  constexpr float kCooldown = 0.12f;
  Engine::Pcg32 rng(seed);
  auto uniform = [&rng] { return static_cast<double>(rng.Next()) / 4294967296.0; };
  for (int g = 0; g < games; ++g) {
    const HeadlessLevelScene scene(level.File);
    LevelController* lc = LevelController::Instance();
    PlayerController* p = PlayerController::Instance();
    if (!lc || !p) throw std::runtime_error("no level scene to play");
    int swipes = 0;
    bool stuck = false;
    float idle = 0.0f, pause = kMinPause + static_cast<float>(uniform()) * (kMaxPause - kMinPause);
    // A generous end: every swipe with its slide and the longest pause, slowed, and time for a last hazard.
    const int limit = static_cast<int>((allowed * (kMaxPause + 2.0) + 5.0) / kFrame);
    for (int f = 0; f < limit; ++f) {
      const LevelState state = lc->CurrentState();
      if (state == LevelState::Completed || state == LevelState::Failed) break;
      Engine::Runtime::Frame(kFrame);
      if (lc->CurrentState() != LevelState::Started || p->IsMoving() || p->IsDead() || p->IsAboutToGetKilled() ||
          !p->CurrentBlock()) {
        idle = 0.0f;
        continue;
      }
      idle += Engine::Time::DeltaTime();
      if (swipes == allowed && idle > 1.0f) break;  // every swipe spent, and the player has come to rest
      if (idle < pause || swipes == allowed) continue;
      // Draw directions until one does something: sets the player off, or
      // frees the cell in front (an enemy stabbed in place). Refused ones do not count.
      bool tried[4] = {}, took = false;
      for (int left = 4; left > 0 && !took;) {
        const int d = static_cast<int>(rng.Next() % 4);
        if (tried[d]) continue;
        tried[d] = true;
        --left;
        const Direction dir = static_cast<Direction>(d + 1);
        const GridStep step = StepOf(dir);
        const glm::ivec2 at = p->CurrentBlock()->Position();
        Blocks::Block* ahead = lc->GetBlockAt(at.x + step.dc, at.y + step.dr);
        const bool blocked = ahead && !ahead->CanPassThrough(dir);
        p->Move(dir);
        const float from = Engine::Time::ScaledTime();
        for (int k = 0; k < 600 && Engine::Time::ScaledTime() - from < kCooldown && !p->IsMoving() &&
                        lc->CurrentState() == LevelState::Started;
             ++k)
          Engine::Runtime::Frame(kFrame);
        took = p->IsMoving() || p->IsAboutToGetKilled() || p->IsDead() || lc->CurrentState() != LevelState::Started ||
               (blocked && ahead->CanPassThrough(dir));
      }
      if (!took) {
        stuck = true;  // no swipe sets the player off
        break;
      }
      ++swipes;
      idle = 0.0f;
      pause = kMinPause + static_cast<float>(uniform()) * (kMaxPause - kMinPause);
    }
    ++out.games;
    out.won += lc->CurrentState() == LevelState::Completed;
    out.stuck += stuck;
  }
  return out;
}

std::vector<std::string> PackProblems(const std::vector<LevelReport>& levels) {
  std::vector<std::string> problems;
  std::set<char> met;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    const std::string title = std::to_string(i + 1) + " " + Title(r) + ": ";
    const Solution& sol = r.measures.solution;
    if (!sol.solvable) problems.push_back(title + "no route from the spawn to the end");
    else if (!sol.AllGemsReachable())
      problems.push_back(title + std::to_string(sol.unreachableGems.size()) + " gems lie on no winning route");
    std::vector<std::string> introduced;
    for (const KindNeed& k : r.measures.kinds) {
      if (!met.insert(k.code).second) continue;
      introduced.push_back(KindName(k.code));
      if (!k.needed)
        problems.push_back(title + "introduces " + KindName(k.code) + " but does not need them (par " +
                           std::to_string(sol.Par()) + ", " +
                           (k.parWalledUp < 0 ? std::string("no route") : "par " + std::to_string(k.parWalledUp)) +
                           " with them walled up)");
    }
    // An idea is met alone first; mixes come after.
    if (introduced.size() > 1) {
      std::string kinds;
      for (size_t n = 0; n < introduced.size(); ++n)
        kinds += (n == 0 ? "" : n + 1 == introduced.size() ? " and " : ", ") + introduced[n];
      problems.push_back(title + "introduces " + kinds + " together");
    }
    if (!r.view) continue;
    for (const CellSight& s : r.view->hidden)
      problems.push_back(title + (s.column == r.view->end.column && s.row == r.view->end.row ? "the end" : "cell") + " " +
                         std::to_string(s.column + 1) + "," + std::to_string(s.row + 1) + " hidden (seen " +
                         Percent(s.seen) + ", " + s.where + ")");
  }
  return problems;
}

}  // namespace Halvik::Ostra::Tools
