#pragma once
// Random swipes for soak runs: some of autoplay's attempts are played by a
// seeded stream of swipes in random directions at random moments (during a
// slide too, so refused swipes are exercised) instead of the solver's plan.
// Such an attempt ends as any other (a win or a death); if neither came
// after its swipes, the autoplayer ends it with a kill.
#include <cstdint>
#include <optional>

#include "engine/core/Random.h"
#include "game/flow/Direction.h"

namespace Ostra::App {

class RandomSwipes {
 public:
  // share: the probability that an attempt is a random one (0 = never).
  RandomSwipes(double share, uint64_t seed) : share_(share), rng_(seed ^ 0x9e3779b97f4a7c15ull) {}

  // Decides whether the attempt starting at `now` is a random one.
  bool BeginAttempt(double now);
  bool Active() const { return active_; }
  // The swipe to feed at `now`, if one is due.
  std::optional<Halvik::Ostra::Direction> Next(double now);
  // True once every swipe of the attempt has been fed and the last one has
  // had time to play out: the autoplayer then ends the attempt.
  bool Exhausted(double now) const { return active_ && left_ == 0 && now >= nextAt_; }
  void EndAttempt() { active_ = false; }

 private:
  double Uniform() { return static_cast<double>(rng_.Next()) / 4294967296.0; }

  double share_;
  Engine::Pcg32 rng_;
  bool active_ = false;
  int left_ = 0;       // swipes still to feed in this attempt
  double nextAt_ = 0;  // when the next one is due
};

}  // namespace Ostra::App
