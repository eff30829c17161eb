#pragma once
// The on-screen gem account: a panel that shows the banked gems as a plain
// number. It appears with the winning screen still showing the account as it
// was when the level started; the next button then has it pulse and count up
// to the new total while its background follows the text's width.
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class RectTransform;
class Text;
}  // namespace Engine

namespace Halvik::Ostra::UI {

class GemLabel : public Halvik::UI::UIPanel {
 public:
  const char* TypeName() const override { return "GemLabel"; }
  static GemLabel* Instance() { return _instance.Get(); }

  Engine::Ref<Engine::Text> m_TotalGemInAccountText;     // the account, digits only
  Engine::Ref<Engine::GameObject> m_AnimateToPosition;   // where collected gems fly to
  Engine::Ref<Engine::RectTransform> m_LabelContainer;   // background; its width follows the text
  float m_DelayBeforeUpdateText = 0.5f;                  // real seconds before the count-up
  std::string m_GemCollectSFX;                           // when the banked gems arrive

  // Without animation the text is set at once; with it, after the delay the
  // sound plays, the text pulses and counts from its number to the account.
  // Returns at once either way.
  void UpdateText(bool animate);
  glm::vec3 GetAnimateToPosition() const;
  void SetCanvasSortOrder(int sortOrder);
  void ResetCanvasSortOrder();
  // Tweens the container to the text's preferred width over 0.1 s, stopping
  // a width tween still under way where it is.
  void UpdateContainerSize();

  // The label's text as a decimal integer, or nothing when it is not one
  // (surrounding blanks and a sign are allowed).
  static std::optional<int> ParseCount(const std::string& text);

  void Awake() override;

 private:
  void OnLevelStateChanged(LevelState state);
  Engine::Task UpdateTextAnimated();
  void PulseAndCount();

  int _initialCanvasSortOrder = 0;
  Engine::Tween _sizeTween;
  Engine::Subscription _levelStateSub;
  static inline Engine::Ref<GemLabel> _instance;
};

}  // namespace Halvik::Ostra::UI
