/*
 * Holds the registered resets and runs them after the scenes are torn down but before time, input,
 * random numbers and preferences are reset.
 */
#include "engine/core/Statics.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"

namespace Engine {

namespace {
// Built on first use, since static initialisers in other files may register first.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

void Statics::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void Statics::ResetAll() {
  // Goes first, as OnDestroy calls may still use the statics.
  Runtime::Reset();
  for (auto& r : Resets()) r();
  Time::Reset();
  Input::Reset();
  Random::InitState(0);
  Prefs::Reset();
}

}  // namespace Engine
