/*
 * Lays out UI rectangles from parent to child. Each setter stores its value and runs Apply, which
 * recomputes this element and then walks down, leaving alone descendants whose inputs are
 * unchanged. What layout reads from its neighbours is cached by Link against the hierarchy
 * version, and a serial on each rectangle tells its children when the pivot or size they depend on
 * has changed. A parent must be laid out before its children, since they read its finished size.
 * Corners and hit tests then come from the world matrix.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace Engine {

GameObject* CreateUIObject(std::string name, Transform* parent) {
  GameObject* o = GameObject::Create(std::move(name), parent);
  o->AddComponent<RectTransform>();
  return o;
}

void RectTransform::SetAnchorMin(const glm::vec2& v) {
  anchorMin_ = v;
  Apply();
}
void RectTransform::SetAnchorMax(const glm::vec2& v) {
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}
void RectTransform::SetPivot(const glm::vec2& v) {
  pivot_ = v;
  Apply();
}
void RectTransform::SetAnchoredPosition(const glm::vec2& v) {
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::SetSizeDelta(const glm::vec2& v) {
  sizeDelta_ = v;
  Apply();
}

void RectTransform::SetSize(const glm::vec2& size) {
  const RectTransform* p = ParentRect();
  const glm::vec2 parentSize = p ? p->size_ : glm::vec2(0.0f);
  // Inverse of the size formula in ApplySelf: under a parent 400 wide with anchors 0.25 to 0.75, a
  // size of 250 gives a sizeDelta of 250 - 200 = 50.
  sizeDelta_ = size - parentSize * (anchorMax_ - anchorMin_);
  Apply();
}

void RectTransform::Stretch() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  Apply();
}

Rect RectTransform::GetRect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

RectTransform* RectTransform::ParentRect() const {
  Transform* p = GetTransform().Parent();
  return p ? p->GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::Link() {
  linkedAt_ = HierarchyVersion();
  canvas_ = GetComponent<Canvas>();
  rootCanvas_ = canvas_ && canvas_->IsRootCanvas();
  parentRect_ = ParentRect();
  childRects_.clear();
  for (Transform* child : GetTransform().Children())
    if (auto* rt = child->GetGameObject()->GetComponent<RectTransform>()) childRects_.push_back(rt);
}

namespace {
// One counter serves all rectangles, so a child moved to another parent cannot match the old
// serial by chance. It starts at 1, leaving 0 for "no parent" or "never laid out".
uint64_t NextSerial() {
  static uint64_t n = 0;
  return ++n;
}

// Comparing bytes lets a NaN equal itself, so it does not force a new layout on each pass.
bool SameBits(const glm::vec2& a, const glm::vec2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void RectTransform::ApplySelf() {
  if (linkedAt_ != HierarchyVersion()) Link();
  const glm::vec2 oldPivot = pivot_, oldSize = size_;
  if (Canvas* c = canvas_; c && rootCanvas_) {
    // A root canvas covers the screen; its units are pixels over the scale factor.
    const float s = c->ScaleFactor();
    const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    anchorMin_ = anchorMax_ = pivot_ = glm::vec2(0.5f);
    anchoredPosition_ = {0, 0};
    size_ = sizeDelta_ = screen / s;
    const Transform* parent = GetTransform().Parent();
    const glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1.0f);
    GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    // Dividing by the parent's scale cancels it, so one canvas unit spans s pixels: a 1920x1080
    // screen with s = 2 is 960x540 units.
    GetTransform().SetLocalScale({s / ps.x, s / ps.y, s / ps.z});
    GetTransform().SetPosition({screen * 0.5f, 0.0f});
    laidOut_ = false;  // laid out again every time
  } else {
    const RectTransform* p = parentRect_;
    const Rect pr = p ? p->GetRect() : Rect{};
    size_ = glm::vec2(pr.width, pr.height) * (anchorMax_ - anchorMin_) + sizeDelta_;
    // Measured from the parent's pivot: in a parent 400 wide with pivot 0.5, both anchors at 1
    // give -200 + 400 = 200, and an anchoredPosition of -10 puts the pivot at 190.
    const glm::vec2 anchorRef = pr.Min() + glm::vec2(pr.width, pr.height) * glm::mix(anchorMin_, anchorMax_, pivot_);
    const glm::vec2 at = anchorRef + anchoredPosition_;
    GetTransform().SetLocalPosition({at, GetTransform().LocalPosition().z});
    parentSerial_ = p ? p->serial_ : 0;
    laidAt_ = at;
    laidOut_ = true;
  }
  // Moving alone keeps the serial, because children are placed relative to the pivot and their
  // local layout still holds.
  if (serial_ == 0 || !SameBits(pivot_, oldPivot) || !SameBits(size_, oldSize)) serial_ = NextSerial();
}

bool RectTransform::Current() const {
  if (!laidOut_ || linkedAt_ != HierarchyVersion()) return false;
  if ((parentRect_ ? parentRect_->serial_ : 0) != parentSerial_) return false;
  // Catches a Transform moved by other code since the last layout; such an element is laid out
  // again and returns to its anchored place.
  const glm::vec2 at(GetGameObject()->GetTransform().LocalPosition());
  return SameBits(at, laidAt_);
}

void RectTransform::ApplyBelow() {
  // By index: Link may run again below only for another rect's own list.
  for (size_t i = 0; i < childRects_.size(); ++i) {
    RectTransform* child = childRects_[i];
    if (!child->Current()) child->ApplySelf();
    // Descends even when the child is current, since something deeper may have been moved or
    // relinked on its own.
    child->ApplyBelow();
  }
}

void RectTransform::Apply() {
  ApplySelf();
  ApplyBelow();
}

void RectTransform::CollectBelow(std::vector<RectTransform*>& out) {
  for (size_t i = 0; i < childRects_.size(); ++i) {
    RectTransform* child = childRects_[i];
    out.push_back(child);
    // The child's own list must be fresh before recursing into it. Each rectangle lands in the
    // list ahead of its descendants, the order ApplyTree relies on.
    if (child->linkedAt_ != HierarchyVersion()) child->Link();
    child->CollectBelow(out);
  }
}

void RectTransform::ApplyTree() {
  ApplySelf();
  const uint64_t at = HierarchyVersion();
  if (treeAt_ != at) {
    tree_.clear();
    CollectBelow(tree_);
    treeAt_ = at;
  }
  for (RectTransform* r : tree_) {
    // After a hierarchy change the remaining pointers in the list may be stale, so they are not
    // touched.
    if (HierarchyVersion() != at) {  // changed by a layout write: the rest goes the long way
      treeAt_ = 0;
      ApplyBelow();
      return;
    }
    if (!r->Current()) r->ApplySelf();
  }
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
  const Rect r = GetRect();
  const glm::mat4 m = GetTransform().LocalToWorld();
  const glm::vec2 c[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(c[i], 0.0f, 1.0f));
}

Rect RectTransform::ScreenRect() const {
  glm::vec3 c[4];
  GetWorldCorners(c);
  glm::vec2 lo(c[0]), hi(c[0]);
  for (auto& p : c) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& p) const {
  glm::vec3 c[4];
  GetWorldCorners(c);
  // Inside a convex quad: the same side of every edge.
  float sign = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 a(c[i]), b(c[(i + 1) % 4]);
    // The cross product's sign tells which side of the edge the point is on. Zero means on the
    // edge's line and leaves the decision to the other edges, so border points count as inside.
    // Either winding works, as with a mirrored scale.
    const float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cr == 0.0f) continue;
    if (sign == 0.0f) sign = cr;
    else if ((cr > 0.0f) != (sign > 0.0f)) return false;
  }
  return sign != 0.0f;  // a collapsed rectangle contains nothing
}

}  // namespace Engine
