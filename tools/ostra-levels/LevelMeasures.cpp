#include "tools/ostra-levels/LevelMeasures.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "app/Runner.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"

namespace Halvik::Ostra::Tools {

namespace {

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
    for (const KindNeed& k : r.measures.kinds)
      if (met.insert(k.code).second && !k.needed)
        problems.push_back(title + "introduces " + KindName(k.code) + " but does not need them (par " +
                           std::to_string(sol.Par()) + ", " +
                           (k.parWalledUp < 0 ? std::string("no route") : "par " + std::to_string(k.parWalledUp)) +
                           " with them walled up)");
    if (!r.view) continue;
    for (const CellSight& s : r.view->hidden)
      problems.push_back(title + (s.column == r.view->end.column && s.row == r.view->end.row ? "the end" : "cell") + " " +
                         std::to_string(s.column + 1) + "," + std::to_string(s.row + 1) + " hidden (seen " +
                         Percent(s.seen) + ", " + s.where + ")");
  }
  return problems;
}

}  // namespace Halvik::Ostra::Tools
