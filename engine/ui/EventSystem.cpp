#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Statics.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {

struct Pointer {
  int fingerId;
  bool consumed;
  PointerEventData data;
};

struct State {
  std::vector<Pointer> pointers;
  std::vector<RaycastResult> hits;
  std::vector<Ref<Selectable>> hovered;
  Ref<GameObject> selected;
  State() {
    pointers.reserve(16);
    hits.reserve(64);
    hovered.reserve(16);
  }
};

State& S() {
  static State s;
  return s;
}

const StaticReset reset_([] { EventSystem::Reset(); });

GameObject* PressTarget(GameObject* hit) {
  for (Transform* t = &hit->GetTransform(); t; t = t->Parent()) {
    GameObject* o = t->GetGameObject();
    if (o->GetComponent<Selectable>()) return o;
    if (o->GetComponent<Canvas>()) break;
  }
  return hit;
}

Pointer* Find(int id) {
  for (auto& p : S().pointers)
    if (p.fingerId == id) return &p;
  return nullptr;
}

enum class Call { Down, Up, Click };

void Deliver(GameObject* target, Call call, const PointerEventData& e) {
  if (!target) return;
  Ref<GameObject> keep(target);
  // By index and through handles: a handler may add or destroy components.
  const auto& comps = target->Components();
  for (size_t i = 0; i < comps.Size() && keep; ++i) {
    Ref<Component> c(comps[i].get());
    if (!c || !c->IsActiveAndEnabled()) continue;
    switch (call) {
      case Call::Down: c->OnPointerDown(e); break;
      case Call::Up: c->OnPointerUp(e); break;
      case Call::Click: c->OnPointerClick(e); break;
    }
  }
}

void PointerBegan(const Touch& t) {
  auto& s = S();
  GameObject* hit = EventSystem::RaycastTop(t.position);
  Pointer p{t.fingerId, hit != nullptr, {}};
  p.data.pointerId = t.fingerId;
  p.data.position = p.data.pressPosition = t.position;
  p.data.pointerCurrent.Reset(hit);
  if (hit) {
    GameObject* target = PressTarget(hit);
    p.data.pointerPress.Reset(target);
    p.data.eligibleForClick = true;
    EventSystem::SetSelected(target->GetComponent<Selectable>() ? target : nullptr);
    s.pointers.push_back(p);
    Deliver(target, Call::Down, s.pointers.back().data);
  } else {
    EventSystem::SetSelected(nullptr);
    s.pointers.push_back(p);
  }
}

void PointerEnded(Pointer& p, const Touch& t, bool canceled) {
  p.data.delta = t.position - p.data.position;
  p.data.position = t.position;
  GameObject* over = EventSystem::RaycastTop(t.position);
  p.data.pointerCurrent.Reset(over);
  if (GameObject* target = p.data.pointerPress.Get()) {
    const PointerEventData e = p.data;
    Deliver(target, Call::Up, e);
    if (!canceled && p.data.eligibleForClick && over && PressTarget(over) == target) Deliver(target, Call::Click, e);
  }
}

}  // namespace

void EventSystem::RaycastAll(const glm::vec2& screen, std::vector<RaycastResult>& out) {
  out.clear();
  const auto& list = UISystem::DrawList();
  for (size_t i = list.size(); i-- > 0;) {
    const UISystem::Entry& e = list[i];
    if (!e.graphic->raycastTarget || !e.blocksRaycasts) continue;
    RectTransform* rt = e.graphic->GetRectTransform();
    if (!rt || !rt->ContainsScreenPoint(screen)) continue;
    out.push_back({e.graphic, e.graphic->GetGameObject(), e.sortingOrder, static_cast<int>(i)});
  }
}

GameObject* EventSystem::RaycastTop(const glm::vec2& screen) {
  auto& hits = S().hits;
  RaycastAll(screen, hits);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
  for (const Touch& t : Input::Touches())
    if ((fingerId < 0 || t.fingerId == fingerId) && RaycastTop(t.position)) return true;
  return false;
}

bool EventSystem::IsPointerConsumed(int fingerId) {
  const Pointer* p = Find(fingerId);
  return p && p->consumed;
}

GameObject* EventSystem::CurrentSelected() { return S().selected.Get(); }
void EventSystem::SetSelected(GameObject* obj) { S().selected.Reset(obj); }

bool EventSystem::ClickButton(std::string_view objectName) {
  GameObject* obj = SceneManager::Find(objectName);
  if (!obj) return false;
  auto* button = obj->GetComponent<Button>();
  auto* rt = obj->GetComponent<RectTransform>();
  if (!button || !rt || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
  // The hit test of a finger put down at the button's centre: whatever is
  // drawn over it there (the closed wipe, a backdrop) takes the press, and a
  // hidden canvas or a group that lets pointers through has nothing to hit.
  const glm::vec2 centre = rt->ScreenRect().Center();
  UISystem::Refresh();
  GameObject* hit = RaycastTop(centre);
  if (!hit || PressTarget(hit) != obj) return false;
  PointerEventData e;
  e.pointerId = -1;
  e.position = e.pressPosition = centre;
  e.pointerPress.Reset(obj);
  e.pointerCurrent.Reset(hit);
  e.eligibleForClick = true;
  SetSelected(obj);
  Deliver(obj, Call::Down, e);
  Deliver(obj, Call::Up, e);
  Deliver(obj, Call::Click, e);
  return true;
}

void EventSystem::Process() {
  auto& s = S();
  UISystem::Refresh();
  // Pointers whose touch is gone (it ended last frame) are dropped.
  std::erase_if(s.pointers, [](const Pointer& p) {
    for (const Touch& t : Input::Touches())
      if (t.fingerId == p.fingerId) return false;
    return true;
  });
  for (const Touch& t : Input::Touches()) {
    Pointer* p = Find(t.fingerId);
    if (t.phase == TouchPhase::Began || !p) {
      // A finger id reused right after its last touch ended starts afresh.
      std::erase_if(s.pointers, [&t](const Pointer& q) { return q.fingerId == t.fingerId; });
      PointerBegan(t);
      p = Find(t.fingerId);
      // A touch first seen as it ends (its press came before the event
      // system ran) still gets its release, or its target stays pressed.
      if (t.phase == TouchPhase::Began || !p) continue;
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      PointerEnded(*p, t, t.phase == TouchPhase::Canceled);
      continue;
    }
    p->data.delta = t.position - p->data.position;
    p->data.position = t.position;
  }
  // Hover: a held pointer over a selectable highlights it (and keeps it pressed).
  for (auto& h : s.hovered)
    if (Selectable* sel = h.Get()) sel->inside_ = false;
  s.hovered.clear();
  for (const Touch& t : Input::Touches()) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    if (GameObject* over = RaycastTop(t.position))
      if (auto* sel = PressTarget(over)->GetComponent<Selectable>()) {
        sel->inside_ = true;
        s.hovered.emplace_back(sel);
      }
  }
  // Ended pointers stay until their touch is gone, so game code in this
  // frame can still ask whether the touch was the UI's.
}

void EventSystem::Reset() {
  auto& s = S();
  s.pointers.clear();
  s.hovered.clear();
  s.selected.Reset();
}

}  // namespace Engine
