/*
 * Moves its object a fraction of the remaining way to the followed object on each step. Update and
 * LateUpdate both lead to UpdateTransform, and m_UpdateTime lets just one of them through, so a
 * frame never steps twice.
 */
#include "game/themes/FollowTrans.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Halvik::Ostra::Utilities {

void FollowTrans::SetFollowObject(Engine::GameObject* followObject, const glm::vec3& offset) {
  m_ObjectToFollow = followObject;
  m_Offset = offset;
  SetEnabled(true);
}

void FollowTrans::KeepCurrentOffset() {
  if (Engine::GameObject* o = m_ObjectToFollow.Get()) m_Offset = GetTransform().Position() - o->GetTransform().Position();
}

void FollowTrans::UpdateTransform(float dt) {
  Engine::GameObject* o = m_ObjectToFollow.Get();
  if (!o) return;
  const glm::vec3 current = GetTransform().Position();
  _temp = o->GetTransform().Position() + m_Offset;
  // Aiming at the present height makes the y difference zero.
  if (!m_KeepYOffset) _temp.y = current.y;
  // At speed 5 a 0.02 s frame covers a tenth of the gap; from 0.2 s on, the cap lands exactly on
  // the goal instead of overshooting.
  const float k = std::clamp(dt * m_Speed, 0.0f, 1.0f);
  GetTransform().SetPosition(current + (_temp - current) * k);
}

void FollowTrans::Update() {
  if (m_UpdateTime == UpdateTime::EveryFrame) UpdateTransform(Engine::Time::DeltaTime());
}

void FollowTrans::LateUpdate() {
  if (m_UpdateTime == UpdateTime::AfterUpdates) UpdateTransform(Engine::Time::DeltaTime());
}

}  // namespace Halvik::Ostra::Utilities
