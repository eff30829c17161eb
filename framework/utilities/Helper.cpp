/*
 * Static helpers that mostly stand alone: display checks, touch tests against the UI, debug
 * drawing, number and text formatting, and scene-object work. A few share state between calls.
 * PauseTime and UnPauseTime work on one stored tween, GetNavPathLength refills one path object,
 * and the debug lines of a frame gather in one mesh that a hook empties at the next frame's input
 * phase.
 */
#include "framework/utilities/Helper.h"

#include <cmath>
#include <memory>
#include <regex>

#include <glm/gtc/constants.hpp>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Halvik::Utilities {

namespace {
// The engine has no authoring editor of its own; the checks that treat the
// editor specially take the player's branch.
constexpr bool kInEditor = false;

constexpr int kCircleSegments = 30;
constexpr float kDebugLineWidth = 0.02f;

// The frame's debug lines: one persistent object whose mesh is emptied at the
// start of every frame, so what is drawn shows for that frame only.
Engine::Mesh* DebugLinesMesh() {
  static Engine::Ref<Engine::MeshRenderer> renderer;
  static std::shared_ptr<Engine::Mesh> mesh;
  // The handle reads as none if the object was destroyed, and then a new mesh and object are made.
  // The hook is a static initialiser, so it is added only once; it captures nothing and clears
  // whichever mesh is current.
  if (!renderer) {
    static const int hook = Engine::Runtime::AddHook(Engine::Phase::Input, [] {
      if (mesh) mesh->Clear();
    });
    (void)hook;
    mesh = std::make_shared<Engine::Mesh>();
    auto material = std::make_shared<Engine::Material>("DebugLines", "Unlit");
    // The strip is flat, so without this it would vanish when seen from one side.
    material->cull = Engine::CullMode::Off;
    Engine::GameObject* obj = Engine::GameObject::Create("DebugLines");
    Engine::GameObject::DontDestroyOnLoad(obj);
    auto* r = obj->AddComponent<Engine::MeshRenderer>(mesh, material);
    r->castShadows = false;
    renderer = r;
  }
  return mesh.get();
}

// A thin strip from a to b, lying flat so that a horizontal line shows from above.
void AddDebugLine(Engine::Mesh& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) {
  const glm::vec3 d = b - a;
  // The cross product with the up axis gives a horizontal vector at right angles to the line. For
  // a line along x it is (0, 0, 1), scaled to half the width, 0.01. For a vertical line it shrinks
  // to zero, so the x axis is used and nothing is divided by zero.
  glm::vec3 side = glm::cross(d, glm::vec3(0, 1, 0));
  const float len = glm::length(side);
  side = len > 1e-6f ? side / len * (kDebugLineWidth * 0.5f) : glm::vec3(kDebugLineWidth * 0.5f, 0, 0);
  auto v = [&](const glm::vec3& p) {
    Engine::Vertex vert;
    vert.position = p;
    vert.color = color;
    return mesh.AddVertex(vert);
  };
  mesh.AddQuad(v(a - side), v(b - side), v(b + side), v(a + side));
}

}  // namespace

bool Helper::IsIphoneX() {
  const bool iphone = kInEditor || Engine::Device::Platform() == Engine::RuntimePlatform::IPhonePlayer;
  return iphone && Engine::Screen::Width() == 1125;
}

bool Helper::IsNarrowDisplay() {
  // Divided as floats, because whole-number division would give 0 for any portrait screen. 1080 x
  // 1920 gives 0.5625 and is not narrow; 1080 x 2340 gives about 0.46 and is.
  return IsIphoneX() ||
         static_cast<float>(Engine::Screen::Width()) / static_cast<float>(Engine::Screen::Height()) < 0.56f;
}

// A display that does not report its density (dpi 0) is neither short nor big.
bool Helper::IsShortDisplay() {
  if (Engine::Screen::Dpi() <= 0.0f) return false;
  // Pixels over dots per inch gives inches: 1920 pixels at 480 dpi is 4.0, which is short.
  return static_cast<float>(Engine::Screen::Height()) / Engine::Screen::Dpi() < 4.3f;
}

bool Helper::IsBigTablet() {
  if (kInEditor || Engine::Screen::Dpi() <= 0.0f) return false;
  return static_cast<float>(Engine::Screen::Width()) / Engine::Screen::Dpi() > 5.0f;
}

