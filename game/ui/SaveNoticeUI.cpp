#include "game/ui/SaveNoticeUI.h"

#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"

namespace Halvik::Ostra::UI {

namespace {
// The notice is told once per run, across scene reloads.
bool told_ = false;
double until_ = 0.0;  // real time the notice leaves the screen
Engine::StaticReset reset_([] {
  told_ = false;
  until_ = 0.0;
});
}  // namespace

void SaveNoticeUI::Start() {
  if (told_ && Engine::Time::RealtimeSinceStartup() < until_) {
    _shown = true;
    Show();
  }
}

void SaveNoticeUI::Update() {
  const double now = Engine::Time::RealtimeSinceStartup();
  if (!told_ && Engine::Prefs::Unsaved()) {
    told_ = true;
    until_ = now + m_ShowDuration;
    _shown = true;
    Show();
  } else if (_shown && now >= until_) {
    _shown = false;
    Hide();
  }
}

}  // namespace Halvik::Ostra::UI
