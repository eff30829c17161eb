#pragma once
// "Progress cannot be saved": a notice at the bottom of the level screen,
// shown once in a run, for a few seconds, when the store cannot write its
// file (a read-only or full disk, a file it could not read). The game goes on
// meanwhile and the store keeps trying; the notice is not shown again, and
// one whose time is not up when the scene reloads carries on in the next.
#include "framework/ui/UIPanel.h"

namespace Halvik::Ostra::UI {

class SaveNoticeUI : public Halvik::UI::UIPanel {
 public:
  const char* TypeName() const override { return "SaveNoticeUI"; }
  float m_ShowDuration = 4.0f;  // real seconds on screen

  void Start() override;
  void Update() override;

 private:
  bool _shown = false;
};

}  // namespace Halvik::Ostra::UI
