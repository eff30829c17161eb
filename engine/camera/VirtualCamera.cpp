/*
 * Computes the pose of one virtual camera and keeps the list of enabled ones up to date.
 * UpdateState places the camera at its follow target plus a scaled offset, damps that move, then
 * aims at the look-at target and stores the result in state_. With a framed box, the scale comes
 * from a search that tries distances through BoxFits, which uses the same Aim as the final pose.
 * KeptFitScale repeats that search only when an input changes.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera/CameraBrain.h"
#include "engine/render/Camera.h"

namespace Engine {

namespace {
// Starts at 1 and only grows, so two cameras of equal priority never tie once stamped.
uint64_t NextStamp() {
  static uint64_t n = 0;
  return ++n;
}

glm::quat LookRotation(const glm::vec3& forward) {
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 up(0, 1, 0);
  // Looking almost straight up or down makes the cross product with Y nearly zero, and normalising
  // it would give no usable axis.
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

Transform* VirtualCamera::Follow() const { return follow_ ? &follow_->GetTransform() : nullptr; }
void VirtualCamera::SetFollow(Transform* t) { follow_.Reset(t ? t->GetGameObject() : nullptr); }
Transform* VirtualCamera::LookAt() const { return lookAt_ ? &lookAt_->GetTransform() : nullptr; }
void VirtualCamera::SetLookAt(Transform* t) { lookAt_.Reset(t ? t->GetGameObject() : nullptr); }

void VirtualCamera::SetFramedBox(const glm::vec3& min, const glm::vec3& max) {
  // Sorted per axis, so any two opposite corners may be passed.
  boxMin_ = glm::min(min, max);
  boxMax_ = glm::max(min, max);
  framed_ = true;
}

glm::quat VirtualCamera::Aim(const glm::vec3& pos, const glm::vec3& lookAt, float aspect) const {
  const glm::vec3 d = lookAt - pos;
  if (glm::dot(d, d) <= 1e-10f) return GetTransform().Rotation();
  // The direction, in the camera's own space, of the frame's middle.
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const glm::vec2 mid((frameRect.x + frameRect.z) * 0.5f, (frameRect.y + frameRect.w) * 0.5f);
  // The depth is fixed at 1, so x and y are tangents. With a 60 degree field of view and frameRect
  // {0, 0, 1, 0.5}, mid.y is 0.25 and local.y about -0.289, some 16 degrees below the forward
  // axis.
  const glm::vec3 local((mid.x * 2.0f - 1.0f) * tanHalf * aspect, (mid.y * 2.0f - 1.0f) * tanHalf, 1.0f);
  if (std::abs(local.x) < 1e-6f && std::abs(local.y) < 1e-6f) return LookRotation(d);
  // Turn so that this local direction, not the forward axis, points at the look-at point.
  const float yaw = std::atan2(local.x, local.z);
  const float pitch = -std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z));
  const glm::quat toLocal = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
  return LookRotation(d) * glm::inverse(toLocal);
}

bool VirtualCamera::BoxFits(const glm::vec3& pos, const glm::vec3& lookAt, float aspect) const {
  const glm::quat toCamera = glm::inverse(Aim(pos, lookAt, aspect));
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the maximum on x, y and z: i = 5 takes max x, min y, max z.
    const glm::vec3 corner(i & 1 ? boxMax_.x : boxMin_.x, i & 2 ? boxMax_.y : boxMin_.y, i & 4 ? boxMax_.z : boxMin_.z);
    const glm::vec3 v = toCamera * (corner - pos);
    if (v.z <= 0.5f) return false;  // behind the camera, or close enough to be clipped
    const float u = 0.5f + 0.5f * v.x / (v.z * tanHalf * aspect);
    const float w = 0.5f + 0.5f * v.y / (v.z * tanHalf);
    if (u < frameRect.x || u > frameRect.z || w < frameRect.y || w > frameRect.w) return false;
  }
  return true;
}

float VirtualCamera::FitScale(const glm::vec3& followPos, const glm::vec3& lookAt, float aspect) const {
  auto fits = [&](float s) { return BoxFits(followPos + followOffset * s, lookAt, aspect); };
  // An offset of almost no length gives no direction to back away in, so scaling it could not
  // help.
  if (glm::dot(followOffset, followOffset) < 1e-8f || fits(1.0f)) return 1.0f;
  // Backing away brings every point of the box towards the look-at point on
  // screen, which sits inside the frame: find a distance that fits, then the
  // nearest one to a hundredth of the offset.
  float lo = 1.0f, hi = 1.5f;
  // Tries 1.5, 2.25, 3.375 and so on; lo keeps the last scale that failed.
  while (!fits(hi)) {
    lo = hi;
    hi *= 1.5f;
    if (hi > 1000.0f) return hi;  // a box the frame cannot hold (a frame of no size)
  }
  // hi always fits and lo never does, so returning hi keeps the box framed. A gap of 0.5 takes six
  // halvings.
  while (hi - lo > 0.01f) {
    const float mid = (lo + hi) * 0.5f;
    (fits(mid) ? hi : lo) = mid;
  }
  return hi;
}

float VirtualCamera::KeptFitScale(const glm::vec3& followPos, const glm::vec3& lookAt, float aspect) {
  static_assert(sizeof(FitInputs) == sizeof(float) * 25, "compared as bytes: no padding");
  // The rotation belongs here because Aim falls back to it when the camera sits on the look-at
  // point. Anything new that FitScale, BoxFits or Aim reads must be added too, or a stale scale is
  // returned.
  const FitInputs in{followPos, lookAt, followOffset, boxMin_, boxMax_, frameRect, GetTransform().Rotation(),
                     aspect, fieldOfView};
  if (!fitKept_ || std::memcmp(&in, &fitInputs_, sizeof in) != 0) {
    fitInputs_ = in;
    fitScale_ = FitScale(followPos, lookAt, aspect);
    fitKept_ = true;
  }
  return fitScale_;
}

void VirtualCamera::UpdateState(float dt, bool snap) {
  glm::vec3 pos = GetTransform().Position();
  const Camera* cam = Camera::Main();
  const float aspect = cam ? cam->Aspect() : 1.0f;
  Transform* l = LookAt();
  if (Transform* f = Follow()) {
    framingScale_ =
        framed_ ? KeptFitScale(f->Position(), l ? l->Position() + lookAtOffset : f->Position(), aspect) : 1.0f;
    const glm::vec3 target = f->Position() + followOffset * framingScale_;
    if (snap || !hasState_ || dt <= 0.0f) {
      pos = target;
    } else {
      // Damping continues from the last computed pose, not from the transform.
      pos = state_.position;
      for (int a = 0; a < 3; ++a) {
        // Reaches about 99% of the way in `damping` seconds.
        const float k = followDamping[a] > 0.0f ? 1.0f - std::exp(-4.6f * dt / followDamping[a]) : 1.0f;
        // With damping 1 and dt 1/60, k is about 0.074. The exponential makes the catch-up over a
        // second the same at any frame rate.
        pos[a] += (target[a] - pos[a]) * k;
      }
    }
    GetTransform().SetPosition(pos);
  }
  glm::quat rot = GetTransform().Rotation();
  if (l) {
    rot = Aim(pos, l->Position() + lookAtOffset, aspect);
    GetTransform().SetRotation(rot);
  }
  state_ = {pos, rot, fieldOfView};
  hasState_ = true;
}

bool VirtualCamera::IsLive() const { return CameraBrain::HighestPriority() == this; }

void VirtualCamera::OnEnable() {
  stamp_ = NextStamp();
  // Forces the next update to jump to the target instead of gliding from the pose held before it
  // was disabled.
  hasState_ = false;
  VirtualCameraList().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(VirtualCameraList(), this); }

}  // namespace Engine
