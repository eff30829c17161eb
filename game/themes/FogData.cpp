/*
 * Writes the fog's colour and range to the shared render settings. The applied range and the
 * camera's push-back are kept apart and added anew on each write, so the push-back does not pile
 * up over frames: 20 to 60 with a push-back of 6 gives 26 to 66.
 */
#include "game/themes/FogData.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Statics.h"

#include "engine/render/RenderSettings.h"

namespace Halvik::Ostra {

namespace {
std::optional<glm::vec2> _appliedDistance;  // the range of the fog last applied
float _pushBack = 0.0f;
Engine::StaticReset reset_([] {
  _appliedDistance.reset();
  _pushBack = 0.0f;
});

void WriteDistance() {
  // Until a fog is applied, the settings keep the range they have.
  if (!_appliedDistance) return;
  Engine::RenderSettings::fogStartDistance = _appliedDistance->x + _pushBack;
  Engine::RenderSettings::fogEndDistance = _appliedDistance->y + _pushBack;
}
}  // namespace

void FogData::ApplyFog() const {
  Engine::RenderSettings::fogColor = FogColor;
  _appliedDistance = m_LinearFogDistance;
  WriteDistance();
}

void FogData::SetCameraPushBack(float distance) {
  // Negative distances count as 0, so the fog is never drawn closer.
  _pushBack = std::max(distance, 0.0f);
  WriteDistance();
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
  // A colour of three numbers is accepted and gets alpha 1.
  f.FogColor = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c[3].get<float>() : 1.0f};
  const auto& d = j.at("m_LinearFogDistance");
  f.m_LinearFogDistance = {d.at(0).get<float>(), d.at(1).get<float>()};
}

}  // namespace Halvik::Ostra
