#pragma once
// A cell that refuses the player until the player holds a key. It opens when
// the key arrives, or at the start of a move through it by a player holding a
// key; once open it stays open.
#include <string>

#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class LockedDoorBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "LockedDoorBlock"; }
  static void Register();

  bool CanHaveGem() const override { return false; }
  void Init(int c, int r, Direction facingDirection) override;
  bool CanPassThrough(Direction movingDirection) override;
  // Opens the door for a player holding a key; raises no event.
  void PlayerWillPassThrough(int blocksDistance, Direction movingDirection, bool willStop) override;

  bool IsOpen() const { return _isOpen; }
  void Open();

  Engine::Ref<Engine::GameObject> m_DoorParent;  // set by the look
  Engine::Ref<Engine::GameObject> m_DoorBase;
  Engine::Ref<Engine::GameObject> m_DoorTrans;
  float m_DoorOpenHeight = -1.5f;
  float m_DoorOpenDuration = 0.15f;
  float m_DoorBaseOpenHeight = -1.5f;
  std::string m_DoorOpenSFX;

 protected:
  void SetIsOpen(bool open) { _isOpen = open; }

 private:
  static bool PlayerHoldsKey();
  bool _isOpen = false;
};

}  // namespace Halvik::Ostra::Blocks
