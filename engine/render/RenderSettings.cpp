/*
 * Builds gradient sky materials and restores the scene-wide fog, ambient and sky settings to their
 * defaults, through a callback given to StaticReset.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Statics.h"

namespace Engine {

std::shared_ptr<Material> RenderSettings::MakeGradientSky(const glm::vec4& top, const glm::vec4& horizon,
                                                          const glm::vec4& bottom, float exponent) {
  auto m = std::make_shared<Material>("Sky", "Sky");
  m->SetColor("_TopColor", top);
  m->SetColor("_HorizonColor", horizon);
  m->SetColor("_BottomColor", bottom);
  m->SetFloat("_Exponent", exponent);
  return m;
}

// The values repeat the initialisers in the header, so a new default has to be set in both places.
// Dropping skybox releases only this reference.
void RenderSettings::Reset() {
  fog = true;
  fogColor = {0.75f, 0.82f, 0.90f, 1.0f};
  fogStartDistance = 20.0f;
  fogEndDistance = 60.0f;
  ambientSkyColor = {0.55f, 0.60f, 0.70f};
  ambientEquatorColor = {0.42f, 0.42f, 0.45f};
  ambientGroundColor = {0.25f, 0.22f, 0.22f};
  skybox.reset();
}

namespace {
const StaticReset reset_([] { RenderSettings::Reset(); });
}  // namespace

}  // namespace Engine
