/*
 * Drives the whole game in-process for the benches and prepares the level files they play. The
 * free functions work on level files: one picks the fixture level with the most non-wall blocks,
 * the others write a changed or generated board as JSON and return its path. GameRun then owns a
 * temporary folder, the engine's global state and the scene: Start registers the scenes and must
 * come before Reload, UntilStarted or PlayRound. Since that state is global and the folder is
 * named by process, two runs must not overlap.
 */
#include "bench/game/GameScene.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Assets.h"
#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/blocks/PathBlock.h"
#include "game/characters/EnemyBase.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelLoader.h"

namespace BenchGame {

using namespace Halvik::Ostra;

std::string Assets() { return Ostra::App::AssetsDir(); }

namespace {

// The tests run from the outside in: an absent cell or a null block returns before className is
// read.
bool IsWall(const std::optional<BlockContainer>& cell) {
  return !cell || !cell->Block() || cell->Block()->className == "ObstacleBlock";
}

// Splits at any run of whitespace, so no token is empty and callers may read a token's first
// character unchecked.
std::vector<std::string> Tokens(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

}  // namespace

std::string LevelFixtures() { return OSTRA_BENCH_LEVELS; }

LevelChoice BusiestLevel() {
  RegisterGameClasses();
  static const TemplateCatalogue catalogue = TemplateCatalogue::Load(Assets() + "/templates.json");
  const LevelLoader loader(catalogue);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(LevelFixtures()))
    if (e.path().extension() == ".json") files.push_back(e.path().string());
  // Directory order is unspecified; sorting here, with the strict comparison below, gives ties to
  // the first file by name.
  std::sort(files.begin(), files.end());
  LevelChoice best;
  // Below any real count, so a level of walls alone can still be chosen, and a value still
  // negative after the loop means no file was found.
  best.nonWallBlocks = -1;
  for (const std::string& file : files) {
    const std::shared_ptr<LevelData> level = loader.LoadLevel(file);
    const BlockGrid& g = level->BlockContainers();
    int count = 0;
    bool enemy = false;
    for (int c = 0; c < g.Columns(); ++c)
      for (int r = 0; r < g.Rows(); ++r) {
        const auto& cell = g.At(c, r);
        if (IsWall(cell)) continue;
        ++count;
        enemy = enemy || cell->Block()->className == "EnemySpawnBlock";
      }
    if (count > best.nonWallBlocks) best = {file, level->Name, count, enemy};
  }
  if (best.nonWallBlocks < 0) throw std::runtime_error(LevelFixtures() + " holds no levels");
  return best;
}

std::string WithEnemy(const LevelChoice& level, const std::string& dir) {
  if (level.hasEnemy) return level.file;
  nlohmann::json j = nlohmann::json::parse(std::ifstream(level.file));
  std::vector<std::vector<std::string>> rows;
  // Column and row of the spawn, the last token beginning with S; both stay -1 if there is none.
  int sc = -1, sr = -1;
  for (const auto& row : j["rows"]) {
    rows.push_back(Tokens(row.get<std::string>()));
    for (size_t c = 0; c < rows.back().size(); ++c)
      if (rows.back()[c][0] == 'S') sc = static_cast<int>(c), sr = static_cast<int>(rows.size()) - 1;
  }
  int bc = -1, br = -1, bestDist = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& t = rows[r][c];
      // Distance in columns plus rows, not along the path: from a spawn at column 1, row 1, a cell
      // at column 7, row 5 is 6 + 4 = 10 away. Equal distances keep the first cell in reading
      // order.
      const int d = std::abs(c - sc) + std::abs(r - sr);
      if (t == "o" && d > bestDist) bestDist = d, bc = c, br = r;
    }
  if (bc < 0) throw std::runtime_error(level.file + ": no plain path cell to stand an enemy on");
  // Row 0 is the far row: an enemy above the spawn faces Up, away from it.
  rows[br][bc] = br < sr ? "M^" : "Mv";
  nlohmann::json out = j;
  out["rows"] = nlohmann::json::array();
  for (const auto& row : rows) {
    std::string s;
    for (const auto& t : row) s += (s.empty() ? "" : " ") + t;
    out["rows"].push_back(s);
  }
  out["name"] = j.value("name", std::string("level")) + " (with an enemy)";
  const std::string path = dir + "/busiest-with-enemy.json";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path) << out.dump(1);
  return path;
}

