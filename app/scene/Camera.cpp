// Level scene part: the real camera, the camera target and the virtual
// camera rigs the camera controller chooses from: one per camera style, the
// default and the victory camera.
#include "app/LevelScene.h"
#include "engine/camera/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/themes/CameraController.h"
#include "game/themes/ThemeStyles.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::CameraController;
using Halvik::Ostra::CameraStyle;
using Halvik::Ostra::Utilities::FollowPlayerForCamera;

glm::vec3 Vec3(const nlohmann::json& j, const char* key, glm::vec3 fallback) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() < 3) return fallback;
  const auto& a = j[key];
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

glm::vec2 Vec2(const nlohmann::json& j, const char* key, glm::vec2 fallback) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() < 2) return fallback;
  return {j[key][0].get<float>(), j[key][1].get<float>()};
}

// A rig: a virtual camera that sits at the target plus an offset and looks at it.
VirtualCamera* Rig(const std::string& name, const nlohmann::json& rig, Transform* target) {
  auto* v = GameObject::Create("CM " + name)->AddComponent<VirtualCamera>();
  v->SetPriority(CameraController::kInactivePriority);
  v->SetFollow(target);
  v->SetLookAt(target);
  v->followOffset = Vec3(rig, "offset", {0, 10, -6});
  v->lookAtOffset = Vec3(rig, "lookAt", {0, 0, 0});
  v->fieldOfView = rig.value("fieldOfView", 45.0f);
  v->followDamping = Vec3(rig, "damping", glm::vec3(0.0f));
  return v;
}

}  // namespace

void BuildCamera(LevelSceneContext& ctx) {
  const nlohmann::json& ct = TunableSection(ctx.tunables, "camera");
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = ct.value("fieldOfView", 45.0f);
  cam->AddComponent<CameraBrain>()->defaultBlend = ct.value("blend", 0.8f);

  GameObject* targetObj = GameObject::Create("CameraTarget");
  targetObj->GetTransform().SetPosition({0, 0, CameraController::kStaticTargetZ});
  auto* target = targetObj->AddComponent<FollowPlayerForCamera>();
  target->m_DeadZoneAmount = Vec2(ct, "deadZone", {-0.5f, 0.5f});
  target->m_DeadZoneCoverSpeed = ct.value("deadZoneCoverSpeed", 2.0f);

  const nlohmann::json& rigs = TunableSection(ct, "rigs");
  auto rig = [&](const char* name) { return Rig(name, rigs.value(name, nlohmann::json::object()), &targetObj->GetTransform()); };
  auto* controller = GameObject::Create("CameraController")->AddComponent<CameraController>();
  controller->m_PlayerFollowObject = target;
  controller->m_CameraMovementZLimit = Vec2(ct, "zLimit", {2.0f, 6.0f});
  // Where the board may lie on screen: clear of the top row shown in play
  // (restart button and caption: 120 of 1920 reference pixels below a safe
  // margin of 48, and 72 more on tall displays).
  constexpr glm::vec4 kPlayFrame{0.03f, 0.03f, 0.97f, 0.88f};
  // Where the dancing player stands once the level is won: below the winning
  // screen's next button (its lower edge is at 0.29 of the height or higher
  // on every screen shape), clear of the "+N" box above it.
  constexpr glm::vec4 kVictoryFrame{0.15f, 0.03f, 0.85f, 0.26f};
  for (CameraStyle style : {CameraStyle::FrontView, CameraStyle::TiltedView, CameraStyle::TiltedZoomedView}) {
    VirtualCamera* v = rig(Halvik::Ostra::EnumName(style));
    v->frameRect = kPlayFrame;
    controller->m_ThemeCameraMap.Set(style, v);
  }
  controller->m_VictoryCamera = rig("Victory");
  controller->m_VictoryCamera->frameRect = kVictoryFrame;
  // Made last: until the controller's first frame every rig is at 0, and the
  // newest of equal priorities is live.
  controller->m_DefaultCamera = rig("Default");
  controller->m_DefaultCamera->frameRect = kPlayFrame;
}

}  // namespace Ostra::App
