#include "engine/render/MeshRenderer.h"

#include "engine/render/Renderer.h"

namespace Engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Engine::Material> material)
    : mesh_(std::move(mesh)) {
  if (material) materials_.push_back(std::move(material));
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
  static const std::shared_ptr<Engine::Material> none;
  return materials_.empty() ? none : materials_[0];
}

void MeshRenderer::SetSharedMaterial(size_t slot, std::shared_ptr<Engine::Material> m) {
  if (slot >= materials_.size()) materials_.resize(slot + 1);
  materials_[slot] = std::move(m);
  if (slot < owned_.size()) owned_[slot] = false;
}

std::shared_ptr<Material> MeshRenderer::Material(size_t slot) {
  if (slot >= materials_.size() || !materials_[slot]) return nullptr;
  if (owned_.size() < materials_.size()) owned_.resize(materials_.size(), false);
  if (!owned_[slot]) {
    materials_[slot] = materials_[slot]->Clone();
    owned_[slot] = true;
  }
  return materials_[slot];
}

void MeshRenderer::OnEnable() { Renderer::Register(this); }
void MeshRenderer::OnDisable() { Renderer::Unregister(this); }

}  // namespace Engine
