/*
 * Turns level state changes into calls on one process-wide sink. Awake subscribes to the static
 * level-loaded event; each load then puts a subscription to the current LevelController in place
 * of the last one, and its started, completed and failed states go to the sink, and to the trace
 * when that is on. The sink is created on first use unless SetSink has supplied one.
 */
#include "debug/analytics/AnalyticsManager.h"

#include "engine/core/Statics.h"
#include "engine/core/Trace.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra {

namespace {
std::shared_ptr<::Ostra::Debug::IAnalyticsSink>& SinkSlot() {
  static std::shared_ptr<::Ostra::Debug::IAnalyticsSink> sink;
  return sink;
}
// After a reset the slot is empty, so the next call to Sink() makes a new file sink.
Engine::StaticReset reset_([] { SinkSlot().reset(); });
}  // namespace

void AnalyticsManager::SetSink(std::shared_ptr<::Ostra::Debug::IAnalyticsSink> sink) { SinkSlot() = std::move(sink); }

::Ostra::Debug::IAnalyticsSink& AnalyticsManager::Sink() {
  if (!SinkSlot()) SinkSlot() = std::make_shared<::Ostra::Debug::FileAnalyticsSink>(::Ostra::Debug::FileAnalyticsSink::DefaultPath());
  return *SinkSlot();
}

void AnalyticsManager::Awake() {
  _levelLoadedSub = LevelController::OnLevelLoaded().Subscribe([this] { OnLevelLoaded(); });
}

void AnalyticsManager::OnLevelLoaded() {
  // The previous level controller died with its scene, and its event with it.
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

void AnalyticsManager::OnLevelStateChanged(LevelState state) {
  switch (state) {
    case LevelState::Started: {
      const int n = LevelController::CurrentLevelNumber();
      if (Engine::Trace::On()) Engine::Trace::Begin("analytics").Str("event", "level_started").Int("level", n);
      Sink().LevelStarted(n);
      break;
    }
    case LevelState::Completed:
      if (Engine::Trace::On()) Engine::Trace::Begin("analytics").Str("event", "level_completed");
      // No level number is passed here or on failure: a sink that needs it has to remember the one
      // from LevelStarted.
      Sink().LevelCompleted();
      break;
    case LevelState::Failed:
      if (Engine::Trace::On()) Engine::Trace::Begin("analytics").Str("event", "level_failed");
      Sink().LevelFailed();
      break;
    default:
      break;
  }
}

}  // namespace Halvik::Ostra