int Helper::GetAndroidSDKLevel() {
  Engine::JavaBridge& java = Engine::JavaBridge::Require();
  // Java's binary name for a nested class joins it to the outer one with a dollar sign.
  Engine::ScopedJavaRef version(java, java.FindClass("android.os.Build$VERSION"));
  return java.GetStaticInt(version.Get(), "SDK_INT");
}

Engine::Tween Helper::AnimateNumberForText(Engine::Text* txt, int from, int to, float duration, std::string prefix,
                                          std::string suffix, std::function<void()> onComplete) {
  Engine::Ref<Engine::Text> label = txt;
  // The strings live on the heap so the setter stays small enough to store inline.
  auto affix = std::make_shared<std::pair<std::string, std::string>>(std::move(prefix), std::move(suffix));
  Engine::Tween t = Engine::Tweens::Value<int>(from, to, duration, [label, affix](int v) {
    // The label is looked up at each step, so the setter writes nothing when txt was null or the
    // label is gone.
    if (Engine::Text* l = label.Get()) l->SetText(affix->first + std::to_string(v) + affix->second);
  });
  if (txt) t.SetTarget(txt->GetGameObject());
  if (onComplete) t.OnComplete([cb = std::move(onComplete)] { cb(); });
  return t;
}

bool Helper::IsTouchingUIElement(const glm::vec2& pos) {
  if (Engine::Input::TouchCount() == 0) return false;
  std::vector<Engine::RaycastResult> hits;
  Engine::EventSystem::RaycastAll(pos, hits);
  return !hits.empty();
}

bool Helper::IsTouchingUIElement(const Engine::GameObject* obj, const glm::vec2& pos) {
  if (!obj || Engine::Input::TouchCount() == 0) return false;
  std::vector<Engine::RaycastResult> hits;
  Engine::EventSystem::RaycastAll(pos, hits);
  // Climbs from each hit through its parents, so touching a label inside obj counts as touching
  // obj.
  for (const Engine::RaycastResult& h : hits)
    for (const Engine::Transform* t = h.gameObject ? &h.gameObject->GetTransform() : nullptr; t; t = t->Parent())
      if (t->GetGameObject() == obj) return true;
  return false;
}

Engine::Button* Helper::TopUIButtonUnderPointer(const glm::vec2& pos) {
  if (Engine::Input::TouchCount() == 0) return nullptr;
  std::vector<Engine::RaycastResult> hits;
  Engine::EventSystem::RaycastAll(pos, hits);
  // Only the hit object itself is asked, not its parents. A label lying over its button has no
  // Button, so the search moves on to the next hit.
  for (const Engine::RaycastResult& h : hits)
    if (h.gameObject)
      if (auto* b = h.gameObject->GetComponent<Engine::Button>()) return b;
  return nullptr;
}

glm::vec2 Helper::GetScaledUIPosFromScreenPos(const Engine::Canvas& canvas, const glm::vec2& screenPos) {
  // Both axes are divided by the x scale, so the canvas must be scaled evenly. At scale 2, (300,
  // 200) becomes (150, 100).
  return screenPos / canvas.GetTransform().LocalScale().x;
}

Engine::GameObject* Helper::CreateDebugCube(const glm::vec3& pos, const glm::vec3& size, const glm::vec4& color,
                                            Engine::Transform* parent) {
  Engine::GameObject* cube = Engine::GameObject::Create("Cube", parent);
  cube->GetTransform().SetPosition(pos);
  // Unlike the position, the size is local, so a scaled parent scales the cube further.
  cube->GetTransform().SetLocalScale(size);
  cube->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(),
                                           std::make_shared<Engine::Material>("Default-Material", "Lit", color));
  return cube;
}

void Helper::DrawDebugCircle(const glm::vec3& center, float radius, const glm::vec4& color) {
  Engine::Mesh& mesh = *DebugLinesMesh();
  // Starts at angle 0; the last step, 30 of 30, is a full turn and closes the circle.
  glm::vec3 from(center.x + radius, center.y, center.z);
  for (int i = 1; i <= kCircleSegments; ++i) {
    const float a = static_cast<float>(i) / kCircleSegments * glm::two_pi<float>();
    const glm::vec3 to(center.x + std::cos(a) * radius, center.y, center.z + std::sin(a) * radius);
    AddDebugLine(mesh, from, to, color);
    from = to;
  }
  mesh.MarkChanged();
}

