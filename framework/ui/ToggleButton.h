#pragma once
// A button that stays on or off and recolours itself by its state. The
// callbacks fire on a change of state (or always, when forced); OnClick fires
// after every click, once the state has changed.
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Halvik::UI {

class ToggleButton : public Engine::Component {
 public:
  using ToggleCallback = std::function<void(ToggleButton*)>;
  const char* TypeName() const override { return "ToggleButton"; }

  glm::vec4 m_ButtonSelectColor{1.0f};
  glm::vec4 m_ButtonDeselectColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 m_TextSelectColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec4 m_TextDeselectColor{0.3f, 0.3f, 0.3f, 1.0f};
  // A click on a selected button leaves it selected.
  bool m_DisableClickToDeselect = false;
  // After every click, after the state change.
 private:
  Engine::Event<> OnClick_;
 public:
  Engine::Sink<> OnClick{OnClick_};

  bool IsSelected() const { return IsSelected_; }
  void SetAsSelected(bool value, bool forceFireEvent);
  // Replaces both callbacks; either may be empty.
  void SetEvents(ToggleCallback onSelect, ToggleCallback onDeselect);
  // Take effect at the next SetAsSelected.
  void SetColorForSelection(const glm::vec4& buttonColor, const glm::vec4& textColor);
  void SetColorForDeselection(const glm::vec4& buttonColor, const glm::vec4& textColor);
  // Authoring aid: takes the colours from the button's set and the text.
  void CopyButtonColor();

  Engine::Button* button() const { return _button.Get(); }
  Engine::Text* text() const { return _text.Get(); }

  void Awake() override;

 private:
  void OnButtonClick();

  Engine::Ref<Engine::Button> _button;
  Engine::Ref<Engine::Text> _text;
  Engine::ColorBlock _colorBlock;
  bool IsSelected_ = false;
  ToggleCallback _onSelect;
  ToggleCallback _onDeselect;
};

}  // namespace Halvik::UI
