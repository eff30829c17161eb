#include "framework/utilities/Helper.h"

#include <regex>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"

namespace Halvik::Utilities {

namespace {
// The engine has no authoring editor of its own; the checks that treat the
// editor specially take the player's branch.
constexpr bool kInEditor = false;
}  // namespace

bool Helper::IsIphoneX() {
  const bool iphone = kInEditor || Engine::Device::Platform() == Engine::RuntimePlatform::IPhonePlayer;
  return iphone && Engine::Screen::width() == 1125;
}

bool Helper::IsNarrowDisplay() {
  return IsIphoneX() ||
         static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height()) < 0.56f;
}

// A display that does not report its density (dpi 0) is neither short nor big.
bool Helper::IsShortDisplay() {
  if (Engine::Screen::dpi() <= 0.0f) return false;
  return static_cast<float>(Engine::Screen::height()) / Engine::Screen::dpi() < 4.3f;
}

bool Helper::IsBigTablet() {
  if (kInEditor || Engine::Screen::dpi() <= 0.0f) return false;
  return static_cast<float>(Engine::Screen::width()) / Engine::Screen::dpi() > 5.0f;
}

int Helper::GetAndroidSDKLevel() {
  Engine::JavaBridge& java = Engine::JavaBridge::Require();
  Engine::ScopedJavaRef version(java, java.FindClass("android.os.Build$VERSION"));
  return java.GetStaticInt(version.Get(), "SDK_INT");
}

void Helper::PauseTime(float duration, std::function<void()> func) {
  _TimeTweener = Engine::Tweens::To([] { return Engine::Time::timeScale(); },
                                    [](float s) { Engine::Time::SetTimeScale(s); }, 0.0f, duration)
                     .SetUnscaledTime()
                     .OnComplete([func = std::move(func)] {
                       if (func) func();
                     });
}

void Helper::UnPauseTime() {
  _TimeTweener.Kill();
  Engine::Time::SetTimeScale(1.0f);
}

float Helper::GetNavPathLength(const glm::vec3& fromPos, const glm::vec3& toPos) {
  _navMeshPath.ClearCorners();
  if (!Engine::NavMesh::CalculatePath(fromPos, toPos, Engine::NavMesh::AllAreas, _navMeshPath)) return 0.0f;
  if (_navMeshPath.status != Engine::NavMeshPathStatus::PathComplete || _navMeshPath.corners.size() < 2) return 0.0f;
  float length = 0.0f;
  for (size_t i = 1; i < _navMeshPath.corners.size(); ++i)
    length += glm::distance(_navMeshPath.corners[i - 1], _navMeshPath.corners[i]);
  return length;
}

long long Helper::RoundUpNumbers(long long number) {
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
  static const std::regex pattern("([A-Z])([a-z])");
  return std::regex_replace(std::string(camel), pattern, " $1$2");
}

bool Helper::IsInLayerMask(int layer, int32_t layerMask) {
  return (static_cast<uint32_t>(layerMask) >> (static_cast<uint32_t>(layer) & 31u) & 1u) != 0;
}

void Helper::DeleteAllChilds(Engine::Transform& t) {
  const size_t count = t.ChildCount();
  for (size_t i = 0; i < count && t.ChildCount() > 0; ++i) Engine::GameObject::DestroyImmediate(t.GetChild(0)->gameObject());
}

std::string Helper::FullObjectPath(const Engine::GameObject& obj) {
  std::string path = obj.name();
  for (const Engine::Transform* p = obj.transform().Parent(); p; p = p->Parent()) path = p->gameObject()->name() + "/" + path;
  return path;
}

}  // namespace Halvik::Utilities
