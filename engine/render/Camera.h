#pragma once
// The real camera: what the renderer draws from. World axes are x right, y up,
// z forward (left-handed); ViewMatrix keeps them, ProjectionMatrix maps them to
// GL's clip space. Screen positions are pixels, origin bottom left.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace Engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float d) const { return origin + direction * d; }
};

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  const char* TypeName() const override { return "Camera"; }

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 500.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height
  CameraClear clearFlags = CameraClear::Skybox;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit per layer
  float depth = 0.0f;                  // cameras draw in ascending depth

  // The camera tagged "MainCamera", else the first enabled camera.
  static Camera* Main();
  static const std::vector<Camera*>& AllCameras();

  float Aspect() const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }
  // Pixels; z is the distance in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  bool Renders(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
