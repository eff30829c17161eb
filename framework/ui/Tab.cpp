/*
 * Ties a tab's body to its toggle button, whose selection is the tab's only open state. ShowTab
 * and HideTab touch just the toggle; the body is switched in Show and Hide, which the callbacks
 * registered in Awake call.
 */
#include "framework/ui/Tab.h"

#include "framework/ui/Tabs.h"

namespace Halvik::UI::Tabs {

void Tab::Awake() {
  ToggleButton* toggle = m_ToggleButton.Get();
  // Without a toggle nothing is wired, and IsOpen reports false.
  if (!toggle) return;
  toggle->m_DisableClickToDeselect = true;
  Engine::Ref<Tab> self(this);
  toggle->SetEvents(
      [self](ToggleButton* t) {
        if (Tab* tab = self.Get()) tab->Show(t);
      },
      [self](ToggleButton* t) {
        if (Tab* tab = self.Get()) tab->Hide(t);
      });
  _toggleClick = toggle->OnClick.Subscribe([self] {
    if (Tab* tab = self.Get()) tab->OnClick_.Invoke();
  });
}

bool Tab::IsOpen() const {
  const ToggleButton* t = m_ToggleButton.Get();
  return t && t->IsSelected();
}

void Tab::Init(Tabs* tabs, int index) {
  Tabs_ = tabs;
  Index_ = index;
}

void Tab::ShowTab() {
  if (ToggleButton* t = m_ToggleButton.Get()) t->SetAsSelected(true, true);
}

void Tab::HideTab() {
  if (ToggleButton* t = m_ToggleButton.Get()) t->SetAsSelected(false, true);
}

void Tab::SetColorForSelection(const glm::vec4& buttonColor, const glm::vec4& textColor) {
  if (ToggleButton* t = m_ToggleButton.Get()) t->SetColorForSelection(buttonColor, textColor);
}

void Tab::SetColorForDeselection(const glm::vec4& buttonColor, const glm::vec4& textColor) {
  if (ToggleButton* t = m_ToggleButton.Get()) t->SetColorForDeselection(buttonColor, textColor);
}

void Tab::Show(ToggleButton*) {
  // The owner learns the new index before GotShown_ is raised, and the body is switched on last,
  // so listeners run before this call activates it.
  if (Tabs* tabs = Tabs_.Get()) tabs->SetCurrentIndex(Index_);
  GotShown_.Invoke();
  if (Engine::GameObject* body = m_Body.Get()) body->SetActive(true);
}

void Tab::Hide(ToggleButton*) {
  if (Engine::GameObject* body = m_Body.Get()) body->SetActive(false);
}

}  // namespace Halvik::UI::Tabs
