/*
 * Rates the level at the moment it is won, stores the result and pops the stars in. The stars
 * start at zero scale in Awake and stay invisible until then. The solver runs inside the state
 * handler, so the par is worked out only for levels that are won.
 */
#include "game/ui/LevelStarsUI.h"

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/ui/LevelStars.h"

namespace Halvik::Ostra::UI {

void LevelStarsUI::Awake() {
  for (auto& ref : m_Stars)
    if (Engine::Image* star = ref.Get()) star->GetTransform().SetLocalScale(glm::vec3(0.0f));
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

void LevelStarsUI::OnLevelStateChanged(LevelState state) {
  if (state != LevelState::Completed) return;
  LevelController* level = LevelController::Instance();
  const PlayerController* player = PlayerController::Instance();
  if (!level || !level->m_CurrentLevelData) return;
  const int swipes = player ? player->SwipesTaken() : 0;
  // The par may be -1 when the solver gives up. Rate then awards three stars, and the text below
  // leaves the par out.
  const int par = LevelStars::Par(*level->m_CurrentLevelData);
  _stars = LevelStars::Rate(swipes, par);
  if (!LevelController::IsPlayingTestLevel()) LevelStars::Record(LevelController::CurrentLevelIndex(), _stars);

  if (Engine::Text* t = m_SwipesText.Get())
    t->SetText(std::to_string(swipes) + (swipes == 1 ? " swipe" : " swipes") +
               (par > 0 ? ", par " + std::to_string(par) : std::string()));
  for (size_t i = 0; i < m_Stars.size(); ++i) {
    Engine::Image* star = m_Stars[i].Get();
    if (!star) continue;
    // All the stars pop in, and only the colour tells earned from missed: a rating of 2 lights
    // indices 0 and 1.
    star->SetColor(static_cast<int>(i) < _stars ? m_EarnedColor : m_MissedColor);
    // With the defaults the stars start at 0.5, 0.68 and 0.86 s. Each pop lasts 0.3 s, so they
    // overlap a little.
    Engine::Tweens::Scale(star->GetTransform(), glm::vec3(1.0f), m_StarPopDuration)
        .SetDelay(m_FirstStarDelay + m_StarInterval * static_cast<float>(i))
        .SetEase(Engine::Ease::OutBack)
        .SetUnscaledTime();
  }
}

}  // namespace Halvik::Ostra::UI
