#pragma once
// The "Level N" caption, shown from the level's first frame until the level
// ends. The number is set once per scene, so a won level keeps its own
// number until the reload.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Text;
}

namespace Halvik::Ostra::UI {

class LevelProgressionUI : public Halvik::UI::UIPanel {
 public:
  // Real seconds between the end of the level and the caption's hide.
  static constexpr float HIDE_DELAY_ON_FAILED = 1.2f;
  static constexpr float HIDE_DELAY_ON_COMPLETED = 0.3f;

  const char* TypeName() const override { return "LevelProgressionUI"; }
  Engine::Ref<Engine::Text> m_LevelText;

  void Start() override;

 private:
  void UpdateLevelText();
  void OnLevelStateChanged(LevelState state);
  void HideAfter(float seconds);
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
