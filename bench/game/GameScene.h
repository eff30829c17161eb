#pragma once
// The whole game in-process for the frame, board and allocation figures: the
// level scene as the runner assembles it, a private store, no trace, no audio
// device. Also picks the busiest level of the shipped pack and writes the
// generated boards of the growth series.
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelState.h"

namespace BenchGame {

// The assets folder of the build.
std::string Assets();

// The bench's level files (bench/data/levels): copies of the shipped pack's
// first level and of its busiest ones as they were when the figures were
// set, so that the figures keep measuring the same boards when the pack
// changes.
std::string LevelFixtures();

// The level of those files with the most blocks that are not walls
// (obstacles and empty cells count as walls); ties go to the first by name.
struct LevelChoice {
  std::string file;
  std::string name;
  int nonWallBlocks = 0;
  bool hasEnemy = false;
};
LevelChoice BusiestLevel();

// The level file with one enemy on it: the level itself when it has one,
// otherwise a copy under dir with its path cell farthest from the spawn (and
// without a gem) turned into an enemy facing away from the spawn.
std::string WithEnemy(const LevelChoice& level, const std::string& dir);

// An n x n board inside its walls: a serpentine of path rows joined at
// alternate ends, a gem on every third path cell and a timed spike on every
// ninth, a diamond and a hammer per path row, spawn at one end and the end
// block at the other. The content per cell is the same at every size, so a
// cost that grows faster than n * n shows in the series.
std::string WriteGeneratedBoard(int n, const std::string& dir);

// One game process: the store and the scene. Only one lives at a time.
class GameRun {
 public:
  GameRun();
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  const std::string& Dir() const { return dir_; }
  // Registers the game's scenes (levelFile empty: the shipped pack, from the
  // stored progress) and builds the level scene with its first frame.
  void Start(const std::string& levelFile = {});
  // A fresh copy of the level scene, as a restart loads it.
  void Reload();
  // Runs frames of 1/60 s until the level is Started; false after limit.
  bool UntilStarted(int limit = 1200);
  static void Frames(int n);
  static Halvik::Ostra::LevelController* Level();
  static Halvik::Ostra::LevelState State();

  // One round of the autoplayer over the pack from its first level, through
  // the real input path: it ends with the pack's last level or after
  // frameLimit frames. eachFrame runs every frame after the fresh scene's
  // first (it calls Runtime::Frame).
  // StateChanges() counts the level states entered so far in the round, by
  // whichever level controller the scene has at the time.
  struct Round {
    int levelsCompleted = 0;
    int attempts = 0;
  };
  Round PlayRound(long frameLimit, const std::function<void()>& eachFrame);
  long StateChanges() const { return stateChanges_; }
  // A frame of play: it began and ended in Started, with the same level
  // controller and no state entered in between (a level that loads enters
  // Started again within a frame). Give it what these were before the frame.
  struct FrameStart {
    bool started;
    const void* level;
    long changes;
  };
  FrameStart BeforeFrame() const { return {State() == Halvik::Ostra::LevelState::Started, Level(), stateChanges_}; }
  bool WasPlayFrame(const FrameStart& before) const {
    return before.started && State() == Halvik::Ostra::LevelState::Started && Level() == before.level &&
           stateChanges_ == before.changes;
  }

  // Kills the player and the board's first living enemy into their ragdolls;
  // returns how many died (2 when both did).
  static int KillPlayerAndEnemy();

 private:
  // Follows the scene's level controller (a new one comes with every load).
  void WatchStates();

  std::string dir_;
  long frame_ = 1;
  const void* watched_ = nullptr;
  Engine::Subscription stateSub_;
  long stateChanges_ = 0;
};

}  // namespace BenchGame
