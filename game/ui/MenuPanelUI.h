#pragma once
// A menu over the level (the level select, the settings): opened by a button
// of the level's HUD, closed by its own. While it is open the level waits:
// game time stands still and swipes do not reach the player. It closes by
// itself when the level ends.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/UIPanel.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Button;
class GameObject;
}  // namespace Engine

namespace Halvik::Ostra::UI {

class MenuPanelUI : public Halvik::UI::UIPanel {
 public:
  const char* TypeName() const override { return "MenuPanelUI"; }

  Engine::Ref<Engine::Button> m_OpenButton;
  Engine::Ref<Engine::Button> m_CloseButton;
  // Switched off while the menu is open, so its swipes go nowhere.
  Engine::Ref<Engine::GameObject> m_Input;

  void Open();
  void Close();
  bool IsOpen() const { return _open; }

  void Awake() override;
  void Start() override;

 protected:
  // Before the menu shows, while its content is still hidden.
  virtual void BeforeShow() {}
  // Once it shows: bring its content up to date.
  virtual void Refresh() {}
  // The trace line for the opening, if any.
  virtual void TraceOpened() const {}

 private:
  bool _open = false;
  float _timeScaleBefore = 1.0f;
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
