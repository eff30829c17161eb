#pragma once
// The level select: the pack's worlds (12 levels each, in pack order) on the
// carousel, one page per world. Levels past the furthest one reached are
// locked; every other shows its best stars and plays when picked. It opens
// on the world of the furthest level.
#include <array>
#include <functional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Handle.h"
#include "game/ui/MenuPanelUI.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Halvik::UI::Slider {
class Slides;
}

namespace Halvik::Ostra::UI {

class LevelSelectUI : public MenuPanelUI {
 public:
  static constexpr int LEVELS_PER_WORLD = 12;
  static int WorldOf(int levelIndex) { return levelIndex / LEVELS_PER_WORLD; }

  struct LevelButton {
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Image> plate;
    Engine::Ref<Engine::Text> number;
    Engine::Ref<Engine::GameObject> lock;
    std::array<Engine::Ref<Engine::Image>, 3> stars;
  };

  const char* TypeName() const override { return "LevelSelectUI"; }

  Engine::Ref<Halvik::UI::Slider::Slides> m_Slides;
  std::vector<LevelButton> m_LevelButtons;  // one per level, in pack order
  // Makes the pages and fills m_LevelButtons, the first time the select
  // opens: a level scene that never opens it does not pay for a button per
  // level of the pack at every load.
  std::function<void(LevelSelectUI&)> m_BuildPages;
  glm::vec4 m_OpenColor{1.0f};
  glm::vec4 m_FurthestColor{1.0f};
  glm::vec4 m_LockedColor{0.5f, 0.5f, 0.5f, 1.0f};
  glm::vec4 m_StarColor{1.0f, 0.8f, 0.2f, 1.0f};
  glm::vec4 m_NoStarColor{1.0f, 1.0f, 1.0f, 0.25f};

  // Plays an unlocked level; a locked one is refused. True when it plays.
  bool Pick(int levelIndex);
  bool IsLocked(int levelIndex) const;


 protected:
  void BeforeShow() override;
  void Refresh() override;
  void TraceOpened() const override;

 private:
  bool _pagesBuilt = false;
};

}  // namespace Halvik::Ostra::UI
