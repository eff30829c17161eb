/*
 * Turns clicks of an engine button into a lasting on/off state. A click goes through
 * SetAsSelected, which stores the state, runs the matching callback and then repaints button and
 * label; OnClick comes last.
 */
#include "framework/ui/ToggleButton.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Halvik::UI {

void ToggleButton::Awake() {
  _button = GetComponent<Engine::Button>();
  _text = GetGameObject()->GetComponentInChildren<Engine::Text>(true);
  if (Engine::Button* b = _button.Get()) {
    Engine::Ref<ToggleButton> self(this);
    // Holds a handle instead of this, so a click after the component is gone does nothing.
    b->onClick.AddListener([self] {
      if (ToggleButton* t = self.Get()) t->OnButtonClick();
    });
    // Opaque white, so the tint of the colour set alone decides the look.
    if (auto* image = GetComponent<Engine::Image>()) image->SetColor({1, 1, 1, 1});
  }
}

void ToggleButton::OnButtonClick() {
  if (!IsSelected_)
    SetAsSelected(true, false);
  else if (!m_DisableClickToDeselect)
    SetAsSelected(false, false);
  // Fires even when the click changed nothing, as on a selected button that refuses to be
  // deselected.
  OnClick_.Invoke();
}

void ToggleButton::SetAsSelected(bool value, bool forceFireEvent) {
  const bool was = IsSelected_;
  // Stored before the callback runs, so a callback that asks IsSelected() gets the new state.
  IsSelected_ = value;
  // Copies, so a callback that replaces the callbacks does not pull the
  // running one from under itself.
  if (value && (!was || forceFireEvent)) {
    if (ToggleCallback cb = _onSelect) cb(this);
  } else if (!value && (was || forceFireEvent)) {
    if (ToggleCallback cb = _onDeselect) cb(this);
  }
  Engine::Button* b = _button.Get();
  if (!b) return;
  _colorBlock = b->colors;
  // Painted from value, not from IsSelected_. If the callback deselects this same toggle, the
  // inner call paints first and this one last, so the button keeps the selected look while the
  // state reads false; the tab bar relies on that.
  if (value) {
    _colorBlock.normalColor = _colorBlock.highlightedColor = _colorBlock.pressedColor = _colorBlock.selectedColor =
        m_ButtonSelectColor;
  } else {
    _colorBlock.normalColor = _colorBlock.highlightedColor = _colorBlock.selectedColor = m_ButtonDeselectColor;
    // Pressing an unselected button already shows the selected tint.
    _colorBlock.pressedColor = m_ButtonSelectColor;
  }
  if (Engine::Text* t = _text.Get()) t->SetColor(value ? m_TextSelectColor : m_TextDeselectColor);
  b->colors = _colorBlock;
}

void ToggleButton::SetEvents(ToggleCallback onSelect, ToggleCallback onDeselect) {
  _onSelect = std::move(onSelect);
  _onDeselect = std::move(onDeselect);
}

void ToggleButton::SetColorForSelection(const glm::vec4& buttonColor, const glm::vec4& textColor) {
  m_ButtonSelectColor = buttonColor;
  m_TextSelectColor = textColor;
}

void ToggleButton::SetColorForDeselection(const glm::vec4& buttonColor, const glm::vec4& textColor) {
  m_ButtonDeselectColor = buttonColor;
  m_TextDeselectColor = textColor;
}

void ToggleButton::CopyButtonColor() {
  if (Engine::Button* b = _button.Get()) {
    m_ButtonSelectColor = b->colors.normalColor;
    // The disabled colour serves as the unselected one, and below both text colours become the
    // same.
    m_ButtonDeselectColor = b->colors.disabledColor;
  }
  if (Engine::Text* t = _text.Get()) m_TextSelectColor = m_TextDeselectColor = t->Color();
}

}  // namespace Halvik::UI
