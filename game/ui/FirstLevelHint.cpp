/*
 * Plans the level once at start, then animates a fingertip along the plan's first move in every
 * frame. Start keeps only the two cells of that move, and Update looks up their blocks and
 * projects them to the screen again each time. The _active flag gates all of this: once Stop
 * clears it, Update returns at once and the root stays hidden.
 */
#include "game/ui/FirstLevelHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/blocks/Block.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/solver/Solver.h"

namespace Halvik::Ostra::UI {

void FirstLevelHint::Start() {
  const LevelController* level = LevelController::Instance();
  _active = level && level->m_CurrentLevelData && !LevelController::IsPlayingTestLevel() &&
            LevelController::CurrentLevelIndex() == 0;
  if (_active) {
    try {
      // The solver throws when it cannot handle the level and may also return an empty plan.
      // Either way there is no first move to show, and the hint goes off through the Stop below.
      const Tools::Solution plan = Tools::Solve(Tools::SolverBoard::FromLevel(*level->m_CurrentLevelData));
      _active = !plan.plan.empty();
      if (_active) {
        _from = {plan.plan.front().fromColumn, plan.plan.front().fromRow};
        _to = {plan.plan.front().toColumn, plan.plan.front().toRow};
      }
    } catch (const std::runtime_error&) {
      _active = false;
    }
  }
  if (!_active) Stop();
}

bool FirstLevelHint::IsShowing() const {
  const Engine::GameObject* root = m_Root.Get();
  return _active && root && root->ActiveSelf();
}

void FirstLevelHint::Stop() {
  _active = false;
  if (Engine::GameObject* root = m_Root.Get()) root->SetActive(false);
}

void FirstLevelHint::Update() {
  if (!_active) return;
  const LevelController* level = LevelController::Instance();
  const PlayerController* player = PlayerController::Instance();
  if (!level || !player || player->SwipesTaken() > 0 || level->CurrentState() == LevelState::Completed ||
      level->CurrentState() == LevelState::Failed)
    return Stop();
  // Out of the way while a menu holds the level (game time stands still).
  if (Engine::GameObject* root = m_Root.Get()) root->SetActive(Engine::Time::TimeScale() > 0.0f);
  const Engine::Camera* camera = Engine::Camera::Main();
  const Blocks::Block* from = level->GetBlockAt(_from.x, _from.y);
  const Blocks::Block* to = level->GetBlockAt(_to.x, _to.y);
  Engine::RectTransform* finger = m_Finger.Get();
  const Engine::Canvas* canvas = m_Canvas.Get();
  // Something missing here skips the placement for this frame only. The hint stays active and
  // tries again on the next one.
  if (!camera || !from || !to || !finger || !canvas) return;

  // The move's direction as the camera shows it, in canvas units.
  const float scale = std::max(canvas->ScaleFactor(), 1e-3f);
  const glm::vec2 start = glm::vec2(camera->WorldToScreenPoint(from->GetTransform().Position())) / scale;
  const glm::vec2 end = glm::vec2(camera->WorldToScreenPoint(to->GetTransform().Position())) / scale;
  // When both blocks project to nearly the same point, normalizing would divide by almost zero, so
  // the stroke goes straight up instead.
  const glm::vec2 along = glm::length(end - start) > 1e-3f ? glm::normalize(end - start) : glm::vec2(0, 1);

  // The phase within one stroke, from 0 up to 1. With a period of 1.4 s the finger travels for the
  // first 0.98 s and rests for the remaining 0.42 s.
  const float u = std::fmod(Engine::Time::UnscaledTime(), m_Period) / m_Period;
  const float travel = std::clamp(u / 0.7f, 0.0f, 1.0f);  // strokes, then rests before the next
  // Eases out, fast at first and slow at the end. Halfway through the travel this gives 0.75,
  // which is 240 of the 320 units.
  const float eased = 1.0f - (1.0f - travel) * (1.0f - travel);
  finger->SetAnchoredPosition(start + along * (eased * m_StrokeLength));
  // Fades in until u is 0.1, stays opaque until 0.7, where the travel ends, and is gone from 0.85
  // on. The jump back to the start at u = 0 is therefore made unseen.
  if (Engine::CanvasGroup* g = m_FingerGroup.Get())
    g->alpha = std::clamp(std::min(u / 0.1f, (0.85f - u) / 0.15f), 0.0f, 1.0f);
}

}  // namespace Halvik::Ostra::UI
