#pragma once
// Screen-space canvases and canvas groups.
//
// Canvases draw in ascending sortingOrder (ties: the one enabled first). A
// canvas nested in another draws in place within its parent unless it
// overrides sorting. A disabled Canvas component hides its elements and takes
// them out of the ray cast, while its object and scripts keep running.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace Engine {

class CanvasGroup;
class Graphic;

struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class Canvas : public Component {
 public:
  const char* TypeName() const override { return "Canvas"; }

  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting = false;  // nested canvases only
  // Scale with the screen: 0 x 0 keeps one unit per pixel; otherwise units
  // are scaled so the reference resolution fits, matching width (0) or height (1).
  glm::vec2 referenceResolution{0.0f};
  float matchWidthOrHeight = 0.0f;

  float ScaleFactor() const;
  bool IsRootCanvas() const;
  // The nearest canvas that draws this one (itself when it sorts on its own).
  Canvas* SortingCanvas();
  static const std::vector<Canvas*>& AllCanvases();
  uint64_t EnableStamp() const { return stamp_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 // UI system side: the objects this canvas draws, in drawing order, found
  // once per hierarchy change (what is on or off is read every frame).
  struct Node {
    GameObject* object;
    Canvas* canvas;       // a nested canvas on the object, or null
    CanvasGroup* group;   // or null
    uint32_t graphicsBegin, graphicsEnd;  // into drawGraphics
    uint32_t end;         // the node after this one's subtree
    int32_t parent;       // node index, -1 for the canvas's own object
  };
  std::vector<Node> drawNodes;
  std::vector<Graphic*> drawGraphics;
  std::vector<GroupState> drawStates;
  uint64_t drawNodesAt = 0;

 private:
  int sortingOrder_ = 0;
  uint64_t stamp_ = 0;
  mutable uint64_t rootAt_ = 0;
  mutable bool root_ = true;
};

class CanvasGroup : public Component {
 public:
  const char* TypeName() const override { return "CanvasGroup"; }
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the groups above an object allow: alpha product, interactable, blocks raycasts.
GroupState GroupStateOf(const GameObject* obj);

// GroupStateOf for one object asked every frame: the groups between it and
// its root canvas are found once per hierarchy change, what they allow is
// read at each call.
class GroupChain {
 public:
  GroupState Of(const GameObject* obj);

 private:
  const GameObject* obj_ = nullptr;
  uint64_t at_ = 0;
  std::vector<const CanvasGroup*> groups_;
};

}  // namespace Engine
