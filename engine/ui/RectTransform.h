#pragma once
// The rectangle of a UI element, beside its Transform. Anchors are fractions
// of the parent's rectangle; the element's size is the anchored span plus
// sizeDelta; its pivot sits at the anchor reference point plus
// anchoredPosition. Layout writes the Transform's local position, so an
// element's world position on a screen-space canvas is in screen pixels
// (origin bottom left) and the Transform's scale and rotation apply about the
// pivot.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const glm::vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  const char* TypeName() const override { return "RectTransform"; }

  const glm::vec2& AnchorMin() const { return anchorMin_; }
  const glm::vec2& AnchorMax() const { return anchorMax_; }
  const glm::vec2& Pivot() const { return pivot_; }
  const glm::vec2& AnchoredPosition() const { return anchoredPosition_; }
  const glm::vec2& SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const glm::vec2& v);
  void SetAnchorMax(const glm::vec2& v);
  void SetAnchors(const glm::vec2& min, const glm::vec2& max);
  void SetPivot(const glm::vec2& v);
  void SetAnchoredPosition(const glm::vec2& v);
  void SetSizeDelta(const glm::vec2& v);
  // Sets sizeDelta so the rectangle has this size under the current anchors.
  void SetSize(const glm::vec2& size);
  // Stretches over the whole parent.
  void Stretch();

  // The rectangle in local units, relative to the pivot.
  Rect GetRect() const;
  glm::vec2 Size() const { return size_; }
  // World corners: bottom left, top left, top right, bottom right.
  void GetWorldCorners(glm::vec3 out[4]) const;
  // The screen-aligned bounds of the world corners.
  Rect ScreenRect() const;
  // Inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(const glm::vec2& p) const;

  // Recomputes this element and its descendants from the parent's rectangle.
  // A descendant whose parent's rectangle, links and laid-out position are
  // as it last left them keeps what it has (its own values only change
  // through the setters, which lay it out at once).
  void Apply();
  // Apply for the top of a tree laid out every frame (a root canvas): the
  // same visits over a list of the rects below, made once per hierarchy change.
  void ApplyTree();
  RectTransform* ParentRect() const;

  void Awake() override { Apply(); }

 private:
  // What layout reads of the objects around, found once per hierarchy change.
  void Link();
  void ApplySelf();
  void ApplyBelow();
  void CollectBelow(std::vector<RectTransform*>& out);
  // Laid out already, and nothing it reads has changed since.
  bool Current() const;
  uint64_t linkedAt_ = 0;
  Canvas* canvas_ = nullptr;  // on this object
  bool rootCanvas_ = false;
  RectTransform* parentRect_ = nullptr;
  std::vector<RectTransform*> childRects_;
  // Changes whenever the rectangle the children read (pivot, size) changes.
  uint64_t serial_ = 0;
  uint64_t parentSerial_ = 0;  // the parent's serial when last laid out
  bool laidOut_ = false;
  glm::vec2 laidAt_{0.0f};  // the local position layout last wrote
  // ApplyTree's list: the rects ApplyBelow reaches, in the order it does.
  std::vector<RectTransform*> tree_;
  uint64_t treeAt_ = 0;
  glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, anchoredPosition_{0.0f}, sizeDelta_{100.0f};
  glm::vec2 size_{100.0f};
};

// A scene object with a RectTransform, under parent.
GameObject* CreateUIObject(std::string name, Transform* parent);

}  // namespace Engine
