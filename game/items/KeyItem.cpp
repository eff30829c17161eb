/*
 * Runs the key's pick-up: the equipment receives the item first, then three tweens on one
 * transform carry the key to the door, shrink it and lift it. The end of the flight opens the
 * door; the end of the shrink deactivates the key.
 */
#include "game/items/KeyItem.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "game/blocks/BlockActions.h"
#include "game/blocks/HazardFields.h"
#include "game/blocks/LockedDoorBlock.h"
#include "game/items/PlayerEquipment.h"

namespace Halvik::Ostra::Items {

void KeyItem::Register() {
  Engine::Classes::Register("KeyItem", "ItemBase", [](Engine::GameObject& o) { return o.AddComponent<KeyItem>(); })
      .fields.Add(Field("m_CollectionSpeed", &KeyItem::m_CollectionSpeed))
      .Add(Field("m_CollectionAnimHeight", &KeyItem::m_CollectionAnimHeight))
      .Add(Blocks::CurveField("m_CollectionAnimCurve", &KeyItem::m_CollectionAnimCurve));
}

Blocks::LockedDoorBlock* KeyItem::FindLockedDoor() {
  Engine::Scene* scene = Engine::SceneManager::ActiveScene();
  if (!scene) return nullptr;
  // The first door in scene order, found without collecting them all.
  for (size_t i = 0; i < scene->RootCount(); ++i)
    if (auto* door = scene->Root(i)->GetComponentInChildren<Blocks::LockedDoorBlock>()) return door;
  return nullptr;
}

void KeyItem::GotEquipped() {
  // The base version is not called, since it would deactivate the key before the flight.
  if (PlayerEquipment* equipment = PlayerEquipment::Instance()) equipment->ItemReceived(this);
  Blocks::BlockActions::PlaySound(m_CollectSFX);
  Blocks::LockedDoorBlock* door = FindLockedDoor();
  if (!door) return;  // the loader refuses such a board; the key then stays where it is
  Engine::Transform& key = GetTransform();
  Engine::Ref<Blocks::LockedDoorBlock> target(door);
  Engine::Tweens::Move(key, door->GetTransform().Position(), m_CollectionSpeed).OnComplete([target] {
    if (target) target->Open();
  });
  // With the default 0.6 s flight the shrink waits 0.5 s and ends at 0.65 s, so the key is
  // deactivated only after the move is due to arrive.
  Engine::Tweens::Scale(key, 0.0f, SHRINK_DURATION)
      .SetDelay(m_CollectionSpeed - SHRINK_LEAD)
      .OnComplete([this] { GetGameObject()->SetActive(false); });
  Engine::Tweens::LocalMoveY(key, key.LocalPosition().y + m_CollectionAnimHeight, m_CollectionSpeed)
      .SetEase(m_CollectionAnimCurve);
}

}  // namespace Halvik::Ostra::Items
