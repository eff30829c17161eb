/*
 * Applies the current theme to materials, fog, sky and object visibility. The base class feeds
 * both the initial state and later changes through OnThemeChanged, so each response needs a single
 * code path. The material response uses the reported value; the others ignore it and look up the
 * whole current theme, because their map keys can combine several dimensions.
 */
#include "game/themes/ThemeChangeResponse.h"

#include <algorithm>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/themes/ThemeManager.h"

namespace Halvik::Ostra {

void ThemeChangeResponse::Start() {
  ThemeManager* theme = ThemeManager::Instance();
  if (!theme) return;
  OnThemeChanged(VisualConfigType::Camera, static_cast<int>(theme->CurrentCameraStyle()));
  OnThemeChanged(VisualConfigType::Environment, static_cast<int>(theme->CurrentEnvironmentStyle()));
  OnThemeChanged(VisualConfigType::ColorCombination, static_cast<int>(theme->CurrentColorCombination()));
  // Subscribing comes after the three direct calls. Without a theme manager Start has already
  // returned, leaving the response neither applied nor subscribed.
  _themeChangedSub = theme->ThemeChanged.Subscribe([this](VisualConfigType t, int i) { OnThemeChanged(t, i); });
}

void ThemeChangeMaterialResponse::OnThemeChanged(VisualConfigType visualConfigType, int i) {
  if (visualConfigType == VisualConfigType::ColorCombination) UpdateMaterials(static_cast<::ColorCombinations>(i));
}

// Colours absent from the map leave every renderer as it is.
void ThemeChangeMaterialResponse::UpdateMaterials(::ColorCombinations colorCombination) {
  const std::shared_ptr<Engine::Material>* target = m_ThemeMaterialMap.Find(colorCombination);
  if (!target) return;
  // Testing against all the map's materials, not just the target, recognises a slot filled by an
  // earlier swap, so colours can change repeatedly. The match is by prefix: a map material "Tile"
  // also claims a slot named "TileEdge".
  auto swappable = [this](const std::shared_ptr<Engine::Material>& slot) {
    if (!slot) return false;
    const std::string_view name = slot->Name();
    return std::any_of(m_ThemeMaterialMap.begin(), m_ThemeMaterialMap.end(), [&](const auto& entry) {
      return entry.second && name.starts_with(entry.second->Name());
    });
  };
  for (auto& ref : m_Renderers) {
    Engine::MeshRenderer* r = ref.Get();
    if (!r) continue;
    // Works on a copy of the slot list and hands it back whole, so slot order and count stay the
    // same.
    std::vector<std::shared_ptr<Engine::Material>> slots(r->SharedMaterials().begin(), r->SharedMaterials().end());
    for (auto& slot : slots)
      if (swappable(slot)) slot = *target;
    r->SetSharedMaterials(std::move(slots));
  }
}

void ThemeChangeMaterialResponse::GetAllRenderers() {
  std::vector<Engine::MeshRenderer*> found;
  GetGameObject()->GetComponentsInChildren<Engine::MeshRenderer>(found, /*includeInactive=*/true);
  m_Renderers.assign(found.begin(), found.end());
}

void ThemeChangeFogResponse::OnThemeChanged(VisualConfigType, int) {
  ThemeManager* theme = ThemeManager::Instance();
  if (!theme) return;
  // The key returned is the object stored in the map, which is what At needs. During Start this
  // runs three times with the same result, as the theme is already complete.
  if (TriggerKeyRef key = m_ThemeFogMap.GetTargetKeyBasedOnCurrentTheme(*theme->CurrentTriggerKey()))
    m_ThemeFogMap.At(key).ApplyFog();
  else
    m_DefaultFogData.ApplyFog();
}

void ThemeChangeSkyboxResponse::OnThemeChanged(VisualConfigType, int) {
  ThemeManager* theme = ThemeManager::Instance();
  if (!theme) return;
  TriggerKeyRef key = m_ThemeSkyboxMap.GetTargetKeyBasedOnCurrentTheme(*theme->CurrentTriggerKey());
  Engine::RenderSettings::skybox = key ? m_ThemeSkyboxMap.At(key) : m_DefaultSkyMat;
}

void ThemeChangeObjectActivationResponse::OnThemeChanged(VisualConfigType, int) {
  ThemeManager* theme = ThemeManager::Instance();
  if (!theme) return;
  TriggerKey current;
  current.CameraStyle = theme->CurrentCameraStyle();
  current.EnvironmentStyle = theme->CurrentEnvironmentStyle();
  current.ColorCombinations = theme->CurrentColorCombination();
  TriggerKeyRef key = m_ThemeRendererActivationMap.GetTargetKeyBasedOnCurrentTheme(current);
  // A fitting entry decides even when its value is false; the default counts only when no key
  // fits.
  const bool on = key ? m_ThemeRendererActivationMap.At(key) : m_DefaultValue;
  for (auto& o : m_TargetObjects)
    if (Engine::GameObject* obj = o.Get()) obj->SetActive(on);
}

}  // namespace Halvik::Ostra
