#pragma once
// Counts the gems of the current level and banks them into the persistent
// gem account when the level is won. It lives for the whole run and reaches
// each new level controller through the static level-loaded event.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/LevelState.h"

namespace Halvik::Ostra::Currency {

class GemManager : public Engine::Component {
 public:
  static constexpr const char* GEM_IN_ACCOUNT_KEY = "GemInAccount";

  const char* TypeName() const override { return "GemManager"; }
  static GemManager* Instance() { return _instance.Get(); }

  std::string m_GemCollectSFX;  // the pickup sound

  // Gems registered on the current board (each gem adds itself on its first frame).
  int TotalGemInLevel() const { return _totalGemInLevel; }
  void SetTotalGemInLevel(int n) { _totalGemInLevel = n; }
  // Picked up in the current attempt.
  int TotalGemCollected() const { return _totalGemCollected; }
  // Banked, mirrored under GEM_IN_ACCOUNT_KEY.
  int TotalGemInAccount() const { return _totalGemInAccount; }

  // One pickup: the sound rises in pitch with every gem of the level
  // (1 + collected so far / gems on the board).
  void GemCollected();

  void Awake() override;

 private:
  void OnLevelLoaded();
  void OnLevelStateChanged(LevelState state);
  void AddCollectedGemToAccount();

  int _totalGemInLevel = 0;
  int _totalGemCollected = 0;
  int _totalGemInAccount = 0;
  Engine::Subscription _levelLoadedSub;
  Engine::Subscription _levelStateSub;
  static inline Engine::Ref<GemManager> _instance;
};

}  // namespace Halvik::Ostra::Currency
