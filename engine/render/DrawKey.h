#pragma once
// Internal: what the renderer's instanced draws and the static pools share:
// the record of one instance in an instance buffer, and the key under which
// materials draw in one call.
#include <glm/glm.hpp>

#include "engine/render/Material.h"

namespace Engine {

// One instance in an instance buffer: attributes 4-7 and 8 of world shaders.
struct Instance {
  glm::mat4 model;
  glm::vec4 tint;
};

// What a batch shares besides its geometry: materials with the same key draw
// in one call. A shader that takes the colour per instance lets materials that
// differ in colour alone share a key; any other material is its own key.
struct MaterialKey {
  int queue;
  const Shader* shader;
  const void* look;  // the main texture, or the material itself
  bool cullBack;
  bool operator==(const MaterialKey&) const = default;
};

inline MaterialKey KeyOf(const Material& m) {
  const bool byColour = m.GetShader()->instanceColor && m.Floats().empty() && m.Colors().empty();
  return {m.renderQueueOffset, m.GetShader().get(),
          byColour ? static_cast<const void*>(m.MainTexture().get()) : static_cast<const void*>(&m),
          m.cull == CullMode::Back};
}

}  // namespace Engine
