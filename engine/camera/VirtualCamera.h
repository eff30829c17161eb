#pragma once
// A virtual camera: a pose the real camera can take. It sits at its Follow
// target plus an offset (world axes) and turns to its LookAt target; without a
// target it keeps its own transform's position or rotation. The active one
// with the highest Priority is live; ties go to the one enabled (or
// re-prioritised) last.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {

struct CameraPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
 public:
  const char* TypeName() const override { return "VirtualCamera"; }

  int Priority() const { return priority_; }
  void SetPriority(int p);
  Transform* Follow() const;
  void SetFollow(Transform* t);
  Transform* LookAt() const;
  void SetLookAt(Transform* t);

  glm::vec3 followOffset{0.0f, 6.0f, -6.0f};
  glm::vec3 lookAtOffset{0.0f};
  float fieldOfView = 60.0f;
  // Seconds to catch up with the follow target per axis; 0 is rigid.
  glm::vec3 followDamping{0.0f};

  // The pose as of the last update.
  const CameraPose& State() const { return state_; }
  // Computes the pose for this frame; snap skips damping (just went live).
  void UpdateState(float dt, bool snap);
  bool IsLive() const;
  // Order among equal priorities: higher is newer.
  uint64_t ActivationStamp() const { return stamp_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int priority_ = 10;
  Ref<GameObject> follow_, lookAt_;
  CameraPose state_;
  bool hasState_ = false;
  uint64_t stamp_ = 0;
};

}  // namespace Engine
