#pragma once
// Re-publishes the trigger calls of its object as events, so the code that
// reacts to a trigger can live elsewhere. Each event carries the trigger's own
// object and the other collider.
//
// With m_UseAdvanceCheckForExit the engine's leave call is ignored and exits
// come from a per-step bookkeeping instead: a collider counts as inside while
// the engine reports it each step (it entered or stayed), and one that stops
// being reported (it left, was switched off or destroyed) leaves after that
// step. The check only compares counts: when as many arrive as leave in one
// step, nobody is reported leaving.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace Engine {
class Collider;
}

namespace Halvik::Utilities {

class TriggerEventLauncher : public Engine::Component {
 public:
  TriggerEventLauncher() = default;
  explicit TriggerEventLauncher(bool useAdvanceCheckForExit) : m_UseAdvanceCheckForExit(useAdvanceCheckForExit) {}
  const char* TypeName() const override { return "TriggerEventLauncher"; }

 private:
  Engine::Event<Engine::GameObject*, Engine::Collider*> OnTriggerEnterEvent_;
  Engine::Event<Engine::GameObject*, Engine::Collider*> OnTriggerExitEvent_;
  Engine::Event<Engine::GameObject*, Engine::Collider*> OnTriggerStayEvent_;
 public:
  Engine::Sink<Engine::GameObject*, Engine::Collider*> OnTriggerEnterEvent{OnTriggerEnterEvent_};
  Engine::Sink<Engine::GameObject*, Engine::Collider*> OnTriggerExitEvent{OnTriggerExitEvent_};
  Engine::Sink<Engine::GameObject*, Engine::Collider*> OnTriggerStayEvent{OnTriggerStayEvent_};

  bool UsesAdvanceCheckForExit() const { return m_UseAdvanceCheckForExit; }

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerStay(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

 private:
  Engine::Task ExitCheck();
  void Touching(Engine::Collider* other);

  bool m_UseAdvanceCheckForExit = false;
  // A collider by checked reference (a destroyed one reads as none) and by
  // its handle, which tells it apart from every other even after it died.
  struct Touch {
    Engine::Ref<Engine::Collider> collider;
    uint64_t key = 0;
    bool operator==(const Touch& o) const { return key == o.key; }
  };
  std::vector<Touch> _inTouch;
  std::vector<Touch> _inTouchPrevious;
  Engine::TaskId _exitCheck;
};

}  // namespace Halvik::Utilities
