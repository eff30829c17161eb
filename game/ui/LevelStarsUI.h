#pragma once
// The stars of a won level on the winning screen: rated from the swipes the
// player took against the level's par, stored as the level's best (a level
// of the pack; a test level is rated but not stored), and popped in one by
// one, earned ones lit.
#include <array>

#include <glm/vec4.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/LevelState.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Halvik::Ostra::UI {

class LevelStarsUI : public Engine::Component {
 public:
  const char* TypeName() const override { return "LevelStarsUI"; }

  std::array<Engine::Ref<Engine::Image>, 3> m_Stars;
  Engine::Ref<Engine::Text> m_SwipesText;  // "N swipes, par P"
  glm::vec4 m_EarnedColor{1.0f, 0.8f, 0.2f, 1.0f};
  glm::vec4 m_MissedColor{1.0f, 1.0f, 1.0f, 0.25f};
  float m_FirstStarDelay = 0.5f;  // after the screen shows, unscaled seconds
  float m_StarInterval = 0.18f;
  float m_StarPopDuration = 0.3f;

  int Stars() const { return _stars; }

  void Awake() override;

 private:
  void OnLevelStateChanged(LevelState state);
  int _stars = 0;
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::UI
