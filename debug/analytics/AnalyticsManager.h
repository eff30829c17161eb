#pragma once
// Forwards the level's life cycle to the analytics sink: level started with
// the player-facing level number, completed and failed. Run-wide: it lives
// under the game controller, subscribes to the static level-loaded event at
// creation and to each new level controller's state event when it loads.
#include <memory>

#include "debug/analytics/AnalyticsSink.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/flow/LevelState.h"

namespace Halvik::Ostra {

class AnalyticsManager : public Engine::Component {
 public:
  const char* TypeName() const override { return "AnalyticsManager"; }

  // The sink every manager reports to (the file sink in the data folder
  // unless one was set); process-wide, reset with the statics.
  static void SetSink(std::shared_ptr<::Ostra::Debug::IAnalyticsSink> sink);
  static ::Ostra::Debug::IAnalyticsSink& Sink();

  void Awake() override;
  void OnLevelStateChanged(LevelState state);

 private:
  void OnLevelLoaded();
  Engine::Subscription _levelLoadedSub;
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra
