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

  // Writes this fog to the scene's render settings, pushed out by the live
  // camera's push-back.
  void ApplyFog() const;
  // How much further than its rig's own offset the live camera stands (a
  // board too wide or too long for the rig is framed from further away). The
  // fog last applied starts and ends that much further out, so the board is
  // no more fogged than through the rig's offset.
  static void SetCameraPushBack(float distance);
  // Authoring check: a start past the end moves the end just beyond it.
  void ValidateFogDistance();
};

// Stored as {"FogColor": [r, g, b, a], "m_LinearFogDistance": [start, end]}.
void to_json(nlohmann::json& j, const FogData& f);
void from_json(const nlohmann::json& j, FogData& f);

}  // namespace Halvik::Ostra
