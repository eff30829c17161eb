#pragma once
// The camera target: the object the virtual cameras follow. It tracks the
// player along the board's length (z) and never across it. With z limiting
// the player's z range maps onto a shorter camera track, either directly or
// through a dead zone: outside the zone the target is dragged so that the
// difference sits on the zone's edge; inside it eases back to the mapped z and
// rests once its step falls below 0.01, until the zone is left again.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Ostra::Utilities {

class FollowPlayerForCamera : public Engine::Component {
 public:
  const char* TypeName() const override { return "FollowPlayerForCamera"; }

  float m_DeadZoneCoverSpeed = 2.0f;                 // re-centring rate per second
  glm::vec2 m_DeadZoneAmount{-0.5f, 0.5f};           // bounds of (mapped z - current z)

  void EnableZLimitMovement(bool value, bool version2) {
    _LimitZMovement = value;
    _zMovementVersion2 = version2;
  }
  void SetZLimit(float followMin, float followMax, float playerPosMin, float playerPosMax) {
    limitedZFollow = {followMin, followMax};
    playerZLimit = {playerPosMin, playerPosMax};
  }
  // The object tracked; the player's by default, taken on the first frame.
  void SetPlayerTransform(Engine::GameObject* player) { _playerTrans = player; }

  bool LimitZMovement() const { return _LimitZMovement; }
  bool ZMovementVersion2() const { return _zMovementVersion2; }
  bool GotRecentered() const { return _gotRecentered; }
  glm::vec2 LimitedZFollow() const { return limitedZFollow; }
  glm::vec2 PlayerZLimit() const { return playerZLimit; }
  // Where the player's z lands on the camera track.
  float MappedZ(float playerZ) const;

  void Start() override;
  void Update() override;
  // One frame's step with dt seconds.
  void Follow(float dt);

 private:
  Engine::Ref<Engine::GameObject> _playerTrans;
  glm::vec3 _newPos{0.0f};
  bool _LimitZMovement = false;
  bool _zMovementVersion2 = false;
  glm::vec2 limitedZFollow{0.0f};
  glm::vec2 playerZLimit{0.0f};
  bool _gotRecentered = false;
};

}  // namespace Halvik::Ostra::Utilities
