/*
 * Switches a wall's visible part on and off while the cell itself goes on blocking. Awake listens
 * to the level's states; LevelGenerated triggers a first check and opens the theme subscription,
 * whose handler repeats the check on environment changes. Both paths ask
 * HasAnyPlayableBlockAround, which follows neighbour links, so nothing is asked before the board
 * is generated.
 */
#include "game/blocks/ObstacleBlock.h"

#include "engine/core/Templates.h"
#include "game/flow/LevelController.h"
#include "game/flow/TemplateFields.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra::Blocks {

void ObstacleBlock::Register() {
  Engine::Classes::Register("ObstacleBlock", "Block",
                            [](Engine::GameObject& o) { return o.AddComponent<ObstacleBlock>(); })
      .fields.Add(Field("m_TurnOffForCertainTheme", &ObstacleBlock::m_TurnOffForCertainTheme));
}

void ObstacleBlock::Awake() {
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

// The theme state outlives the scene: the subscription must end with the wall.
void ObstacleBlock::OnDestroy() { _themeSub.Reset(); }

void ObstacleBlock::OnLevelStateChanged(LevelState state) {
  if (state != LevelState::LevelGenerated || !m_TurnOffForCertainTheme) return;
  ThemeManager* theme = ThemeManager::Instance();
  if (!theme) return;
  // Only RoofTop1 needs work here; under another style the visible part keeps the state it already
  // has.
  if (theme->CurrentEnvironmentStyle() == EnvironmentStyle::RoofTop1)
    if (Engine::GameObject* visible = m_ObstacleTransform.Get()) visible->SetActive(HasAnyPlayableBlockAround());
  _themeSub = theme->ThemeChanged.Subscribe([this](VisualConfigType t, int v) { OnThemeChanged(t, v); });
}

void ObstacleBlock::OnThemeChanged(VisualConfigType type, int value) {
  if (type != VisualConfigType::Environment) return;
  Engine::GameObject* visible = m_ObstacleTransform.Get();
  if (!visible) return;
  // The true branch brings back a wall that an earlier RoofTop1 check had hidden.
  visible->SetActive(value == static_cast<int>(EnvironmentStyle::RoofTop1) ? HasAnyPlayableBlockAround() : true);
}

bool ObstacleBlock::HasAnyPlayableBlockAround() const {
  Block* up = GetConnectedBlock(Direction::Up);
  Block* down = GetConnectedBlock(Direction::Down);
  // Diagonals are reached through up and down, so a null up also empties both upper corners and
  // leaves at most five cells to test.
  const Block* around[8] = {
      down,
      GetConnectedBlock(Direction::Left),
      GetConnectedBlock(Direction::Right),
      up,
      up ? up->GetConnectedBlock(Direction::Left) : nullptr,
      up ? up->GetConnectedBlock(Direction::Right) : nullptr,
      down ? down->GetConnectedBlock(Direction::Left) : nullptr,
      down ? down->GetConnectedBlock(Direction::Right) : nullptr,
  };
  for (const Block* b : around) {
    if (!b) continue;
    auto* obstacle = dynamic_cast<const ObstacleBlock*>(b);
    // An unmarked wall counts as playable here, so a marked wall next to it stays visible.
    if (!obstacle || !obstacle->TurnOffForCertainTheme()) return true;
  }
  return false;
}

}  // namespace Halvik::Ostra::Blocks
