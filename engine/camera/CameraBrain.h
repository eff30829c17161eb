#pragma once
// On the real camera's object: picks the live virtual camera every frame,
// blends to a new live one over `defaultBlend` seconds and moves the camera
// (and its field of view) to the result. Runs just before drawing, after
// every LateUpdate, so targets have moved for the frame. Traces camera_live.
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace Engine {

enum class BlendStyle { Cut, Linear, EaseInOut };

class CameraBrain : public Component {
 public:
  const char* TypeName() const override { return "CameraBrain"; }

  float defaultBlend = 1.0f;  // seconds
  BlendStyle blendStyle = BlendStyle::EaseInOut;
  bool ignoreTimeScale = false;

  VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  // 0 at the start of a blend, 1 at its end (1 when not blending).
  float BlendProgress() const;
  const CameraPose& Output() const { return output_; }
  // Raised when the live camera changes: (new live, previous live or null).
 private:
  Event<VirtualCamera*, VirtualCamera*> cameraActivated_;
 public:
  Sink<VirtualCamera*, VirtualCamera*> cameraActivated{cameraActivated_};

  // The live choice among every active virtual camera (null if none).
  static VirtualCamera* HighestPriority();
  static const std::vector<VirtualCamera*>& AllVirtualCameras();
  // Runs the brain now (the renderer's pre-render step calls it).
  void ManualUpdate(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<VirtualCamera> live_, from_;
  CameraPose fromPose_, output_;
  bool blending_ = false;
  float blendTime_ = 0.0f, blendDuration_ = 0.0f;
  int hook_ = 0;
};

}  // namespace Engine
