/*
 * Binds each tab to the bar's colours and to one rule, that a tab being shown first hides every
 * tab; Start then opens the first.
 */
#include "framework/ui/Tabs.h"

namespace Halvik::UI::Tabs {

void Tabs::Awake() {
  Engine::Ref<Tabs> self(this);
  int i = 0;
  for (auto& ref : m_Tabs) {
    Tab* tab = ref.Get();
    if (!tab) {
      // An empty slot still uses up its index, so Index() matches the position in m_Tabs.
      ++i;
      continue;
    }
    tab->SetColorForSelection(m_ButtonSelectColor, m_TextSelectColor);
    tab->SetColorForDeselection(m_ButtonDeselectColor, m_TextDeselectColor);
    _shown.push_back(tab->GotShown.Subscribe([self] {
      if (Tabs* t = self.Get()) t->HideAllTabs();
    }));
    tab->Init(this, i++);
  }
}

void Tabs::Start() {
  HideAllTabs();
  if (Tab* first = m_Tabs.empty() ? nullptr : m_Tabs.front().Get()) first->ShowTab();
}

void Tabs::HideAllTabs() {
  for (auto& ref : m_Tabs)
    if (Tab* tab = ref.Get()) tab->HideTab();
}

}  // namespace Halvik::UI::Tabs
