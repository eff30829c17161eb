// Level scene part: the theme responses (board and surroundings materials,
// fog, sky, which environment shows) and the theme changer, all from
// assets/themes.json. They come after the level controller, so their first
// frame sees the built board and the loaded level number.
#include <map>

#include "app/LevelScene.h"
#include "app/scene/Surroundings.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/flow/LevelController.h"
#include "game/themes/ThemeChangeResponse.h"
#include "game/themes/ThemeChanger.h"
#include "game/themes/ThemeManager.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using namespace Halvik::Ostra;

// The theme file as the theme manager read and checked it at start-up.
const nlohmann::json& ThemeContent() { return ThemeManager::Content(); }

// The member, or an empty value when it is absent.
const nlohmann::json& Section(const nlohmann::json& j, const char* key) {
  static const nlohmann::json none = nlohmann::json::object();
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

std::shared_ptr<Material> SkyFrom(const nlohmann::json& s) {
  const glm::vec4 horizon = TunableColour(s.value("horizon", nlohmann::json()), {0.8f, 0.8f, 0.9f, 1});
  return RenderSettings::MakeGradientSky(TunableColour(s.value("top", nlohmann::json()), horizon), horizon,
                                         TunableColour(s.value("bottom", nlohmann::json()), horizon),
                                         s.value("exponent", 1.0f));
}

// One material per group and colour combination, shared by every scene of
// the run as a template's materials are. The Purple one carries the group's
// bare name; the others extend it, so any of them marks a slot as the group's.
std::shared_ptr<Material> GroupMaterial(const std::string& group, ::ColorCombinations c, glm::vec4 colour) {
  static std::map<std::string, std::shared_ptr<Material>> made;
  const std::string name = c == ::ColorCombinations::Purple ? group : group + " " + EnumName(c);
  auto& m = made[name];
  if (!m) m = std::make_shared<Material>(name, "Lit", colour);
  return m;
}

// Hands every renderer of the board and the surroundings to the material
// response of its group, once the board is built. A renderer belongs to the
// group whose name is the longest prefix of its first material's name, so
// "WallTop" parts go to WallTop, not to Wall.
class ThemeSceneBinder : public Component {
 public:
  const char* TypeName() const override { return "ThemeSceneBinder"; }
  std::vector<std::pair<std::string, Ref<ThemeChangeMaterialResponse>>> groups;
  Ref<GameObject> openField, roofTop, environment;

  void Awake() override {
    if (LevelController* level = LevelController::Instance())
      sub_ = level->OnLevelStateChanged.Subscribe([this](LevelState s) {
        if (s == LevelState::LevelGenerated) Bind();
      });
  }

 private:
  void Bind() {
    LevelController* level = LevelController::Instance();
    if (!level) return;
    BuildSurroundings(openField.Get(), roofTop.Get(), level->ColumnLength(), level->RowLength());
    std::vector<MeshRenderer*> renderers;
    level->GetGameObject()->GetComponentsInChildren<MeshRenderer>(renderers, true);
    if (environment) environment->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) {
      if (r->SharedMaterials().Empty() || !r->SharedMaterials()[0]) continue;
      const std::string& name = r->SharedMaterials()[0]->Name();
      ThemeChangeMaterialResponse* best = nullptr;
      size_t bestLength = 0;
      for (auto& [group, response] : groups)
        if (group.size() > bestLength && name.starts_with(group) && response) {
          best = response.Get();
          bestLength = group.size();
        }
      if (best) best->m_Renderers.emplace_back(r);
    }
  }
  Subscription sub_;
};

}  // namespace

void BuildThemes(LevelSceneContext& ctx) {
  const nlohmann::json& j = ThemeContent();
  GameObject* obj = GameObject::Create("ThemeResponses");
  auto* binder = obj->AddComponent<ThemeSceneBinder>();
  GameObject* environment = SceneManager::Find("Environment");
  binder->environment = environment;
  GameObject* openField = environment ? environment->GetTransform().Find("OpenField1")->GetGameObject() : nullptr;
  GameObject* roofTop = environment ? environment->GetTransform().Find("RoofTop1")->GetGameObject() : nullptr;
  binder->openField = openField;
  binder->roofTop = roofTop;

  for (auto& [group, colours] : Section(j, "materials").items()) {
    auto* response = obj->AddComponent<ThemeChangeMaterialResponse>();
    for (auto& [combination, colour] : colours.items())
      if (auto c = ParseColorCombinations(combination))
        response->m_ThemeMaterialMap.Set(*c, GroupMaterial(group, *c, TunableColour(colour, glm::vec4(1.0f))));
    binder->groups.emplace_back(group, response);
  }

  const nlohmann::json& fog = Section(j, "fog");
  auto* fogResponse = obj->AddComponent<ThemeChangeFogResponse>();
  if (fog.contains("default")) fogResponse->m_DefaultFogData = fog["default"].get<FogData>();
  for (const auto& e : Section(fog, "map"))
    fogResponse->m_ThemeFogMap.Set(e.at("key").get<TriggerKeyRef>(), e.at("value").get<FogData>());

  const nlohmann::json& sky = Section(j, "sky");
  auto* skyResponse = obj->AddComponent<ThemeChangeSkyboxResponse>();
  skyResponse->m_DefaultSkyMat = SkyFrom(Section(sky, "default"));
  for (const auto& e : Section(sky, "map"))
    skyResponse->m_ThemeSkyboxMap.Set(e.at("key").get<TriggerKeyRef>(), SkyFrom(e.at("value")));

  // Each environment shows only under its own key; the level's ground pieces
  // belong to the open field.
  const nlohmann::json& environments = Section(j, "environments");
  for (auto [root, name] : {std::pair{openField, "OpenField1"}, std::pair{roofTop, "RoofTop1"}}) {
    if (!root || !environments.contains(name)) continue;
    auto* show = obj->AddComponent<ThemeChangeObjectActivationResponse>();
    show->m_DefaultValue = false;
    show->m_ThemeRendererActivationMap.Set(environments[name].at("key").get<TriggerKeyRef>(), true);
    show->m_TargetObjects.emplace_back(root);
    if (root == openField && ctx.level)
      if (LevelBuilder* builder = ctx.level->m_LevelBuilder.Get())
        for (auto& g : builder->m_Grounds) show->m_TargetObjects.push_back(g);
  }

  const nlohmann::json& changer = Section(j, "changer");
  auto* themeChanger = GameObject::Create("ThemeChanger")->AddComponent<ThemeChanger>();
  themeChanger->m_FrequencyInLoop = changer.value("m_FrequencyInLoop", 1);
  themeChanger->m_ThemeChangeIntervals = changer.value("m_ThemeChangeIntervals", std::vector<int>{});
  for (const auto& k : Section(changer, "m_Themes")) themeChanger->m_Themes.push_back(k.get<TriggerKeyRef>());
}

}  // namespace Ostra::App
