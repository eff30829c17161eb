#pragma once
// Buttons and their colour set. A Selectable tints its target graphic by its
// state (normal, highlighted, pressed, selected, disabled) x colorMultiplier,
// fading over fadeDuration seconds of real time. Pointer down, up and click
// reach every component on the button's object (Component::OnPointerDown and
// friends), so helpers like a press-pop sit beside the Button.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace Engine {

class Graphic;

struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component {
 public:
  const char* TypeName() const override { return "Selectable"; }

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // Interactable and every canvas group above allows it.
  bool IsInteractable() const;
  ColorBlock colors;
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g);

  SelectionState CurrentSelectionState() const;
  // The tint this state asks for.
  glm::vec4 StateColor(SelectionState s) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  friend class EventSystem;
  void ApplyTint(bool instant);
  bool interactable_ = true;
  Ref<Component> target_;
  bool pressed_ = false;
  bool inside_ = false;
  glm::vec4 fadeFrom_{1.0f}, fadeTo_{1.0f};
  float fadeTime_ = 0.0f;
  bool hasTint_ = false;
  mutable GroupChain groups_;
};

// Click listeners; adding or removing during a click is safe.
class ButtonClickedEvent {
 public:
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  void RemoveAllListeners();
  size_t ListenerCount() const;
  void Invoke();

 private:
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 0;
  int invoking_ = 0;
};

class Button : public Selectable {
 public:
  const char* TypeName() const override { return "Button"; }
  ButtonClickedEvent onClick;
  void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace Engine
