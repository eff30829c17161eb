#pragma once
// Small scenes that show one engine or framework facility on its own:
// `ostra --sandbox NAME`. Each registers itself with OSTRA_SANDBOX.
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
  static bool Add(SandboxInfo info);
  static const SandboxInfo* Find(const std::string& name);
  static std::vector<std::string> Names();
};

#define OSTRA_SANDBOX_CAT2(a, b) a##b
#define OSTRA_SANDBOX_CAT(a, b) OSTRA_SANDBOX_CAT2(a, b)
#define OSTRA_SANDBOX(NAME, DESCRIPTION, BUILD) \
  static const bool OSTRA_SANDBOX_CAT(sandbox_registered_, __LINE__) = \
      ::Ostra::App::Sandboxes::Add({NAME, DESCRIPTION, BUILD})

}  // namespace Ostra::App
