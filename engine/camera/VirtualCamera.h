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

  // Framing. With a framed box set, the camera keeps every corner of that
  // world box inside `frameRect` (viewport fractions xMin, yMin, xMax, yMax,
  // origin bottom left) by backing away from its Follow target along
  // followOffset, never coming nearer than the offset itself; and it always
  // turns so that its LookAt point lands at the middle of `frameRect` (the
  // screen's middle by default).
  glm::vec4 frameRect{0.0f, 0.0f, 1.0f, 1.0f};
  void SetFramedBox(const glm::vec3& min, const glm::vec3& max);
  void ClearFramedBox() { framed_ = false; }
  bool HasFramedBox() const { return framed_; }
  // How far followOffset was stretched in the last update (1: not at all).
  float FramingScale() const { return framingScale_; }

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
  // The rotation that puts the look-at point at the frame's middle, seen from pos.
  glm::quat Aim(const glm::vec3& pos, const glm::vec3& lookAt, float aspect) const;
  bool BoxFits(const glm::vec3& pos, const glm::vec3& lookAt, float aspect) const;
  float FitScale(const glm::vec3& followPos, const glm::vec3& lookAt, float aspect) const;
  // FitScale, searched again only when something it reads has changed (a
  // still target under a still camera keeps its framing from frame to frame).
  float KeptFitScale(const glm::vec3& followPos, const glm::vec3& lookAt, float aspect);
  struct FitInputs {
    glm::vec3 followPos, lookAt, followOffset, boxMin, boxMax;
    glm::vec4 frameRect;
    glm::quat rotation;
    float aspect, fieldOfView;
  };
  FitInputs fitInputs_{};
  float fitScale_ = 1.0f;
  bool fitKept_ = false;

  CameraPose state_;
  bool hasState_ = false;
  bool framed_ = false;
  glm::vec3 boxMin_{0.0f}, boxMax_{0.0f};
  float framingScale_ = 1.0f;
  uint64_t stamp_ = 0;
};

}  // namespace Engine
