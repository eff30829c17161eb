#include "game/themes/FogData.h"

#include <nlohmann/json.hpp>

#include "engine/render/RenderSettings.h"

namespace Halvik::Ostra {

void FogData::ApplyFog() const {
  Engine::RenderSettings::fogColor = FogColor;
  Engine::RenderSettings::fogStartDistance = m_LinearFogDistance.x;
  Engine::RenderSettings::fogEndDistance = m_LinearFogDistance.y;
}

void FogData::ValidateFogDistance() {
  if (m_LinearFogDistance.x > m_LinearFogDistance.y) m_LinearFogDistance.y = m_LinearFogDistance.x + 0.1f;
}

void to_json(nlohmann::json& j, const FogData& f) {
  j = {{"FogColor", {f.FogColor.r, f.FogColor.g, f.FogColor.b, f.FogColor.a}},
       {"m_LinearFogDistance", {f.m_LinearFogDistance.x, f.m_LinearFogDistance.y}}};
}

void from_json(const nlohmann::json& j, FogData& f) {
  const auto& c = j.at("FogColor");
  f.FogColor = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c[3].get<float>() : 1.0f};
  const auto& d = j.at("m_LinearFogDistance");
  f.m_LinearFogDistance = {d.at(0).get<float>(), d.at(1).get<float>()};
}

}  // namespace Halvik::Ostra
