/*
 * Keeps the list of enabled cameras and converts between world space and screen pixels. OnEnable
 * and OnDisable maintain the list, which holds plain pointers, so a camera has to be disabled
 * before it is destroyed. The conversions rebuild the matrices from the transform and Screen at
 * each call.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> c;
  return c;
}
}  // namespace

Camera* Camera::Main() {
  for (Camera* c : Cameras())
    if (c->GetGameObject()->CompareTag("MainCamera")) return c;
  return Cameras().empty() ? nullptr : Cameras().front();
}

const std::vector<Camera*>& Camera::AllCameras() { return Cameras(); }

void Camera::OnEnable() {
  Renderer::Install();
  Cameras().push_back(this);
}
void Camera::OnDisable() { std::erase(Cameras(), this); }

float Camera::Aspect() const {
  const int w = Screen::Width(), h = Screen::Height();
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // Built from rotation and position alone, so a scaled transform does not distort the view.
  glm::mat4 world = glm::mat4_cast(t.Rotation());
  world[3] = glm::vec4(t.Position(), 1.0f);
  return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
  const float a = Aspect();
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                           nearClipPlane, farClipPlane);
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const glm::vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::Height()), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Ray r = ScreenPointToRay({screen.x, screen.y});
  // Distance along the view axis, not along the ray.
  const float along = glm::dot(r.direction, GetTransform().Forward());
  return r.origin + r.direction * (std::abs(along) > 1e-12f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec2 ndc(screen.x / static_cast<float>(std::max(1, Screen::Width())) * 2.0f - 1.0f,
                      screen.y / static_cast<float>(std::max(1, Screen::Height())) * 2.0f - 1.0f);
  const glm::mat4 inv = glm::inverse(ViewProjection());
  // The same pixel on the near (-1) and far (+1) plane; dividing by w brings both back to world
  // space.
  glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f), f = inv * glm::vec4(ndc, 1.0f, 1.0f);
  n /= n.w;
  f /= f.w;
  Ray r;
  r.direction = glm::normalize(glm::vec3(f - n));
  // Orthographic rays start in the camera's plane, stepped back from the near plane, so depth
  // counts from the camera in both modes.
  r.origin = orthographic ? glm::vec3(n) - r.direction * nearClipPlane : GetTransform().Position();
  return r;
}

}  // namespace Engine
