/*
 * Stores a material's shader, main colour, texture and named properties. Properties sit in vectors
 * searched by name: setting a known name overwrites its value, a new one is appended.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
uint32_t NextMaterialId() {
  static uint32_t next = 0;
  return ++next;
}
}  // namespace

Material::Material(std::string name, std::string_view shader, const glm::vec4& color)
    : Material(std::move(name), Shader::Find(shader), color) {
  // The delegated constructor accepts a null shader, so a failed lookup can be replaced here.
  if (!shader_) {
    Log::Warning("material " + name_ + ": no shader named " + std::string(shader) + ", using Lit");
    shader_ = Shader::Find("Lit");
    transparent_ = false;
  }
}

Material::Material(std::string name, std::shared_ptr<Shader> shader, const glm::vec4& color)
    : name_(std::move(name)), shader_(std::move(shader)), color_(color), id_(NextMaterialId()) {
  transparent_ = shader_ && shader_->Transparent();
}

// Shader and texture stay shared with the original; the property lists are copied and the clone
// gets an id of its own. transparent_ is copied after the constructor has derived it from the
// shader, so an earlier SetTransparent survives.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(name_ + " (Instance)", shader_, color_);
  m->mainTexture_ = mainTexture_;
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->transparent_ = transparent_;
  m->cull = cull;
  m->renderQueueOffset = renderQueueOffset;
  return m;
}

// A null shader changes nothing. Otherwise the shader's own transparency replaces an earlier
// SetTransparent.
void Material::SetShader(std::shared_ptr<Shader> s) {
  if (!s) return;
  shader_ = std::move(s);
  transparent_ = shader_->Transparent();
}

void Material::SetFloat(std::string_view name, float v) {
  for (auto& p : floats_)
    if (p.name == name) {
      p.value = v;
      return;
    }
  floats_.push_back({std::string(name), v});
}

float Material::GetFloat(std::string_view name, float fallback) const {
  for (auto& p : floats_)
    if (p.name == name) return p.value;
  return fallback;
}

bool Material::HasFloat(std::string_view name) const {
  for (auto& p : floats_)
    if (p.name == name) return true;
  return false;
}

void Material::SetColor(std::string_view name, const glm::vec4& c) {
  // Kept out of colors_, because a material with an entry there gets a key of its own in KeyOf and
  // no longer batches with others.
  if (name == "_Color") {
    color_ = c;
    return;
  }
  for (auto& p : colors_)
    if (p.name == name) {
      p.value = c;
      return;
    }
  colors_.push_back({std::string(name), c});
}

glm::vec4 Material::GetColor(std::string_view name, const glm::vec4& fallback) const {
  if (name == "_Color") return color_;
  for (auto& p : colors_)
    if (p.name == name) return p.value;
  return fallback;
}

}  // namespace Engine
