#pragma once
// A linear fog: its colour and the distances where it starts and where it is
// complete. The scene is set up with linear fog; applying one only writes the
// colour and the range.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace Halvik::Ostra {

class FogData {
 public:
  glm::vec4 FogColor{0.75f, 0.82f, 0.90f, 1.0f};
  glm::vec2 m_LinearFogDistance{20.0f, 60.0f};  // x: fog starts, y: fog is complete

  // Writes this fog to the scene's render settings.
  void ApplyFog() const;
  // Authoring check: a start past the end moves the end just beyond it.
  void ValidateFogDistance();
};

// Stored as {"FogColor": [r, g, b, a], "m_LinearFogDistance": [start, end]}.
void to_json(nlohmann::json& j, const FogData& f);
void from_json(const nlohmann::json& j, FogData& f);

}  // namespace Halvik::Ostra
