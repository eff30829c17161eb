#pragma once
// The engine core, in one include.
//
//   Handle.h     checked references (Ref<T>) that read as none after destruction
//   Object.h     GameObject, Transform, Component and the lifecycle calls
//   Scene.h      scenes by build index, async loads with held activation
//   Runtime.h    the frame loop and its phase hooks
//   Time.h       scaled and real time, time scale, physics step, frame rate
//   Event.h      multicast events with self-ending subscriptions
//   Task.h       main-thread coroutine tasks
//   Prefs.h      the crash-safe persistent store of 32-bit integers
//   Random.h     the shared seeded random generator
//   Log.h        the engine log
//   Trace.h      the NDJSON event trace
//   Templates.h  component classes, field tables and named templates
//   Resources.h  data assets looked up by folder and name
//   Statics.h    one reset for every process-lifetime static
//
// Usage:
//   GameObject* board = GameObject::Create("Board");
//   GameObject* block = GameObject::Create("Block", &board->GetTransform());
//   board->GetTransform().SetPosition({0, 0, 5});  // the block moves with its parent
//   Ref<GameObject> kept = block;               // reads as none once the block is gone
//   GameObject::Destroy(board);                 // children too, at the end of the frame
//   Runtime::Frame(1.0 / 60.0);
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Statics.h"
#include "engine/core/Task.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
