#pragma once
// Engine internals: the bookkeeping behind the lifecycle calls (Awake, enable,
// Start, destruction), shared by the core's own sources. Nothing outside
// engine/core includes this header, and nothing here is promised to stay.
#include <cstdint>

#include "engine/core/Object.h"

namespace Engine {

class Lifecycle {
 public:
  static void Register(Component* c);
  static void Unregister(Component* c);
  static void Awaken(Component* c);
  static void EnableIfActive(Component* c);
  static void DisableIfEnabled(Component* c);
  static void QueueStart(Component* c);
  static void QueueDestroy(GameObject* obj, float delay);
  static void QueueDestroy(Component* c);
  static void DestroyNow(GameObject* obj);
  static void DestroyChildrenNow(GameObject* parent);
  static void DropTornDown();
  static void SetLoopIndex(Component* c, size_t i) { c->loopIndex_ = static_cast<uint32_t>(i); }
  static void DestroyComponentNow(Component* c);
  static void RunStarts();
  static void JoinPhases();
  static void Teardown(GameObject* obj);
  static void Compact();
  template <class Fn>
  static void ForEachRunning(uint8_t skipBit, Fn&& fn);
};

}  // namespace Engine
