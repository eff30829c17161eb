// Level scene part: the light, fog and sky of the level.
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace Ostra::App {

namespace {

using namespace Engine;

void BuildEnvironment(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.82f, 0.80f, 0.92f, 1};
  RenderSettings::fogStartDistance = 14.0f;
  RenderSettings::fogEndDistance = 40.0f;
  RenderSettings::ambientSkyColor = {0.55f, 0.55f, 0.70f};
  RenderSettings::ambientEquatorColor = {0.45f, 0.42f, 0.50f};
  RenderSettings::ambientGroundColor = {0.28f, 0.25f, 0.30f};
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.46f, 0.44f, 0.78f, 1}, {0.82f, 0.80f, 0.92f, 1},
                                                           {0.82f, 0.80f, 0.92f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  const auto& l = t["light"];
  const auto e = l.value("euler", std::vector<float>{52, -28, 0});
  sun->transform().SetEulerAngles({e[0], e[1], e[2]});
  sun->AddComponent<Light>()->intensity = l.value("intensity", 0.8f);
}


}  // namespace

OSTRA_SCENE_PART(200, "environment", BuildEnvironment);

}  // namespace Ostra::App
