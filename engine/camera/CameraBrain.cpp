/*
 * Runs as a pre-render hook: picks the live virtual camera, updates it and writes its pose to this
 * object's transform and Camera. When the pick changes, ManualUpdate either cuts or starts a blend
 * that mixes fromPose_ with the new camera's pose over blendDuration_. Candidates come from one
 * shared list, which virtual cameras join when enabled and leave when disabled.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Engine {

// The function-local static is built on the first call, so the list exists however early a camera
// registers.
std::vector<VirtualCamera*>& VirtualCameraList() {
  static std::vector<VirtualCamera*> v;
  return v;
}

namespace {
CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t) {
  return {glm::mix(a.position, b.position, t), glm::slerp(a.rotation, b.rotation, t),
          a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}
}  // namespace

const std::vector<VirtualCamera*>& CameraBrain::AllVirtualCameras() { return VirtualCameraList(); }

VirtualCamera* CameraBrain::HighestPriority() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : VirtualCameraList()) {
    if (!v->IsActiveAndEnabled()) continue;
    if (!best || v->Priority() > best->Priority() ||
        (v->Priority() == best->Priority() && v->ActivationStamp() > best->ActivationStamp()))
      best = v;
  }
  return best;
}

float CameraBrain::BlendProgress() const {
  return blending_ && blendDuration_ > 0.0f ? std::clamp(blendTime_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
}

void CameraBrain::ManualUpdate(float dt) {
  VirtualCamera* next = HighestPriority();
  VirtualCamera* prev = live_.Get();
  if (next != prev) {
    if (Trace::On() && next) Trace::Begin("camera_live").Str("camera", next->GetGameObject()->Name());
    // A new blend starts from what the camera shows now, mid-blend included.
    const bool canBlend = prev && next && blendStyle != BlendStyle::Cut && defaultBlend > 0.0f;
    if (canBlend) {
      fromPose_ = output_;
      // Interrupting a blend leaves fromPose_ frozen at a mix that belongs to no camera, so no
      // source is kept. Otherwise the previous camera keeps updating while it fades out.
      from_.Reset(blending_ ? nullptr : prev);
      blending_ = true;
      blendTime_ = 0.0f;
      blendDuration_ = defaultBlend;
    } else {
      blending_ = false;
      from_.Reset();
    }
    live_.Reset(next);
    if (next) next->UpdateState(0.0f, true);
    // Handlers already see the new camera as live, but Output() still holds the last frame's pose.
    cameraActivated_.Invoke(next, prev);
  } else if (next) {
    next->UpdateState(dt, false);
  }
  if (!next) return;

  CameraPose pose = next->State();
  if (blending_) {
    blendTime_ += dt;
    if (VirtualCamera* f = from_.Get(); f && f->IsActiveAndEnabled()) {
      f->UpdateState(dt, false);
      fromPose_ = f->State();
    }
    float t = BlendProgress();
    // Smoothstep: 0.25 becomes 0.15625, 0.5 stays 0.5, and the speed is zero at both ends.
    if (blendStyle == BlendStyle::EaseInOut) t = t * t * (3.0f - 2.0f * t);
    pose = Lerp(fromPose_, pose, t);
    if (blendTime_ >= blendDuration_) {
      blending_ = false;
      from_.Reset();
    }
  }
  output_ = pose;
  GetTransform().SetPosition(pose.position);
  GetTransform().SetRotation(pose.rotation);
  if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = pose.fieldOfView;
}

void CameraBrain::OnEnable() {
  hook_ = Renderer::AddPreRender(
      [this] { ManualUpdate(ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }, -100);
  Renderer::Install();
}

void CameraBrain::OnDisable() {
  Renderer::RemovePreRender(hook_);
  hook_ = 0;
}

}  // namespace Engine
