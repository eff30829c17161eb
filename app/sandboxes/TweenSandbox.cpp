// `ostra --sandbox tweens`: one cube per ease, each on its own labelled track,
// sliding out with its ease, pausing, and sliding back, forever; the last row
// hops along an animation curve. Every row is one looping sequence, so the
// rows stay in step and a person can compare the curves side by side.
#include <memory>
#include <string>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"

namespace Ostra::App {

namespace {

using namespace Engine;

constexpr int kRows = kEaseCount + 1;  // every ease, then the curve
constexpr float kRowStep = 1.0f;       // world units between rows
constexpr float kHalfHeight = kRows * kRowStep * 0.5f + 0.6f;
constexpr float kStartX = -1.4f, kEndX = 8.6f;
constexpr float kLabelWidth = 360.0f;  // of the 1080 reference width
constexpr float kRun = 1.6f, kPause = 0.5f;

// Rows of one family share a hue; In, Out and InOut get lighter.
glm::vec4 RowColour(int row) {
  if (row == 0) return {0.85f, 0.85f, 0.88f, 1};
  if (row >= kEaseCount) return {1.0f, 0.78f, 0.30f, 1};
  const int family = (row - 1) / 3, kind = (row - 1) % 3;
  const float hue = static_cast<float>(family) / 10.0f;
  const glm::vec3 base(0.5f + 0.5f * std::cos(6.283f * hue), 0.5f + 0.5f * std::cos(6.283f * (hue + 0.33f)),
                       0.5f + 0.5f * std::cos(6.283f * (hue + 0.67f)));
  return glm::vec4(glm::mix(base, glm::vec3(1.0f), 0.12f * static_cast<float>(kind)), 1.0f);
}

float RowY(int row) { return (static_cast<float>(kRows - 1) * 0.5f - static_cast<float>(row)) * kRowStep; }

// Out with the ease, a pause, back with the same ease, a pause.
void Shuttle(Transform& cube, Ease ease) {
  Sequence s = Tweens::CreateSequence();
  s.Append(Tweens::LocalMoveX(cube, kEndX, kRun).SetEase(ease))
      .AppendInterval(kPause)
      .Append(Tweens::LocalMoveX(cube, kStartX, kRun).SetEase(ease))
      .AppendInterval(kPause)
      .SetLoops(-1);
}

// The key's arc: straight along x while the height follows a hop curve.
void Hop(Transform& cube) {
  static const AnimationCurve hop{{0.0f, 0.0f, 0.0f, 3.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -3.0f, 0.0f}};
  Sequence s = Tweens::CreateSequence();
  s.Append(Tweens::LocalMoveX(cube, kEndX, kRun).SetEase(Ease::Linear))
      .Join(Tweens::LocalMoveY(cube, 0.45f, kRun).SetRelative().SetEase(hop))
      .AppendInterval(kPause)
      .Append(Tweens::LocalMoveX(cube, kStartX, kRun).SetEase(Ease::Linear))
      .Join(Tweens::LocalMoveY(cube, 0.45f, kRun).SetRelative().SetEase(hop))
      .AppendInterval(kPause)
      .SetLoops(-1);
}

void AddLabel(Transform* canvas, int row, const std::string& text) {
  GameObject* o = CreateUIObject("Label" + std::to_string(row), canvas);
  auto* rt = o->GetComponent<RectTransform>();
  // The canvas matches the screen height, so world rows map to fixed heights.
  rt->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  rt->SetPivot({0.0f, 0.5f});
  rt->SetAnchoredPosition({24.0f, RowY(row) / kHalfHeight * 960.0f});
  rt->SetSizeDelta({kLabelWidth - 30.0f, 56.0f});
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(34.0f);
  t->alignment = TextAlignment::Left;
  t->SetColor(RowColour(row));
  t->raycastTarget = false;
}

}  // namespace

void BuildTweenSandbox(Scene&) {
  Tweens::Reserve(4 * kRows);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kHalfHeight;
  camera->clearFlags = CameraClear::SolidColor;
  camera->backgroundColor = {0.08f, 0.09f, 0.14f, 1};
  // Placed so the tracks start right of the labels on a 9:16 screen.
  const float halfWidth = kHalfHeight * 9.0f / 16.0f;
  cam->GetTransform().SetPosition({kStartX - 0.6f - 2.0f * halfWidth * kLabelWidth / 1080.0f + halfWidth, 0.0f, -20.0f});

  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({35, -25, 0});
  sun->AddComponent<Light>()->intensity = 0.8f;
  RenderSettings::ambientSkyColor = {0.55f, 0.55f, 0.60f};
  RenderSettings::ambientEquatorColor = {0.45f, 0.45f, 0.50f};
  RenderSettings::ambientGroundColor = {0.35f, 0.35f, 0.38f};

  GameObject* ui = GameObject::Create("Labels");
  auto* canvas = ui->AddComponent<Canvas>();
  canvas->referenceResolution = {1080, 1920};
  canvas->matchWidthOrHeight = 1.0f;

  auto cube = Mesh::Cube();
  auto trackMat = std::make_shared<Material>("Track", "Unlit", glm::vec4(0.20f, 0.22f, 0.30f, 1));
  GameObject* board = GameObject::Create("Tracks");
  for (int row = 0; row < kRows; ++row) {
    const float y = RowY(row);
    GameObject* track = GameObject::Create("Track", &board->GetTransform());
    track->GetTransform().SetLocalPosition({(kStartX + kEndX) * 0.5f, y - 0.36f, 0.5f});
    track->GetTransform().SetLocalScale({kEndX - kStartX + 0.7f, 0.06f, 0.06f});
    track->AddComponent<MeshRenderer>(cube, trackMat)->castShadows = false;

    GameObject* c = GameObject::Create(row < kEaseCount ? EaseName(static_cast<Ease>(row)) : "Curve",
                                       &board->GetTransform());
    c->GetTransform().SetLocalPosition({kStartX, y, 0.0f});
    c->GetTransform().SetLocalScale(glm::vec3(0.6f));
    c->GetTransform().SetLocalEulerAngles({20, 30, 0});
    c->AddComponent<MeshRenderer>(cube, std::make_shared<Material>("Cube", "Lit", RowColour(row)));
    if (row < kEaseCount) {
      Shuttle(c->GetTransform(), static_cast<Ease>(row));
      AddLabel(&ui->GetTransform(), row, EaseName(static_cast<Ease>(row)));
    } else {
      Hop(c->GetTransform());
      AddLabel(&ui->GetTransform(), row, "AnimationCurve");
    }
  }
}

}  // namespace Ostra::App
