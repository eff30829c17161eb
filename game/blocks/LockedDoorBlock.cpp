/*
 * Bars the cell until the player holds a key, then opens the door as the player is about to cross.
 * CanPassThrough only answers the question and changes nothing; PlayerWillPassThrough does the
 * opening through Open. Both rely on _isOpen, and once it is set the key no longer matters.
 */
#include "game/blocks/LockedDoorBlock.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "engine/tween/Tween.h"
#include "game/blocks/BlockActions.h"
#include "game/flow/TemplateFields.h"
#include "game/flow/Utility.h"
#include "game/items/KeyItem.h"
#include "game/items/PlayerEquipment.h"

namespace Halvik::Ostra::Blocks {

void LockedDoorBlock::Register() {
  Engine::Classes::Register("LockedDoorBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<LockedDoorBlock>(); })
      .fields.Add(Field("m_DoorOpenHeight", &LockedDoorBlock::m_DoorOpenHeight))
      .Add(Field("m_DoorOpenDuration", &LockedDoorBlock::m_DoorOpenDuration))
      .Add(Field("m_DoorBaseOpenHeight", &LockedDoorBlock::m_DoorBaseOpenHeight))
      .Add(Field("m_DoorOpenSFX", &LockedDoorBlock::m_DoorOpenSFX));
}

void LockedDoorBlock::Init(int c, int r, Direction facingDirection) {
  Block::Init(c, r, facingDirection);
  if (Engine::GameObject* parent = m_DoorParent.Get())
    parent->GetTransform().SetEulerAngles(Utilities::Utility::GetRotationBasedOnDirection(facingDirection));
}

// Without a PlayerEquipment instance the player counts as having no key, so a closed door stays
// closed.
bool LockedDoorBlock::PlayerHoldsKey() {
  PlayerEquipment* equipment = PlayerEquipment::Instance();
  return equipment && equipment->HasItem<Items::KeyItem>();
}

bool LockedDoorBlock::CanPassThrough(Direction) { return _isOpen || PlayerHoldsKey(); }

void LockedDoorBlock::PlayerWillPassThrough(int blocksDistance, Direction movingDirection, bool willStop) {
  if (Engine::Trace::On())
    Engine::Trace::Begin("block_will_pass")
        .Int("c", Position().x)
        .Int("r", Position().y)
        .Int("i", blocksDistance)
        .Str("dir", DirectionName(movingDirection))
        .Bool("stop", willStop)
        .Str("block", TypeName());
  // The key is checked again here because this call, not CanPassThrough, changes the door. Opening
  // does not take the key from the equipment.
  if (!_isOpen && PlayerHoldsKey()) Open();
}

void LockedDoorBlock::Open() {
  if (_isOpen) return;
  // Set before the tweens start, so the cell is passable at once while the door is still moving.
  _isOpen = true;
  if (Engine::Trace::On()) Engine::Trace::Begin("door_opened").Int("c", Position().x).Int("r", Position().y);
  // Door and base move to their own heights over the same duration, and either may be absent.
  // InBack first pulls each part slightly the opposite way.
  if (Engine::GameObject* door = m_DoorTrans.Get())
    Engine::Tweens::LocalMoveY(door->GetTransform(), m_DoorOpenHeight, m_DoorOpenDuration).SetEase(Engine::Ease::InBack);
  if (Engine::GameObject* base = m_DoorBase.Get())
    Engine::Tweens::LocalMoveY(base->GetTransform(), m_DoorBaseOpenHeight, m_DoorOpenDuration).SetEase(Engine::Ease::InBack);
  BlockActions::PlaySound(m_DoorOpenSFX);
}

}  // namespace Halvik::Ostra::Blocks
