#pragma once
// Small stateless services any game on the framework can use: platform and
// display checks, number rounding, text and scene-object utilities, list
// shuffle, and the Android API level.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Handle.h"
#include "engine/navigation/Navigation.h"
#include "engine/tween/Tween.h"
#include "framework/utilities/RandomNumber.h"

namespace Engine {
class Button;
class Canvas;
class Text;
}  // namespace Engine

namespace Halvik::Utilities {

class Helper {
 public:
  static constexpr long long NUMBER_1000_ONE = 1000;
  static constexpr long long NUMBER_1000_THOUSAND = 1000000;
  static constexpr long long NUMBER_1000_MILLION = 1000000000;
  static constexpr long long NUMBER_1000_BILLION = 1000000000000;

  // Fixed when the program is built, from its target platform.
  static constexpr bool IsAndroid();
  static constexpr bool IsIOS();
  static constexpr bool IsStandAlone();
  static constexpr bool IsStandAloneOSX();
  static constexpr bool IsStandAloneWIN();
  static constexpr bool IsStandAloneLinux();
  static constexpr bool IsTouchDevice() { return IsAndroid() || IsIOS(); }
  static constexpr bool IsMobilePlatform() { return IsAndroid() || IsIOS(); }

  // From the screen: the iPhone X width, aspect ratio, height and width in inches.
  static bool IsIphoneX();
  static bool IsNarrowDisplay();
  static bool IsShortDisplay();
  static bool IsBigTablet();

  // The Android API level (Build.VERSION.SDK_INT) through the Java bridge;
  // a failed read throws Engine::JavaError.
  static int GetAndroidSDKLevel();

  // Rounds down to a coarse unit (a thousand, a million or a billion) and
  // then up by half or whole units; see the .cpp for the steps.
  static long long RoundUpNumbers(long long number);
  // A space before every capital followed by a small letter:
  // "CameraFollowMode" gives " Camera Follow Mode".
  static std::string GetSentenceFromCamelCase(std::string_view camel);
  // Bit (layer mod 32) of the mask.
  static bool IsInLayerMask(int layer, int32_t layerMask);
  // Destroys every child of t now, not at the end of the frame.
  static void DeleteAllChilds(Engine::Transform& t);
  // "Root/Parent/Object".
  static std::string FullObjectPath(const Engine::GameObject& obj);

  // Counts the label from `from` to `to` over duration seconds (default ease),
  // showing prefix + number + suffix. The tween dies with the label's object.
  static Engine::Tween AnimateNumberForText(Engine::Text* txt, int from, int to, float duration,
                                            std::string prefix = "$", std::string suffix = "",
                                            std::function<void()> onComplete = nullptr);

  // Whether a touch is down and the UI ray cast at pos hits anything.
  static bool IsTouchingUIElement(const glm::vec2& pos);
  // Whether a touch is down and the UI ray cast at pos hits obj or something below it.
  static bool IsTouchingUIElement(const Engine::GameObject* obj, const glm::vec2& pos);
  // The button of the front-most UI hit at pos that has one; none when no touch is down.
  static Engine::Button* TopUIButtonUnderPointer(const glm::vec2& pos);
  // A screen position in the canvas's units.
  static glm::vec2 GetScaledUIPosFromScreenPos(const Engine::Canvas& canvas, const glm::vec2& screenPos);

  // A coloured cube at a world position, under parent when given.
  static Engine::GameObject* CreateDebugCube(const glm::vec3& pos, const glm::vec3& size, const glm::vec4& color,
                                             Engine::Transform* parent = nullptr);
  // A horizontal circle of 30 segments, drawn for this frame only (the
  // object "DebugLines" carries every debug line of the frame).
  static void DrawDebugCircle(const glm::vec3& center, float radius, const glm::vec4& color);

  // Tweens the time scale from its current value to 0 over duration seconds
  // of real time (the default ease), then calls func.
  static void PauseTime(float duration, std::function<void()> func = nullptr);
  // Stops a pause under way without calling its func; the time scale is 1 again.
  static void UnPauseTime();

  // Length of the navigation-mesh path over all areas; 0 when there is no
  // path, the path is not complete, or it has fewer than two corners.
  static float GetNavPathLength(const glm::vec3& fromPos, const glm::vec3& toPos);

  // In-place Fisher-Yates shuffle over the shared random generator.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (int n = static_cast<int>(list.size()); n > 1; --n) {
      const int k = RandomNumber::GetNextRandomNumber(n);
      std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n - 1)]);
    }
  }

 private:
  static inline Engine::Tween _TimeTweener;
  // Reused by every GetNavPathLength.
  static inline Engine::NavMeshPath _navMeshPath;
};

constexpr bool Helper::IsAndroid() {
#if defined(__ANDROID__)
  return true;
#else
  return false;
#endif
}

constexpr bool Helper::IsIOS() {
#if defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
  return true;
#else
  return false;
#endif
}

constexpr bool Helper::IsStandAloneOSX() {
#if defined(__APPLE__) && !defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
  return true;
#else
  return false;
#endif
}

constexpr bool Helper::IsStandAloneWIN() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

constexpr bool Helper::IsStandAloneLinux() {
#if defined(__linux__) && !defined(__ANDROID__)
  return true;
#else
  return false;
#endif
}

constexpr bool Helper::IsStandAlone() { return IsStandAloneOSX() || IsStandAloneWIN() || IsStandAloneLinux(); }

}  // namespace Halvik::Utilities
