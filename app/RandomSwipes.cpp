#include "app/RandomSwipes.h"

namespace Ostra::App {

namespace {
constexpr int kMaxSwipes = 14;     // per random attempt
constexpr double kMaxGap = 0.9;    // seconds between two random swipes, at most
constexpr double kPlayOut = 2.5;   // after the last swipe, time for a slide and a kill to show
}  // namespace

bool RandomSwipes::BeginAttempt(double now) {
  active_ = share_ > 0.0 && Uniform() < share_;
  if (!active_) return false;
  left_ = 1 + static_cast<int>(rng_.Next() % kMaxSwipes);
  nextAt_ = now + Uniform() * kMaxGap;
  return true;
}

std::optional<Halvik::Ostra::Direction> RandomSwipes::Next(double now) {
  if (!active_ || left_ == 0 || now < nextAt_) return std::nullopt;
  --left_;
  // A gap of 0 lands a swipe in the same slide: the player must refuse it.
  nextAt_ = now + (left_ == 0 ? kPlayOut : Uniform() * kMaxGap);
  return static_cast<Halvik::Ostra::Direction>(1 + rng_.Next() % 4);
}

}  // namespace Ostra::App
