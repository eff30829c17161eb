#pragma once
// The in-level restart button: every tap reloads the current level, whatever
// its state. It goes as soon as the level is won or lost.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Button;
}

namespace Halvik::Ostra::UI {

class RestartButtonUI : public Halvik::UI::UIPanel {
 public:
  const char* TypeName() const override { return "RestartButtonUI"; }
  Engine::Ref<Engine::Button> m_RestartButton;

  void Start() override;

 private:
  void Init();
  void OnLevelStateChanged(LevelState state);
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
