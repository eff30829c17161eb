/*
 * Keeps enabled lights in the order they were enabled; when the first is disabled, Main moves on
 * to the next.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
std::vector<Light*>& Lights() {
  static std::vector<Light*> l;
  return l;
}
}  // namespace

Light* Light::Main() { return Lights().empty() ? nullptr : Lights().front(); }
void Light::OnEnable() { Lights().push_back(this); }
void Light::OnDisable() { std::erase(Lights(), this); }

}  // namespace Engine
