#include "framework/utilities/TriggerEventLauncher.h"

#include <algorithm>

#include "engine/physics/Collider.h"

namespace Halvik::Utilities {

namespace {
template <class List, class T>
bool Holds(const List& list, const T& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}
}  // namespace

void TriggerEventLauncher::OnEnable() {
  if (m_UseAdvanceCheckForExit) _exitCheck = Engine::Tasks::Start(this, ExitCheck());
}

void TriggerEventLauncher::OnDisable() {
  Engine::Tasks::Stop(_exitCheck);
  _exitCheck = {};
}

void TriggerEventLauncher::FixedUpdate() {
  // Before this step's physics: the step's trigger calls fill it again.
  _inTouch.clear();
}

void TriggerEventLauncher::OnTriggerEnter(Engine::Collider* other) {
  OnTriggerEnterEvent_.Invoke(GetGameObject(), other);
  // The engine reports the step of arrival as an enter alone, not a stay; the
  // collider is inside during that step all the same.
  Touching(other);
}

void TriggerEventLauncher::OnTriggerStay(Engine::Collider* other) {
  OnTriggerStayEvent_.Invoke(GetGameObject(), other);
  Touching(other);
}

void TriggerEventLauncher::OnTriggerExit(Engine::Collider* other) {
  if (!m_UseAdvanceCheckForExit) OnTriggerExitEvent_.Invoke(GetGameObject(), other);
}

void TriggerEventLauncher::Touching(Engine::Collider* other) {
  if (!m_UseAdvanceCheckForExit) return;
  const Touch t{other, (uint64_t{other->HandleSlot()} << 32) | other->HandleGeneration()};
  if (!Holds(_inTouch, t)) _inTouch.push_back(t);
}

Engine::Task TriggerEventLauncher::ExitCheck() {
  for (;;) {
    co_await Engine::NextPhysicsStep();
    if (_inTouch.size() < _inTouchPrevious.size()) {
      // A collider destroyed inside goes out as none.
      for (const Touch& t : _inTouchPrevious)
        if (!Holds(_inTouch, t)) OnTriggerExitEvent_.Invoke(GetGameObject(), t.collider.Get());
    }
    if (_inTouch.empty())
      _inTouchPrevious.clear();
    else
      _inTouchPrevious = _inTouch;
  }
}

}  // namespace Halvik::Utilities
