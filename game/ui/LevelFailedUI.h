#pragma once
// The failure screen, shown 2 s of real time after the level is lost, with a
// restart button that works once.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Button;
}

namespace Halvik::Ostra::UI {

class LevelFailedUI : public Halvik::UI::UIPanel {
 public:
  static constexpr float SHOW_DELAY_ON_FAILED = 2.0f;  // real seconds

  const char* TypeName() const override { return "LevelFailedUI"; }
  Engine::Ref<Engine::Button> m_RestartButton;

  void Awake() override;

 private:
  void OnLevelStateChanged(LevelState state);
  void OnRestartButtonClicked();
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
