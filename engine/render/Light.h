#pragma once
// The directional light: it shines along its transform's forward axis.
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Light : public Component {
 public:
  const char* TypeName() const override { return "Light"; }
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0 no darkening, 1 full

  // The first enabled light.
  static Light* Main();
  glm::vec3 Direction() const { return GetTransform().Forward(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
