#include "app/Sandbox.h"

#include <map>

namespace Ostra::App {

namespace {
std::map<std::string, SandboxInfo>& Registry() {
  static std::map<std::string, SandboxInfo> r;
  return r;
}
}  // namespace

bool Sandboxes::Add(SandboxInfo info) {
  std::string key = info.name;
  Registry()[key] = std::move(info);
  return true;
}

const SandboxInfo* Sandboxes::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

std::vector<std::string> Sandboxes::Names() {
  std::vector<std::string> n;
  for (auto& [k, v] : Registry()) n.push_back(k);
  return n;
}

}  // namespace Ostra::App