void Helper::PauseTime(float duration, std::function<void()> func) {
  // Runs on unscaled time, since a tween slowed by the very scale it lowers would never finish. It
  // is stored so that UnPauseTime can stop it.
  _TimeTweener = Engine::Tweens::To([] { return Engine::Time::TimeScale(); },
                                    [](float s) { Engine::Time::SetTimeScale(s); }, 0.0f, duration)
                     .SetUnscaledTime()
                     .OnComplete([func = std::move(func)] {
                       if (func) func();
                     });
}

void Helper::UnPauseTime() {
  // Killed before the scale is set, or a running pause would pull it down again at its next step.
  _TimeTweener.Kill();
  Engine::Time::SetTimeScale(1.0f);
}

float Helper::GetNavPathLength(const glm::vec3& fromPos, const glm::vec3& toPos) {
  // Drops the corners left by the previous query.
  _navMeshPath.ClearCorners();
  if (!Engine::NavMesh::CalculatePath(fromPos, toPos, Engine::NavMesh::AllAreas, _navMeshPath)) return 0.0f;
  if (_navMeshPath.status != Engine::NavMeshPathStatus::PathComplete || _navMeshPath.corners.size() < 2) return 0.0f;
  float length = 0.0f;
  // Adds up the straight pieces: corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7.
  for (size_t i = 1; i < _navMeshPath.corners.size(); ++i)
    length += glm::distance(_navMeshPath.corners[i - 1], _navMeshPath.corners[i]);
  return length;
}

long long Helper::RoundUpNumbers(long long number) {
  // The largest unit that fits is chosen, and a thousand also serves everything smaller. In
  // millions, a rest under about 0.3 of the unit is dropped, under 0.8 becomes half a unit, and
  // above that a whole one: 1,234,000 gives 1,000,000, 1,450,000 gives 1,500,000 and 1,850,000
  // gives 2,000,000. Below a thousand, whole is 0, so 200 gives 0 and 450 gives 500.
  const long long unit = number >= NUMBER_1000_MILLION    ? NUMBER_1000_MILLION
                         : number >= NUMBER_1000_THOUSAND ? NUMBER_1000_THOUSAND
                                                          : NUMBER_1000_ONE;
  const long long whole = number / unit;
  const long long rest = number - whole * unit;
  // Compared and summed in single precision, as the label code this serves
  // always did; large results carry float error (12,900,000,000 -> 12,999,999,488).
  const float u = static_cast<float>(unit);
  const float r = static_cast<float>(rest);
  const float step = r >= 0.8f * u ? 1.0f : r >= 0.3f * u ? 0.5f : 0.0f;
  return static_cast<long long>(static_cast<float>(whole * unit) + step * u);
}

std::string Helper::GetSentenceFromCamelCase(std::string_view camel) {
  // Static, so the pattern is compiled once. A run of capitals stays together up to its last one:
  // "HTTPServer" gives "HTTP Server".
  static const std::regex pattern("([A-Z])([a-z])");
  return std::regex_replace(std::string(camel), pattern, " $1$2");
}

bool Helper::IsInLayerMask(int layer, int32_t layerMask) {
  // The layer wraps at 32, so layer 33 tests bit 1; an unwrapped shift of 32 or more would be
  // undefined.
  return (static_cast<uint32_t>(layerMask) >> (static_cast<uint32_t>(layer) & 31u) & 1u) != 0;
}

void Helper::DeleteAllChilds(Engine::Transform& t) {
  // Each destroyed child leaves the list, so the next one is again at index 0. The starting count
  // bounds the loop, even if a destruction adds children.
  const size_t count = t.ChildCount();
  for (size_t i = 0; i < count && t.ChildCount() > 0; ++i) Engine::GameObject::DestroyImmediate(t.GetChild(0)->GetGameObject());
}

std::string Helper::FullObjectPath(const Engine::GameObject& obj) {
  std::string path = obj.Name();
  // Walks up to the root, putting each parent's name in front.
  for (const Engine::Transform* p = obj.GetTransform().Parent(); p; p = p->Parent()) path = p->GetGameObject()->Name() + "/" + path;
  return path;
}

}  // namespace Halvik::Utilities
