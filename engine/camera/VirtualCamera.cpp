#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"

namespace Engine {

namespace {
uint64_t NextStamp() {
  static uint64_t n = 0;
  return ++n;
}

glm::quat LookRotation(const glm::vec3& forward) {
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 up(0, 1, 0);
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = {0, 0, 1};
  const glm::vec3 r = glm::normalize(glm::cross(up, f));
  return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}
}  // namespace

std::vector<VirtualCamera*>& VirtualCameraList();

void VirtualCamera::SetPriority(int p) {
  priority_ = p;
  stamp_ = NextStamp();
}

Transform* VirtualCamera::Follow() const { return follow_ ? &follow_->transform() : nullptr; }
void VirtualCamera::SetFollow(Transform* t) { follow_.Reset(t ? t->gameObject() : nullptr); }
Transform* VirtualCamera::LookAt() const { return lookAt_ ? &lookAt_->transform() : nullptr; }
void VirtualCamera::SetLookAt(Transform* t) { lookAt_.Reset(t ? t->gameObject() : nullptr); }

void VirtualCamera::UpdateState(float dt, bool snap) {
  glm::vec3 pos = transform().Position();
  if (Transform* f = Follow()) {
    const glm::vec3 target = f->Position() + followOffset;
    if (snap || !hasState_ || dt <= 0.0f) {
      pos = target;
    } else {
      pos = state_.position;
      for (int a = 0; a < 3; ++a) {
        // Reaches about 99% of the way in `damping` seconds.
        const float k = followDamping[a] > 0.0f ? 1.0f - std::exp(-4.6f * dt / followDamping[a]) : 1.0f;
        pos[a] += (target[a] - pos[a]) * k;
      }
    }
    transform().SetPosition(pos);
  }
  glm::quat rot = transform().Rotation();
  if (Transform* l = LookAt()) {
    const glm::vec3 d = l->Position() + lookAtOffset - pos;
    if (glm::dot(d, d) > 1e-10f) rot = LookRotation(d);
    transform().SetRotation(rot);
  }
  state_ = {pos, rot, fieldOfView};
  hasState_ = true;
}

bool VirtualCamera::IsLive() const { return CameraBrain::HighestPriority() == this; }

void VirtualCamera::OnEnable() {
  stamp_ = NextStamp();
  hasState_ = false;
  VirtualCameraList().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(VirtualCameraList(), this); }

}  // namespace Engine