std::string WriteGeneratedBoard(int n, const std::string& dir) {
  if (n < 5) throw std::runtime_error("a generated board is at least 5 x 5");
  std::vector<std::string> rows;
  auto line = [](const std::vector<std::string>& cells) {
    std::string s;
    for (const auto& t : cells) s += (s.empty() ? "" : " ") + t;
    return s;
  };
  const int inner = n - 2;
  // Neither counter restarts with a row, so the gem and spike rhythm runs on across rows. For n =
  // 10 a path row has 8 cells, and the ninth cell is column 1 of row 3.
  int pathRow = 0, cellIndex = 0;
  rows.push_back(line(std::vector<std::string>(static_cast<size_t>(n), "#")));
  for (int r = 1; r < n - 1; ++r) {
    std::vector<std::string> cells(static_cast<size_t>(n), "#");
    if (r % 2 == 1) {
      for (int c = 1; c <= inner; ++c) {
        ++cellIndex;
        std::string t = "o";
        // The first match wins: in that same row 3, column 4 is cell 12, a multiple of 3, yet it
        // takes the diamond.
        if (cellIndex % 9 == 0) t = "T";
        else if (c == inner / 2) t = "D";
        else if (c == inner / 2 + 1) t = "H>";
        else if (cellIndex % 3 == 0) t = "o*";
        cells[static_cast<size_t>(c)] = t;
      }
      ++pathRow;
    } else {
      // The link between two path rows, at alternate ends.
      cells[static_cast<size_t>(pathRow % 2 == 1 ? inner : 1)] = "o";
    }
    rows.push_back(line(cells));
  }
  rows.push_back(line(std::vector<std::string>(static_cast<size_t>(n), "#")));
  // Spawn at the start of the first path row, end at the far end of the last.
  auto place = [&](int r, int c, const std::string& t) {
    // Replaces whatever the pattern put there; for n = 5 the spawn takes the place of the first
    // row's diamond.
    std::vector<std::string> cells = Tokens(rows[static_cast<size_t>(r)]);
    cells[static_cast<size_t>(c)] = t;
    rows[static_cast<size_t>(r)] = line(cells);
  };
  // Path rows are the odd ones: n = 5 ends on row 3, n = 10 on row 7, with row 8 a link row that
  // leads to no further path row.
  const int lastPathRow = (n - 2) % 2 == 1 ? n - 2 : n - 3;
  place(1, 1, "S>");
  // (lastPathRow - 1) / 2 is the path row's index from 0. Even ones run left to right and end at
  // column inner, odd ones end at column 1: row 7 has index 3, so its end is at column 1.
  place(lastPathRow, ((lastPathRow - 1) / 2) % 2 == 0 ? inner : 1, "E");
  const std::string path = dir + "/board-" + std::to_string(n) + ".json";
  std::ofstream(path) << nlohmann::json{{"format", 1}, {"name", "generated " + std::to_string(n) + "x" + std::to_string(n)}, {"rows", rows}}.dump(1);
  return path;
}

GameRun::GameRun() {
  dir_ = (std::filesystem::temp_directory_path() / ("ostra-bench-game-" + std::to_string(::getpid()))).string();
  // Clears what an earlier process with the same id may have left; the folder must exist before
  // the store is opened in it.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  Engine::Statics::ResetAll();
  Engine::Log::SetEcho(false);
  Engine::Screen::Set(1080, 1920, 420.0f);
  Engine::Prefs::Open(dir_ + "/prefs.json");
  Engine::Audio::Init(false);
}

GameRun::~GameRun() {
  Engine::Statics::ResetAll();
  Engine::Audio::Shutdown();
  Engine::Log::SetEcho(true);
  std::filesystem::remove_all(dir_);
}

