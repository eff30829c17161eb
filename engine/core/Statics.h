#pragma once
// Process-lifetime statics (singleton instances, static events, facade state)
// register a reset here, so one call puts the process back to a clean start.
#include <functional>

namespace Engine {

class Statics {
 public:
  static void Register(std::function<void()> reset);
  // Resets the engine and every registered static, in registration order.
  static void ResetAll();
};

// Registers at static-initialisation time:
//   static Engine::StaticReset reset_([] { Instance = nullptr; });
struct StaticReset {
  explicit StaticReset(std::function<void()> reset) { Statics::Register(std::move(reset)); }
};

}  // namespace Engine
