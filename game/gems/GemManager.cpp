#include "game/gems/GemManager.h"

#include "engine/core/Prefs.h"
#include "engine/core/Trace.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::Currency {

void GemManager::Awake() {
  _instance = this;
  _totalGemInLevel = 0;
  // The subscription goes with this component, so a manager that dies never
  // hears a later level.
  _levelLoadedSub = LevelController::OnLevelLoaded().Subscribe([this] { OnLevelLoaded(); });
}

void GemManager::OnLevelLoaded() {
  _totalGemInLevel = 0;
  _levelStateSub.Reset();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
  // A negative account (an edited file) counts as none.
  _totalGemInAccount = Engine::Prefs::GetIntInRange(GEM_IN_ACCOUNT_KEY, 0, 0, INT32_MAX);
}

void GemManager::OnLevelStateChanged(LevelState state) {
  if (state == LevelState::Started)
    _totalGemCollected = 0;
  else if (state == LevelState::Completed)
    AddCollectedGemToAccount();
}

void GemManager::AddCollectedGemToAccount() {
  // The account stops at the largest number it can hold.
  _totalGemInAccount = _totalGemCollected > INT32_MAX - _totalGemInAccount ? INT32_MAX
                                                                            : _totalGemInAccount + _totalGemCollected;
  if (Engine::Trace::On())
    Engine::Trace::Begin("gems_banked").Int("collected", _totalGemCollected).Int("account", _totalGemInAccount);
  Engine::Prefs::SetInt(GEM_IN_ACCOUNT_KEY, _totalGemInAccount);
}

void GemManager::GemCollected() {
  // Every gem registers on its first frame, before it can be passed, so the
  // divisor is at least 1; a gem collected outside a level plays at 1.
  const float pitch =
      _totalGemInLevel > 0 ? 1.0f + static_cast<float>(_totalGemCollected) / static_cast<float>(_totalGemInLevel) : 1.0f;
  Halvik::Utilities::AudioController::Play(m_GemCollectSFX, 1.0f, pitch);
  ++_totalGemCollected;
}

}  // namespace Halvik::Ostra::Currency