void GameRun::Start(const std::string& levelFile) {
  Ostra::App::Options o;
  o.headless = true;
  o.level = levelFile;
  std::string error;
  if (!Ostra::App::RegisterGameScenes(o, error)) throw std::runtime_error(error);
  Reload();
}

void GameRun::Reload() {
  Engine::SceneManager::LoadScene(0);
  Engine::SceneManager::ActivatePending();
  Engine::Runtime::Frame(0.0);
}

void GameRun::Frames(int n) {
  for (int i = 0; i < n; ++i) Engine::Runtime::Frame(1.0 / 60.0);
}

LevelController* GameRun::Level() { return LevelController::Instance(); }

// Without a controller this reads as NotStarted, so callers can poll it while no level exists.
LevelState GameRun::State() { return Level() ? Level()->CurrentState() : LevelState::NotStarted; }

// Checks before each frame, so a level already Started costs no frame; the check after the loop
// covers the last one. The default limit of 1200 frames is 20 s of game time.
bool GameRun::UntilStarted(int limit) {
  for (int i = 0; i < limit; ++i) {
    if (State() == LevelState::Started) return true;
    Frames(1);
  }
  return State() == LevelState::Started;
}

GameRun::Round GameRun::PlayRound(long frameLimit, const std::function<void()>& eachFrame) {
  // Without a controller this is 0 and the loop below never runs eachFrame.
  const int levels = Level() ? Level()->TotalLevelNumber() : 0;
  Ostra::App::Autoplay autoplay(0);
  autoplay.ResetProgress();
  Reload();
  // The fresh scene's first frame draws its screens for the first time (every
  // label laid out for the stored progress): loading, not play, as the frames
  // of a level loaded by the game are; eachFrame begins with the next.
  autoplay.Apply(static_cast<double>(frame_++) / 60.0);
  Frames(1);
  for (long i = 0; i < frameLimit && autoplay.LevelsCompleted() < levels; ++i, ++frame_) {
    WatchStates();
    autoplay.Apply(static_cast<double>(frame_) / 60.0);
    eachFrame();
  }
  return {autoplay.LevelsCompleted(), autoplay.Attempts()};
}

// Must run before each frame, since a load replaces the controller. stateChanges_ is never reset;
// only differences matter. The handler captures this, which holds because a GameRun can be neither
// copied nor moved.
void GameRun::WatchStates() {
  LevelController* level = Level();
  if (level == watched_) return;
  watched_ = level;
  stateSub_ = level ? level->OnLevelStateChanged.Subscribe([this](LevelState) { ++stateChanges_; }) : Engine::Subscription();
}

int GameRun::KillPlayerAndEnemy() {
  int died = 0;
  LevelController* level = Level();
  if (!level) return 0;
  // Both loops stop at the first death; an enemy that survives its hit leaves the search running.
  for (int c = 0; c < level->Blocks.Columns() && died == 0; ++c)
    for (int r = 0; r < level->Blocks.Rows() && died == 0; ++r) {
      auto* path = dynamic_cast<Blocks::PathBlock*>(level->Blocks.At(c, r).Get());
      EnemyBase* enemy = path ? path->EnemyOnBlock() : nullptr;
      if (!enemy || enemy->IsDead()) continue;
      const glm::vec3 at = enemy->GetTransform().Position();
      // The hit lands half a unit up and half a unit to the +z side, directed along -z, back
      // towards the body.
      enemy->GotKilled(at + glm::vec3(0, 0.5f, 0.5f), {0, 0, -1}, 200.0f);
      died += enemy->IsDead() ? 1 : 0;
    }
  if (PlayerController* p = PlayerController::Instance()) {
    p->PlayerGotKilled(p->GetTransform().Position() + glm::vec3(0, 0.4f, 0.5f), {0, 0, -1}, 100);
    died += p->IsDead() ? 1 : 0;
  }
  return died;
}

}  // namespace BenchGame
