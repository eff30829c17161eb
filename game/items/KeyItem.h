#pragma once
// The key: once picked up it is held at once, and it flies in an arc to the
// board's locked door, opening it on arrival. The flight moves the key in a
// straight line to the door in m_CollectionSpeed seconds; the arc, applied
// after the flight each frame, sets only the local height, from its value at
// pick-up to that value + m_CollectionAnimHeight eased by the curve (a curve
// that rises and comes back to 0 makes a hop). The key shrinks away from
// 0.1 s before arrival to 0.05 s after it.
#include "engine/tween/AnimationCurve.h"
#include "game/items/ItemBase.h"

namespace Halvik::Ostra::Blocks {
class LockedDoorBlock;
}

namespace Halvik::Ostra::Items {

class KeyItem : public ItemBase {
 public:
  static constexpr float SHRINK_DURATION = 0.15f;
  static constexpr float SHRINK_LEAD = 0.1f;  // the shrink starts this long before arrival

  const char* TypeName() const override { return "KeyItem"; }
  static void Register();

  void GotEquipped() override;

  float m_CollectionSpeed = 0.6f;
  float m_CollectionAnimHeight = 1.0f;
  Engine::AnimationCurve m_CollectionAnimCurve{{0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, 0.0f}};

  // The first active locked door of the active scene, or none.
  static Blocks::LockedDoorBlock* FindLockedDoor();
};

}  // namespace Halvik::Ostra::Items
