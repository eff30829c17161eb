#pragma once
// Scene components that follow the theme state. On its first frame a response
// applies the current theme (camera, then environment, then colours) and from
// then on answers every ThemeChanged; its subscription ends with it, since the
// theme state outlives the scene.
//
//   auto* fog = obj->AddComponent<ThemeChangeFogResponse>();
//   fog->m_ThemeFogMap.Set(key, FogData{...});
//   fog->m_DefaultFogData = FogData{...};
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/utilities/SerializedPairDictionary.h"
#include "game/themes/FogData.h"
#include "game/themes/ThemeQueryMap.h"
#include "game/themes/ThemeRendererMap.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Halvik::Ostra {

class ThemeChangeResponse : public Engine::Component {
 public:
  void Start() override;

 protected:
  // i is the new value of the dimension named by visualConfigType.
  virtual void OnThemeChanged(VisualConfigType visualConfigType, int i) = 0;

 private:
  Engine::Subscription _themeChangedSub;
};

// Colour combination -> the material of one group of board parts.
class ThemeMaterialMap : public Pavo::Utilities::SerializedPairDictionary<::ColorCombinations, std::shared_ptr<Engine::Material>> {};

// Swaps material slots by colour combination. A slot is swappable when its
// material's name begins with the name of any material of the map (so a copy
// such as "Tile (Instance)" counts), and takes the map's material for the new
// colours; other slots keep theirs.
class ThemeChangeMaterialResponse : public ThemeChangeResponse {
 public:
  const char* TypeName() const override { return "ThemeChangeMaterialResponse"; }

  ThemeMaterialMap m_ThemeMaterialMap;
  std::vector<Engine::Ref<Engine::MeshRenderer>> m_Renderers;

  void UpdateMaterials(::ColorCombinations colorCombination);
  // Fills m_Renderers with every renderer on this object and below it,
  // inactive ones included.
  void GetAllRenderers();

 protected:
  void OnThemeChanged(VisualConfigType visualConfigType, int i) override;
};

class ThemeFogMap : public ThemeQueryMap<FogData> {};

// Sets the scene fog of the first map entry that fits the theme, or the default.
class ThemeChangeFogResponse : public ThemeChangeResponse {
 public:
  const char* TypeName() const override { return "ThemeChangeFogResponse"; }
  ThemeFogMap m_ThemeFogMap;
  FogData m_DefaultFogData;

 protected:
  void OnThemeChanged(VisualConfigType visualConfigType, int i) override;
};

// Sets the scene's sky material of the first map entry that fits, or the default.
class ThemeChangeSkyboxResponse : public ThemeChangeResponse {
 public:
  const char* TypeName() const override { return "ThemeChangeSkyboxResponse"; }
  class ThemeSkyboxMap : public ThemeQueryMap<std::shared_ptr<Engine::Material>> {};
  ThemeSkyboxMap m_ThemeSkyboxMap;
  std::shared_ptr<Engine::Material> m_DefaultSkyMat;

 protected:
  void OnThemeChanged(VisualConfigType visualConfigType, int i) override;
};

// Switches scene objects on or off by the first map entry that fits, or by
// the default.
class ThemeChangeObjectActivationResponse : public ThemeChangeResponse {
 public:
  const char* TypeName() const override { return "ThemeChangeObjectActivationResponse"; }
  ThemeRendererMap m_ThemeRendererActivationMap;
  bool m_DefaultValue = true;
  std::vector<Engine::Ref<Engine::GameObject>> m_TargetObjects;

 protected:
  void OnThemeChanged(VisualConfigType visualConfigType, int i) override;
};

}  // namespace Halvik::Ostra
