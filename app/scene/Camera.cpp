// Level scene part: the real camera and the virtual camera that frames the board.
#include <cmath>

#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/camera/Camera.h"
#include "game/flow/LevelController.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::LevelController;

// Frames the board once the level controller has built it (Start runs after
// the controller's, which built the board in the same frame).
class BoardFraming : public Component {
 public:
  const char* TypeName() const override { return "BoardFraming"; }
  Ref<VirtualCamera> camera;
  float fieldOfView = 45.0f, height = 1.55f, back = 0.55f, margin = 1.15f;
  void Start() override {
    LevelController* level = LevelController::Instance();
    VirtualCamera* cam = camera.Get();
    if (!level || !cam) return;
    const float w = static_cast<float>(level->ColumnLength()) * 0.7f;
    const float d = static_cast<float>(level->RowLength()) * 0.7f;
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    const float halfV = glm::radians(fieldOfView) * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * aspect);
    // Far enough that the board's width and depth both fit, with a margin.
    const float dist = margin * std::max(w * 0.5f / std::tan(halfH), d * 0.5f / std::tan(halfV)) + 1.0f;
    const glm::vec3 centre(0.0f, 0.5f, d * 0.5f);
    const glm::vec3 dir = glm::normalize(glm::vec3(0.0f, height, -back));
    cam->transform().SetPosition(centre + dir * dist);
    cam->transform().LookAt(centre);
    cam->fieldOfView = fieldOfView;
  }
};

void BuildCamera(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  const auto& ct = t["camera"];
  cam->AddComponent<Camera>()->fieldOfView = ct.value("fieldOfView", 45.0f);
  cam->AddComponent<CameraBrain>();
  GameObject* vc = GameObject::Create("CM Board");
  auto* v = vc->AddComponent<VirtualCamera>();
  v->SetPriority(0);
  auto* framing = vc->AddComponent<BoardFraming>();
  framing->camera = v;
  framing->fieldOfView = ct.value("fieldOfView", 45.0f);
  framing->height = ct.value("height", 1.55f);
  framing->back = ct.value("back", 0.55f);
  framing->margin = ct.value("margin", 1.15f);
}


}  // namespace

OSTRA_SCENE_PART(600, "camera", BuildCamera);

}  // namespace Ostra::App
