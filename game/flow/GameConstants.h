#pragma once

namespace Halvik::Ostra::Constants {

class GameConstants {
 public:
  // Physics step length at time scale 1; slow motion scales it with the time.
  static inline float SETTINGS_PHYSICS_TIMESTAMPS = 0.02f;
};

}  // namespace Halvik::Ostra::Constants
