#pragma once
// Scene-wide look: linear fog, the hemisphere ambient and the sky material.
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Material.h"

namespace Engine {

class RenderSettings {
 public:
  static inline bool fog = true;
  static inline glm::vec4 fogColor{0.75f, 0.82f, 0.90f, 1.0f};
  static inline float fogStartDistance = 20.0f;
  static inline float fogEndDistance = 60.0f;
  // Ambient light from above, the horizon and below.
  static inline glm::vec3 ambientSkyColor{0.55f, 0.60f, 0.70f};
  static inline glm::vec3 ambientEquatorColor{0.42f, 0.42f, 0.45f};
  static inline glm::vec3 ambientGroundColor{0.25f, 0.22f, 0.22f};
  // A "Sky" material (or none: cameras clear to their background colour).
  static inline std::shared_ptr<Material> skybox;

  // A gradient sky material.
  static std::shared_ptr<Material> MakeGradientSky(const glm::vec4& top, const glm::vec4& horizon,
                                                   const glm::vec4& bottom, float exponent = 1.0f);
  static void Reset();
};

}  // namespace Engine
