/*
 * Keeps the list of enabled canvases and answers what UI code asks of the hierarchy: a canvas's
 * scale, whether it is a root, which canvas decides its sorting, and the combined CanvasGroup
 * state over an object. Canvases join the list in OnEnable and leave it in OnDisable. The answers
 * come from walks up the parents, and HierarchyVersion() tells when a remembered walk is stale.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {
std::vector<Canvas*>& Canvases() {
  static std::vector<Canvas*> c;
  return c;
}
uint64_t NextStamp() {
  static uint64_t n = 0;
  return ++n;
}
}  // namespace

const std::vector<Canvas*>& Canvas::AllCanvases() { return Canvases(); }

float Canvas::ScaleFactor() const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  // Clamping to one pixel keeps the logarithms finite when the screen reports zero size.
  const float w = static_cast<float>(std::max(1, Screen::Width()));
  const float h = static_cast<float>(std::max(1, Screen::Height()));
  // Blend in log space, so matching halfway between width and height is fair to both.
  const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  // With a 1000x1000 reference on a 2000x500 screen, lw is 1 and lh is -1, so a match of 0.5 gives
  // a scale of 1; averaging the ratios 2 and 0.5 would give 1.25.
  return std::exp2(lw + (lh - lw) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

bool Canvas::IsRootCanvas() const {
  if (rootAt_ == HierarchyVersion()) return root_;
  rootAt_ = HierarchyVersion();
  root_ = true;
  for (Transform* t = GetTransform().Parent(); t && root_; t = t->Parent())
    if (t->GetGameObject()->GetComponent<Canvas>()) root_ = false;
  return root_;
}

// Climbs to the nearest canvas that is a root or overrides sorting, starting with this one.
Canvas* Canvas::SortingCanvas() {
  Canvas* c = this;
  while (!c->IsRootCanvas() && !c->overrideSorting) {
    Transform* t = c->GetTransform().Parent();
    Canvas* up = nullptr;
    for (; t && !up; t = t->Parent()) up = t->GetGameObject()->GetComponent<Canvas>();
    if (!up) break;
    c = up;
  }
  return c;
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  UISystem::Install();
  stamp_ = NextStamp();
  Canvases().push_back(this);
  if (auto* rt = GetComponent<RectTransform>()) rt->Apply();
}

void Canvas::OnDisable() { std::erase(Canvases(), this); }

namespace {
// Folds one group into what the groups below it allow; true when the walk
// stops here.
bool Fold(GroupState& s, const CanvasGroup& g) {
  if (!g.Enabled()) return false;
  s.alpha *= g.alpha;
  s.interactable = s.interactable && g.interactable;
  s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
  return g.ignoreParentGroups;
}

bool IsRootCanvasObject(const GameObject* o) {
  const Canvas* c = o->GetComponent<Canvas>();
  return c && c->IsRootCanvas();
}
}  // namespace

GroupState GroupStateOf(const GameObject* obj) {
  GroupState s;
  for (const Transform* t = &obj->GetTransform(); t; t = t->Parent()) {
    const GameObject* o = t->GetGameObject();
    if (auto* g = o->GetComponent<CanvasGroup>(); g && Fold(s, *g)) break;
    // Tested after the fold, so a group on the root canvas's own object still counts.
    if (IsRootCanvasObject(o)) break;
  }
  return s;
}

GroupState GroupChain::Of(const GameObject* obj) {
  if (obj != obj_ || at_ != HierarchyVersion()) {
    obj_ = obj;
    at_ = HierarchyVersion();
    groups_.clear();
    for (const Transform* t = &obj->GetTransform(); t; t = t->Parent()) {
      const GameObject* o = t->GetGameObject();
      if (auto* g = o->GetComponent<CanvasGroup>()) groups_.push_back(g);
      if (IsRootCanvasObject(o)) break;
    }
  }
  GroupState s;
  // Only the group list is cached; values are folded afresh, so changes to alpha or
  // ignoreParentGroups show without a hierarchy change.
  for (const CanvasGroup* g : groups_)
    if (Fold(s, *g)) break;
  return s;
}

}  // namespace Engine
