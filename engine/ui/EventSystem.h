#pragma once
// Touches and the mouse reach the UI before game code. Every frame, right
// after input is latched, the event system ray casts each touch against the
// canvases: a touch that begins over a graphic that blocks ray casts belongs
// to the UI (game gestures ask IsPointerConsumed and leave it alone), its
// press target gets OnPointerDown, then OnPointerUp when it lifts and
// OnPointerClick when it lifts over the same target.
//
// The press target is the nearest object from the hit graphic up that holds a
// Selectable (a Button), else the hit object itself; every enabled component
// on it receives the calls.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {

class Graphic;

struct PointerEventData {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};
  Ref<GameObject> pointerPress;    // the press target
  Ref<GameObject> pointerCurrent;  // what the pointer is over now
  bool eligibleForClick = false;
};

struct RaycastResult {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // drawing position: higher is in front
};

class EventSystem {
 public:
  // Every ray-cast target under a screen point, front to back.
  static void RaycastAll(const glm::vec2& screen, std::vector<RaycastResult>& out);
  // The front-most hit, or null.
  static GameObject* RaycastTop(const glm::vec2& screen);
  // A current touch (any, or this finger) is over a blocking UI element.
  static bool IsPointerOverGameObject(int fingerId = -1);
  // This finger's touch began over the UI: it is the UI's, not the game's.
  static bool IsPointerConsumed(int fingerId);
  static GameObject* CurrentSelected();
  static void SetSelected(GameObject* obj);

  // A tap on the button whose scene object has this name, delivered as a
  // real one would be (down, up, click). It goes through the hit test of a
  // finger at the button's centre: false when there is no such active button,
  // it is not interactable, or that finger would not reach it (something is
  // drawn over it, its canvas is hidden, a canvas group lets pointers through).
  static bool ClickButton(std::string_view objectName);

  // Runs the frame's pointer handling (the input phase hook calls it).
  static void Process();
  static void Reset();
};

}  // namespace Engine
