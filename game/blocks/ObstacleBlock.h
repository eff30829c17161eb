#pragma once
// The wall: a cell the player never enters. Walls with the hide mark may be
// hidden where nothing playable lies around them; they still block.
//
// Visibility: at creation a wall listens to the level's states; once the board
// is generated, a marked wall shows or hides by the current environment and
// follows every later environment change (hidden in RoofTop1 when none of the
// eight cells around it is playable, shown anywhere else).
#include "engine/core/Event.h"
#include "game/blocks/Block.h"
#include "game/flow/LevelState.h"

namespace Halvik::Ostra {
enum class VisualConfigType : int;
}

namespace Halvik::Ostra::Blocks {

class ObstacleBlock : public Block {
 public:
  const char* TypeName() const override { return "ObstacleBlock"; }
  static void Register();

  bool CanPassThrough(Direction) override { return false; }
  bool TurnOffForCertainTheme() const { return m_TurnOffForCertainTheme; }
  // True when one of the eight cells around this one is on the board and is
  // not a marked obstacle.
  bool HasAnyPlayableBlockAround() const;

  void Awake() override;
  void OnDestroy() override;

  Engine::Ref<Engine::GameObject> m_ObstacleTransform;  // the visible part, set by the template's look

 protected:
  bool m_TurnOffForCertainTheme = false;

 private:
  void OnLevelStateChanged(LevelState state);
  void OnThemeChanged(VisualConfigType type, int value);

  Engine::Subscription _levelStateSub;
  Engine::Subscription _themeSub;
};

}  // namespace Halvik::Ostra::Blocks
