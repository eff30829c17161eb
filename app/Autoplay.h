#pragma once
// Autoplay: plays the level pack by the solver's plans through the real input
// path (one key per swipe, as scripted swipes are fed), for soak runs and
// demos. Before a swipe that crosses a hazard it waits; when the player is
// killed it reloads the level and tries again with other waits. A swipe over
// a saw track also waits until the blades, watched frame by frame and run
// ahead on their tracks, keep clear of the cells the slide crosses. A level's
// end is traced as "autoplay_level" beside the controller's level_state line.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "app/RandomSwipes.h"
#include "engine/core/Object.h"
#include "game/solver/Solver.h"

namespace Ostra::App {

class Autoplay {
 public:
  // levels = 0 plays on until the run's time is up. randomShare: the share of
  // attempts played by random swipes (seeded by seed) instead of the plan.
  explicit Autoplay(int levels, double randomShare = 0.0, uint64_t seed = 0)
      : levels_(levels), random_(randomShare, seed) {}
  // Starts the pack from its first level (the stored progress is reset).
  void ResetProgress();
  // Called before each frame with the run's time in seconds.
  void Apply(double now);
  int LevelsCompleted() const { return completed_; }
  int Attempts() const { return attempts_; }

  // The wait before a dangerous swipe: none on a level's first try, then
  // waits that differ from try to try and from swipe to swipe. A player
  // standing on a danger itself never waits: it leaves at once.
  static double WaitBefore(int level, int attempt, int step);

  // A blade's place on its track, in cells from its back end, and
  // where it will be `ahead` seconds (game time) later: it runs one cell per
  // MOVE_DURATION to the end it is heading for (dir +1 the front end, -1
  // the back end), rests REVERSE_DELAY there and runs back. pauseLeft is what is
  // left of a rest it is in now.
  static float BladeAhead(float at, int dir, float pauseLeft, int cells, float ahead);

 private:
  enum class Phase { Loading, Playing, Ending };
  struct BladeWatch {
    std::vector<glm::vec2> cells;  // world x, z of the track's cells, from its back end
    std::vector<int> board;        // the same cells as board indices
    Engine::Ref<Engine::GameObject> holder;  // what travels along the track
    float at = 0;                  // in cells along the track
    int dir = 1;
    float stillSince = -1;         // game time the blade stopped, -1 while it moves
  };
  void BeginLevel(double now);
  void Drive(double now);
  // The cells' hazards and the saw blades with their straight tracks.
  void ReadBoard(const Halvik::Ostra::Tools::SolverBoard& board);
  void WatchBlades();
  // No blade comes near a track cell of the swipe while the player crosses it.
  bool SawClear(const Halvik::Ostra::Tools::PlanStep& s) const;
  void DriveRandomly(double now);
  void PressKey(Halvik::Ostra::Direction d);

  int levels_;
  Phase phase_ = Phase::Loading;
  Halvik::Ostra::Tools::Solution solution_;
  size_t step_ = 0;
  int level_ = -1;       // index in the pack of the level being played
  int attempt_ = 0;      // tries of that level so far
  int completed_ = 0;
  int attempts_ = 0;
  bool pressed_ = false;
  double pressedAt_ = 0, idleSince_ = -1, readyAt_ = -1, endAt_ = 0, levelStartedAt_ = 0;
  int keyDown_ = -1;
  RandomSwipes random_;
  std::vector<BladeWatch> blades_;
  std::vector<Halvik::Ostra::Tools::Hazard> hazards_;  // per cell of the board
  int columns_ = 0;
  float cellSize_ = 1;  // world distance between neighbouring cells
  double sawWaitFrom_ = -1;
};

}  // namespace Ostra::App
