#pragma once
// The winning screen: a box pops up with the gems collected in the level over
// a spinning shine, then the next button pops in and only then takes presses.
// Next banks the gems visibly (the box shrinks, the burst flies to the label,
// the label counts up) and loads the next level after a real-time delay.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Halvik::Ostra {
class GemCollectionParticle;
namespace UI {
class GemLabel;
}
}  // namespace Halvik::Ostra

namespace Halvik::Ostra::UI {

class LevelCompletedUI : public Halvik::UI::UIPanel {
 public:
  const char* TypeName() const override { return "LevelCompletedUI"; }

  Engine::Ref<Engine::Button> m_NextButton;
  float m_DelayToLoadNextLevel = 1.5f;               // real seconds from the press to the reload
  Engine::Ref<Engine::GameObject> m_GemContainer;    // its scale pops
  Engine::Ref<Engine::GameObject> m_RadialShine;     // spins behind the box
  Engine::Ref<Engine::Text> m_GemsCountText;
  float m_DelayForGemContainerToPop = 0.2f;          // after the panel's own show delay
  float m_DurationForScaleUpGemContainer = 0.4f;     // the box's pop and the next button's
  float m_DurationForScaleDownGemContainer = 0.25f;
  float m_NextButtonHideDuration = 0.2f;
  Engine::Ref<GemCollectionParticle> m_GemCollectionParticle;
  Engine::Ref<GemLabel> m_GemLabel;

  void Show() override;
  void Hide() override;

  void Awake() override;
  void Start() override;

 private:
  void OnLevelStateChanged(LevelState state);
  void ShowGemContainer();
  void NextButtonInit();
  void OnNextButtonClick();
  void HideGemContainer();
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
