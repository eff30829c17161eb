#pragma once
// Small scenes that show one engine or framework facility on its own:
// `ostra --sandbox NAME`. Each is built by a function in app/sandboxes/;
// app/Sandbox.cpp lists them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace Ostra::App {

struct SandboxInfo {
  std::string name;
  std::string description;
  std::function<void(Engine::Scene&)> build;
};

class Sandboxes {
 public:
  static const SandboxInfo* Find(const std::string& name);
  // Every sandbox's name, in alphabetical order.
  static std::vector<std::string> Names();
};

// The builders, one in each file of app/sandboxes/.
void BuildBoardSandbox(Engine::Scene& scene);
void BuildCoreSandbox(Engine::Scene& scene);
void BuildHelpersSandbox(Engine::Scene& scene);
void BuildMediaSandbox(Engine::Scene& scene);
void BuildPhysicsSandbox(Engine::Scene& scene);
void BuildPoolSandbox(Engine::Scene& scene);
void BuildRagdollSandbox(Engine::Scene& scene);
void BuildRenderSandbox(Engine::Scene& scene);
void BuildTweenSandbox(Engine::Scene& scene);
void BuildViewConeSandbox(Engine::Scene& scene);
void BuildWidgetsSandbox(Engine::Scene& scene);

}  // namespace Ostra::App
