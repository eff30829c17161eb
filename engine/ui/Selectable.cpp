/*
 * Turns pointer, selection and group state into a tint on one graphic, and runs a button's click
 * listeners. The pointer handlers only set flags; each ApplyTint works out the wanted colour
 * afresh and starts a fade when it has changed. Listeners are removed in two steps, a mark and a
 * later sweep, so a callback can edit the list that is calling it.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

bool Selectable::IsInteractable() const { return interactable_ && groups_.Of(GetGameObject()).interactable; }

Graphic* Selectable::TargetGraphic() const { return static_cast<Graphic*>(target_.Get()); }
void Selectable::SetTargetGraphic(Graphic* g) { target_.Reset(g); }

// The first match wins: Disabled hides the rest, and a press held while the pointer is outside
// falls through to Selected or Normal.
SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_ && inside_) return SelectionState::Pressed;
  if (inside_) return SelectionState::Highlighted;
  if (EventSystem::CurrentSelected() == GetGameObject()) return SelectionState::Selected;
  return SelectionState::Normal;
}

glm::vec4 Selectable::StateColor(SelectionState s) const {
  glm::vec4 c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // Alpha is multiplied too: the default disabledColor with a multiplier of 2 clamps to opaque
  // white.
  return glm::clamp(c * colors.colorMultiplier, glm::vec4(0.0f), glm::vec4(1.0f));
}

void Selectable::Awake() {
  if (!target_) target_.Reset(GetComponent<Graphic>());
}

void Selectable::OnEnable() { ApplyTint(true); }

void Selectable::OnDisable() {
  pressed_ = inside_ = false;
  if (Graphic* g = TargetGraphic()) g->SetTint(glm::vec4(1.0f));
  hasTint_ = false;
}

void Selectable::ApplyTint(bool instant) {
  if (!target_) target_.Reset(GetComponent<Graphic>());  // the graphic may come after the button
  Graphic* g = TargetGraphic();
  if (!g) return;
  const glm::vec4 want = StateColor(CurrentSelectionState());
  // Besides snapping the first tint, this keeps a fadeDuration of 0 away from the division below.
  if (!hasTint_ || instant || colors.fadeDuration <= 0.0f) {
    fadeFrom_ = fadeTo_ = want;
    fadeTime_ = colors.fadeDuration;
    hasTint_ = true;
    g->SetTint(want);
    return;
  }
  if (want != fadeTo_) {
    // Starting from the tint now shown avoids a jump when the state changes mid-fade.
    fadeFrom_ = g->Tint();
    fadeTo_ = want;
    fadeTime_ = 0.0f;
  }
  fadeTime_ += Time::UnscaledDeltaTime();
  const float t = std::clamp(fadeTime_ / colors.fadeDuration, 0.0f, 1.0f);
  g->SetTint(glm::mix(fadeFrom_, fadeTo_, t));
}

void Selectable::Update() { ApplyTint(false); }

void Selectable::OnPointerDown(const PointerEventData&) { pressed_ = true; }
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

// ---- Click listeners --------------------------------------------------------

int ButtonClickedEvent::AddListener(std::function<void()> fn) {
  listeners_.push_back({++nextId_, std::move(fn)});
  return nextId_;
}

void ButtonClickedEvent::RemoveListener(int id) {
  // Ids start at 1, so 0 can mark a dead entry; erasing during Invoke would shift the entries its
  // index still has to reach.
  for (auto& l : listeners_)
    if (l.id == id) l.id = 0;
  if (!invoking_) std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
}

void ButtonClickedEvent::RemoveAllListeners() {
  for (auto& l : listeners_) l.id = 0;
  if (!invoking_) listeners_.clear();
}

size_t ButtonClickedEvent::ListenerCount() const {
  return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.id; }));
}

void ButtonClickedEvent::Invoke() {
  // A depth, not a flag: a listener may invoke the event again, and only the outermost call may
  // sweep.
  ++invoking_;
  // Listeners added during the click wait for the next one.
  const size_t n = listeners_.size();
  for (size_t i = 0; i < n && i < listeners_.size(); ++i)
    if (listeners_[i].id) {
      // An AddListener inside the call can reallocate listeners_, which would destroy the function
      // while it runs.
      auto fn = listeners_[i].fn;  // the listener may remove itself
      fn();
    }
  if (--invoking_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
}

void Button::OnPointerClick(const PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

}  // namespace Engine
