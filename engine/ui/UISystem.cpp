/*
 * Builds one flat, ordered list of the graphics to draw, each with the alpha and input flags its
 * canvas groups give it. Refresh sorts the canvases that start a walk, and Visit appends what each
 * walk finds, using a flattened tree cached on the canvas. Draw then populates the overlay from
 * that list, so Refresh has to run first; Install registers it as a pre-render step.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Statics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

struct State {
  bool installed = false;
  std::vector<Canvas*> roots;
  std::vector<UISystem::Entry> list;
  State() {
    roots.reserve(32);
    list.reserve(256);
  }
};

State& S() {
  static State s;
  return s;
}

// The canvas's objects in the order a walk down its tree meets them, with
// their nested canvases, groups and graphics.
void Flatten(GameObject* obj, Canvas* root, int32_t parent) {
  // An index is kept rather than a reference, because the recursion grows drawNodes. The end index
  // closes the subtree: for a root with children A and C, where A holds B, the order is root 0, A
  // 1, B 2, C 3, so A ends at 3 and the root at 4.
  const uint32_t at = static_cast<uint32_t>(root->drawNodes.size());
  Canvas* nested = obj->GetComponent<Canvas>();
  // The walk's own canvas is stored as null, or Visit would skip a canvas with overrideSorting in
  // its own walk as well.
  Canvas::Node node{obj, nested != root ? nested : nullptr, obj->GetComponent<CanvasGroup>(),
                    static_cast<uint32_t>(root->drawGraphics.size()), 0, 0, parent};
  for (const auto& comp : obj->Components())
    if (auto* gr = dynamic_cast<Graphic*>(comp.get())) root->drawGraphics.push_back(gr);
  node.graphicsEnd = static_cast<uint32_t>(root->drawGraphics.size());
  root->drawNodes.push_back(node);
  for (Transform* child : obj->GetTransform().Children())
    Flatten(child->GetGameObject(), root, static_cast<int32_t>(at));
  root->drawNodes[at].end = static_cast<uint32_t>(root->drawNodes.size());
}

// What a walk down the canvas's tree finds drawn: the switched-off, hidden
// and separately sorted parts are skipped with everything below them.
void Visit(Canvas* root, GroupState above, int order) {
  // The flattened tree is reused until the hierarchy version differs; active and enabled flags are
  // not cached, so they are read on every walk.
  if (root->drawNodesAt != HierarchyVersion()) {
    root->drawNodes.clear();
    root->drawGraphics.clear();
    Flatten(root->GetGameObject(), root, -1);
    root->drawStates.resize(root->drawNodes.size());
    root->drawNodesAt = HierarchyVersion();
  }
  const auto& nodes = root->drawNodes;
  for (uint32_t i = 0; i < nodes.size();) {
    const Canvas::Node& n = nodes[i];
    if (!n.object->ActiveInHierarchy() || (n.canvas && (!n.canvas->Enabled() || n.canvas->overrideSorting))) {
      i = n.end;
      continue;
    }
    // Parents come before their children, so the parent's state is already written for this walk.
    // Alphas multiply: a group of 0.5 inside one of 0.8 gives 0.4.
    GroupState g = n.parent < 0 ? above : root->drawStates[static_cast<size_t>(n.parent)];
    if (CanvasGroup* group = n.group; group && group->Enabled()) {
      if (group->ignoreParentGroups) g = GroupState{};
      g.alpha *= group->alpha;
      g.interactable = g.interactable && group->interactable;
      g.blocksRaycasts = g.blocksRaycasts && group->blocksRaycasts;
    }
    root->drawStates[i] = g;
    for (uint32_t k = n.graphicsBegin; k < n.graphicsEnd; ++k)
      if (Graphic* gr = root->drawGraphics[k]; gr->IsActiveAndEnabled())
        S().list.push_back({gr, g.alpha, g.blocksRaycasts, g.interactable, order});
    ++i;
  }
}

void Draw(Overlay& out) {
  // Nearly transparent entries are only left undrawn; they stay in DrawList().
  for (const UISystem::Entry& e : S().list)
    if (e.alpha > 0.001f) e.graphic->Populate(out, e.alpha);
}

const StaticReset reset_([] { S().list.clear(); });

}  // namespace

void UISystem::Install() {
  auto& s = S();
  if (s.installed) return;
  s.installed = true;
  Renderer::Install();
  // After the camera brain (order -100), before anything drawn on top.
  Renderer::AddPreRender([] { Refresh(); }, 0);
  Renderer::AddOverlaySource(Draw, 0);
  Runtime::AddHook(Phase::Input, [] { EventSystem::Process(); });
}

void UISystem::Refresh() {
  auto& s = S();
  s.roots.clear();
  for (Canvas* c : Canvas::AllCanvases())
    if (c->IsActiveAndEnabled() && (c->IsRootCanvas() || c->overrideSorting)) s.roots.push_back(c);
  std::sort(s.roots.begin(), s.roots.end(), [](Canvas* a, Canvas* b) {
    // Lower orders come first in the list; on a tie the smaller enable stamp does.
    if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
    return a->EnableStamp() < b->EnableStamp();
  });
  s.list.clear();
  for (Canvas* c : s.roots) {
    if (c->IsRootCanvas())
      if (auto* rt = c->GetComponent<RectTransform>()) rt->ApplyTree();
    const Transform* parent = c->GetTransform().Parent();
    // A nested canvas that sorts separately is walked on its own, so the groups above it must be
    // gathered here.
    const GroupState above = parent && !c->IsRootCanvas() ? GroupStateOf(parent->GetGameObject()) : GroupState{};
    Visit(c, above, c->SortingOrder());
  }
}

const std::vector<UISystem::Entry>& UISystem::DrawList() { return S().list; }

}  // namespace Engine
