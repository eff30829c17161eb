#pragma once
// Keys that went down this frame, the current touches, and the screen. Fed by
// the platform backend (SDL2 in a window, the input script headless) before
// each frame; read by components during it. Positions are pixels with the
// origin at the bottom left, y up.
//
// Usage:
//   Input::FeedKey(Key::Space, true);  // the backend, between frames
//   Input::FeedPointerDown(0, {540, 200});
//   Runtime::Frame(1.0 / 60.0);        // latches what came in, then runs the frame
//   bool jump = Input::GetKeyDown(Key::Space);  // true in this frame only
//   const Touch& finger = Input::GetTouch(0);   // Began, at {540, 200}
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

enum class Key : uint8_t {
  None, W, A, S, D, Up, Down, Left, Right, Escape, Space, Return, F1, BackQuote, Count
};
const char* KeyName(Key k);
Key KeyFromName(const char* name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  glm::vec2 startPosition{0.0f};
};

class Input {
 public:
  static bool GetKeyDown(Key k);  // went down this frame
  static bool GetKey(Key k);      // held
  static bool GetKeyUp(Key k);
  static int TouchCount();
  static const Touch& GetTouch(int i);
  static const std::vector<Touch>& Touches();

  // Backend side: raw events between frames.
  static void FeedKey(Key k, bool down);
  static void FeedPointerDown(int id, glm::vec2 pos);
  static void FeedPointerMove(int id, glm::vec2 pos);
  static void FeedPointerUp(int id, glm::vec2 pos);
  static void CancelAllPointers();
  // Turns the raw events since the last frame into this frame's state.
  static void Latch();
  static void Reset();
};

class Screen {
 public:
  static int Width();
  static int Height();
  static float Dpi();  // 0 when the display does not say
  static void Set(int width, int height, float dpi);
};

}  // namespace Engine
