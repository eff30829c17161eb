#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Engine {

namespace {

struct RawPointer {
  int id;
  glm::vec2 pos;
  enum { Down, Move, Up } kind;
};

struct InputState {
  std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
  std::array<bool, static_cast<size_t>(Key::Count)> pendingDown{}, pendingUp{};
  std::vector<RawPointer> raw;
  std::vector<Touch> touches;
  int width = 1080, height = 1920;
  float dpi = 420.0f;
  InputState() {
    raw.reserve(64);
    touches.reserve(16);
  }
};

InputState& S() {
  static InputState s;
  return s;
}

constexpr const char* kNames[] = {"None", "W",     "A",      "S",  "D",        "Up",  "Down", "Left",
                                  "Right", "Escape", "Space", "Return", "F1", "BackQuote"};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));

Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

}  // namespace

const char* KeyName(Key k) { return kNames[static_cast<size_t>(k)]; }

Key KeyFromName(const char* name) {
  for (size_t i = 1; i < std::size(kNames); ++i)
    if (std::strcmp(kNames[i], name) == 0) return static_cast<Key>(i);
  return Key::None;
}

bool Input::GetKeyDown(Key k) { return S().down[static_cast<size_t>(k)]; }
bool Input::GetKey(Key k) { return S().held[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(Key k) { return S().up[static_cast<size_t>(k)]; }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
const Touch& Input::GetTouch(int i) { return S().touches.at(static_cast<size_t>(i)); }
const std::vector<Touch>& Input::Touches() { return S().touches; }

void Input::FeedKey(Key k, bool isDown) {
  auto& s = S();
  const size_t i = static_cast<size_t>(k);
  if (isDown) {
    if (!s.held[i]) s.pendingDown[i] = true;
    s.held[i] = true;
  } else {
    if (s.held[i]) s.pendingUp[i] = true;
    s.held[i] = false;
  }
}

void Input::FeedPointerDown(int id, glm::vec2 pos) { S().raw.push_back({id, pos, RawPointer::Down}); }
void Input::FeedPointerMove(int id, glm::vec2 pos) { S().raw.push_back({id, pos, RawPointer::Move}); }
void Input::FeedPointerUp(int id, glm::vec2 pos) { S().raw.push_back({id, pos, RawPointer::Up}); }

void Input::CancelAllPointers() {
  auto& s = S();
  s.raw.clear();
  for (auto& t : s.touches) t.phase = TouchPhase::Canceled;
}

void Input::Latch() {
  auto& s = S();
  s.down = s.pendingDown;
  s.up = s.pendingUp;
  s.pendingDown.fill(false);
  s.pendingUp.fill(false);

  // Touches that ended last frame are gone; the rest start as stationary.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  // Every phase of a touch gets a frame of its own. A press is seen as Began
  // at the press position; whatever that finger did after it before this
  // frame (moved, or lifted: a quick click or tap) waits for the next frame,
  // and so does a new press on a finger id that ended in this one. The events
  // behind the first one that waits keep their order and wait with it.
  size_t used = 0;
  for (; used < s.raw.size(); ++used) {
    const RawPointer& r = s.raw[used];
    Touch* t = FindTouch(r.id);
    const bool over = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
    if (t && (r.kind == RawPointer::Down ? over : t->phase == TouchPhase::Began)) break;
    switch (r.kind) {
      case RawPointer::Down:
        if (!t) {
          Touch nt;
          nt.fingerId = r.id;
          nt.phase = TouchPhase::Began;
          nt.position = nt.startPosition = r.pos;
          s.touches.push_back(nt);
        }
        break;
      case RawPointer::Move:
        if (t && !over) {
          t->deltaPosition += r.pos - t->position;
          t->position = r.pos;
          if (glm::vec2(t->deltaPosition) != glm::vec2(0.0f)) t->phase = TouchPhase::Moved;
        }
        break;
      case RawPointer::Up:
        if (t && !over) {
          t->deltaPosition += r.pos - t->position;
          t->position = r.pos;
          t->phase = TouchPhase::Ended;
        }
        break;
    }
  }
  s.raw.erase(s.raw.begin(), s.raw.begin() + static_cast<std::ptrdiff_t>(used));
}

void Input::Reset() {
  auto& s = S();
  const int w = s.width, h = s.height;
  const float d = s.dpi;
  s = InputState{};
  s.width = w;
  s.height = h;
  s.dpi = d;
}

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
float Screen::Dpi() { return S().dpi; }
void Screen::Set(int width, int height, float dpi) {
  S().width = width;
  S().height = height;
  S().dpi = dpi;
}

}  // namespace Engine
