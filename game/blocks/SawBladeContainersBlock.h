#pragma once
// The track cell that holds the blade: on its first frame it spins the blade
// without end and sends it off along its facing. The blade then shuttles
// between the two ends of its straight run of aligned track cells, pausing at
// each end, for as long as the scene lives.
#include <glm/vec3.hpp>

#include "game/blocks/SawBladePathBlock.h"

namespace Halvik::Ostra::Blocks {

class SawBladeContainersBlock : public SawBladePathBlock {
 public:
  static constexpr float ROTATE_DURATION = 1.0f;  // seconds per spin period
  static constexpr float MOVE_DURATION = 0.5f;    // seconds from one cell to the next
  static constexpr float REVERSE_DELAY = 0.35f;   // pause before turning back at an end

  const char* TypeName() const override { return "SawBladeContainersBlock"; }
  static void Register();

  void Init(int c, int r, Direction facingDirection) override;

  Engine::Ref<Engine::GameObject> m_SawBladeHolder;  // travels along the track; set by the look
  Engine::Ref<Engine::GameObject> m_SawBlade;        // spun inside the holder; carries the SawBlade
  glm::vec3 m_BladeRotation{360.0f, 0.0f, 0.0f};

 protected:
  void FirstFrameSetUp() override;
};

}  // namespace Halvik::Ostra::Blocks
