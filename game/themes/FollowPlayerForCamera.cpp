/*
 * Places its object at the player's y and z each frame while keeping its own x. Start finds the
 * player unless one was already set, and Update passes the frame time to Follow, which replaces
 * the z when limiting is on. The resting state carries over between frames in _gotRecentered.
 */
#include "game/themes/FollowPlayerForCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/characters/PlayerController.h"

namespace Halvik::Ostra::Utilities {

void FollowPlayerForCamera::Start() {
  if (!_playerTrans)
    if (PlayerController* p = PlayerController::Instance()) _playerTrans = p->GetGameObject();
}

void FollowPlayerForCamera::Update() { Follow(Engine::Time::DeltaTime()); }

// A zero span yields the start of the track instead of dividing by zero. With player limits 0 to
// 10 and a track of 2 to 6, z 5 gives 4 and z 20 is clamped to 6.
float FollowPlayerForCamera::MappedZ(float playerZ) const {
  const float span = playerZLimit.y - playerZLimit.x;
  const float t = span == 0.0f ? 0.0f : std::clamp((playerZ - playerZLimit.x) / span, 0.0f, 1.0f);
  return limitedZFollow.x + t * (limitedZFollow.y - limitedZFollow.x);
}

void FollowPlayerForCamera::Follow(float dt) {
  Engine::GameObject* player = _playerTrans.Get();
  if (!player) return;
  const glm::vec3 current = GetTransform().Position();
  const glm::vec3 p = player->GetTransform().Position();
  _newPos = {current.x, p.y, p.z};
  if (_LimitZMovement) {
    const float mapped = MappedZ(p.z);
    if (_zMovementVersion2) {
      _newPos.z = mapped;
    } else {
      // With mapped 10, current 9 and an upper bound of 0.5, d is 1, so z becomes 9.5.
      const float d = mapped - current.z;
      if (d < m_DeadZoneAmount.x) {
        _newPos.z = mapped - m_DeadZoneAmount.x;
        _gotRecentered = false;
      } else if (d > m_DeadZoneAmount.y) {
        _newPos.z = mapped - m_DeadZoneAmount.y;
        _gotRecentered = false;
      } else if (_gotRecentered) {
        _newPos.z = current.z;
      } else {
        const float k = std::clamp(m_DeadZoneCoverSpeed * dt, 0.0f, 1.0f);
        _newPos.z = current.z + (mapped - current.z) * k;
        if (std::fabs(_newPos.z - current.z) < 0.01f) _gotRecentered = true;
      }
    }
  }
  GetTransform().SetPosition(_newPos);
}

}  // namespace Halvik::Ostra::Utilities
