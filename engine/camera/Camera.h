#pragma once
// Virtual cameras, in one include.
//
//   VirtualCamera.h  priority, follow target + offset, look-at target, damping
//   CameraBrain.h    on the real camera: live choice, blends, camera_live trace
//
// Usage:
//   GameObject* mainCamera = GameObject::Create("Main Camera");
//   mainCamera->AddComponent<Engine::Camera>();
//   GameObject* target = GameObject::Create("Player");
//   auto* brain = mainCamera->AddComponent<Engine::CameraBrain>();
//   brain->defaultBlend = 0.8f;
//   auto* vcam = GameObject::Create("CM Follow")->AddComponent<Engine::VirtualCamera>();
//   vcam->SetFollow(&target->GetTransform());
//   vcam->SetLookAt(&target->GetTransform());
//   vcam->followOffset = {0, 8, -5};
//   vcam->SetPriority(100);  // the highest active priority is live
//   Runtime::Frame(1.0 / 60.0);
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
