/*
 * Fills the level select and starts the level that is picked. On the first opening BeforeShow
 * builds the pages and wires the buttons; on every opening Refresh colours them from the furthest
 * level reached and the stored stars, then turns to the right page. A button's position in
 * m_LevelButtons is its level index, which ties the clicks, the locks and the stars together.
 */
#include "game/ui/LevelSelectUI.h"

#include "engine/core/Object.h"
#include "engine/core/Trace.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/ui/Slides.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/LevelController.h"
#include "game/ui/LevelStars.h"

namespace Halvik::Ostra::UI {

void LevelSelectUI::BeforeShow() {
  // The pages are built once. A second pass would add another listener to each button, and one
  // click would then pick twice.
  if (_pagesBuilt) return;
  _pagesBuilt = true;
  // The builder fills m_LevelButtons, so it has to run before the loop that attaches the
  // listeners.
  if (m_BuildPages) m_BuildPages(*this);
  Engine::Ref<LevelSelectUI> self(this);
  for (size_t i = 0; i < m_LevelButtons.size(); ++i)
    if (Engine::Button* b = m_LevelButtons[i].button.Get())
      b->onClick.AddListener([self, i] {
        if (LevelSelectUI* s = self.Get()) s->Pick(static_cast<int>(i));
      });
}

bool LevelSelectUI::IsLocked(int levelIndex) const {
  const LevelController* level = LevelController::Instance();
  // The furthest level itself is open. Without a controller there is no progress to compare with,
  // and all levels count as locked.
  return !level || levelIndex > level->FurthestLevelIndex();
}

void LevelSelectUI::Refresh() {
  const LevelController* level = LevelController::Instance();
  const int furthest = level ? level->FurthestLevelIndex() : 0;
  for (size_t i = 0; i < m_LevelButtons.size(); ++i) {
    const LevelButton& lb = m_LevelButtons[i];
    const int index = static_cast<int>(i);
    const bool locked = index > furthest;
    // Locked levels don't read the store, and their stars are hidden below anyway.
    const int best = locked ? 0 : LevelStars::Best(index);
    if (Engine::Image* p = lb.plate.Get()) p->SetColor(locked ? m_LockedColor : index == furthest ? m_FurthestColor : m_OpenColor);
    if (Engine::Text* t = lb.number.Get()) t->GetGameObject()->SetActive(!locked);
    if (Engine::GameObject* l = lb.lock.Get()) l->SetActive(locked);
    for (int s = 0; s < LevelStars::MAX_STARS; ++s)
      if (Engine::Image* star = lb.stars[static_cast<size_t>(s)].Get()) {
        star->GetGameObject()->SetActive(!locked);
        star->SetColor(s < best ? m_StarColor : m_NoStarColor);
      }
  }
  // The world being played, or the furthest one reached, comes up first.
  const int playing = LevelController::IsPlayingTestLevel() ? furthest : LevelController::CurrentLevelIndex();
  if (Halvik::UI::Slider::Slides* slides = m_Slides.Get()) {
    const int pages = static_cast<int>(slides->AllSlides().size());
    // The clamp keeps the page valid when the carousel has fewer pages than the level's world
    // calls for. An empty carousel is skipped, because its upper bound would be -1.
    if (pages > 0) slides->GoTo(std::clamp(WorldOf(playing), 0, pages - 1), false);
  }
}

void LevelSelectUI::TraceOpened() const {
  if (!Engine::Trace::On()) return;
  const Halvik::UI::Slider::Slides* slides = m_Slides.Get();
  const LevelController* level = LevelController::Instance();
  Engine::Trace::Begin("select_opened")
      .Int("world", slides ? slides->CurrentIndex() + 1 : 0)
      .Int("furthest", level ? level->FurthestLevelIndex() : 0);
}

bool LevelSelectUI::Pick(int levelIndex) {
  const bool locked = IsLocked(levelIndex);
  // Traced before the checks, so refused picks show up too, with their lock state.
  if (Engine::Trace::On())
    Engine::Trace::Begin("select_level").Int("index", levelIndex).Int("number", levelIndex + 1).Bool("locked", locked);
  // A click that comes in after the panel has closed is refused as well.
  if (locked || !IsOpen()) return false;
  Halvik::Utilities::AudioController::ButtonClick();
  Close();  // game time runs again first: the wipe runs on it
  LevelController* level = LevelController::Instance();
  return level && level->PlayLevel(levelIndex);
}

}  // namespace Halvik::Ostra::UI
