#pragma once
// Animator parameter ids, computed once from their names.
#include <cstdint>

#include "engine/core/NameId.h"

namespace Ostra::Constants {

class AnimHashes {
 public:
  static inline const int32_t Attack = Engine::NameToId("Attack");    // bool on the player, trigger on an enemy
  static inline const int32_t DoDance = Engine::NameToId("DoDance");  // trigger: level completed
  static inline const int32_t Dance = Engine::NameToId("Dance");      // integer: dance variant 0 to 5
};

}  // namespace Ostra::Constants
