/*
 * Registers the plain item under its class name with its sound as a loadable field, and carries
 * out its pick-up.
 */
#include "game/items/ItemBase.h"

#include "engine/core/Templates.h"
#include "framework/vibration/HapticVibration.h"
#include "game/flow/TemplateFields.h"
#include "game/items/PlayerEquipment.h"

namespace Halvik::Ostra::Items {

void ItemBase::Register() {
  Engine::Classes::Register("ItemBase", "", [](Engine::GameObject& o) { return o.AddComponent<ItemBase>(); })
      .fields.Add(Field("m_CollectSFX", &ItemBase::m_CollectSFX));
}

void ItemBase::GotEquipped() {
  // Deactivated rather than destroyed, because the equipment goes on referring to the item.
  GetGameObject()->SetActive(false);
  if (PlayerEquipment* equipment = PlayerEquipment::Instance()) equipment->ItemReceived(this);
  Halvik::Vibration::HapticVibration::TriggerSelection();
}

}  // namespace Halvik::Ostra::Items
