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

void Visit(GameObject* obj, const Canvas* root, GroupState g, int order) {
  if (!obj->ActiveInHierarchy()) return;
  if (auto* c = obj->GetComponent<Canvas>(); c && c != root) {
    if (!c->Enabled() || c->overrideSorting) return;  // hidden, or drawn in its own place
  }
  if (auto* group = obj->GetComponent<CanvasGroup>(); group && group->Enabled()) {
    if (group->ignoreParentGroups) g = GroupState{};
    g.alpha *= group->alpha;
    g.interactable = g.interactable && group->interactable;
    g.blocksRaycasts = g.blocksRaycasts && group->blocksRaycasts;
  }
  for (const auto& comp : obj->Components())
    if (auto* gr = dynamic_cast<Graphic*>(comp.get()); gr && gr->IsActiveAndEnabled())
      S().list.push_back({gr, g.alpha, g.blocksRaycasts, g.interactable, order});
  for (Transform* child : obj->GetTransform().Children()) Visit(child->GetGameObject(), root, g, order);
}

void Draw(Overlay& out) {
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
    if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
    return a->EnableStamp() < b->EnableStamp();
  });
  s.list.clear();
  for (Canvas* c : s.roots) {
    if (c->IsRootCanvas())
      if (auto* rt = c->GetComponent<RectTransform>()) rt->Apply();
    const Transform* parent = c->GetTransform().Parent();
    const GroupState above = parent && !c->IsRootCanvas() ? GroupStateOf(parent->GetGameObject()) : GroupState{};
    Visit(c->GetGameObject(), c, above, c->SortingOrder());
  }
}

const std::vector<UISystem::Entry>& UISystem::DrawList() { return S().list; }

}  // namespace Engine
