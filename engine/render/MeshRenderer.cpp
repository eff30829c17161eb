/*
 * Keeps a renderer drawn in one of two ways: through its own entry in Renderer's list, or through
 * the static batch parts it holds. The setters compare the new mesh or materials with the current
 * ones; a real change leaves or rejoins the static batch and ends in Changed, so that kept views
 * are planned again. Enabling registers the renderer, while disabling and destruction undo both
 * ways.
 */
#include "engine/render/MeshRenderer.h"

#include <iterator>

#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"

namespace Engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Engine::Material> material)
    : mesh_(std::move(mesh)) {
  if (material) materials_.PushBack(std::move(material));
}

MeshRenderer::~MeshRenderer() {
  if (!staticParts.Empty()) StaticBatches::Leave(this);
  // Destroyed without being disabled first: the list must not keep it.
  if (registryIndex != SIZE_MAX) Renderer::Unregister(this);
}

void MeshRenderer::Changed() {
  // A renderer outside the list is in no kept view, and registering it later makes the views plan
  // again anyway.
  if (registryIndex != SIZE_MAX) Renderer::RendererChanged();
}

void MeshRenderer::LeaveStaticBatch() {
  if (staticParts.Empty()) return;
  StaticBatches::Leave(this);
  if (IsActiveAndEnabled() && registryIndex == SIZE_MAX) Renderer::Register(this);
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
  if (m == mesh_) return;
  LeaveStaticBatch();
  mesh_ = std::move(m);
  Changed();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> m) {
  // Compared before the assignment, which moves the pointers out of m.
  const bool changed = !(materials_ == m);
  materials_.Assign(std::make_move_iterator(m.begin()), std::make_move_iterator(m.end()));
  if (!changed) return;
  if (!staticParts.Empty()) RejoinStaticBatch();
  Changed();
}

void MeshRenderer::RejoinStaticBatch() {
  StaticBatches::Rejoin(this);
  // Rejoining may leave no parts, and then the renderer has to draw itself; the SIZE_MAX test
  // prevents a second list entry.
  if (staticParts.Empty() && IsActiveAndEnabled() && registryIndex == SIZE_MAX) Renderer::Register(this);
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
  static const std::shared_ptr<Engine::Material> none;
  return materials_.Empty() ? none : materials_[0];
}

void MeshRenderer::SetSharedMaterial(size_t slot, std::shared_ptr<Engine::Material> m) {
  const bool changed = slot >= materials_.Size() || materials_[slot] != m;
  if (slot >= materials_.Size()) materials_.Resize(slot + 1);
  materials_[slot] = std::move(m);
  // The material just given may be shared, so the next Material(slot) has to clone it before
  // handing it out.
  if (slot < owned_.size()) owned_[slot] = false;
  if (!changed) return;
  if (!staticParts.Empty()) RejoinStaticBatch();
  Changed();
}

std::shared_ptr<Material> MeshRenderer::Material(size_t slot) {
  if (slot >= materials_.Size() || !materials_[slot]) return nullptr;
  if (owned_.size() < materials_.Size()) owned_.resize(materials_.Size(), false);
  if (!owned_[slot]) {
    materials_[slot] = materials_[slot]->Clone();
    owned_[slot] = true;
    if (!staticParts.Empty()) RejoinStaticBatch();
    Changed();
  }
  return materials_[slot];
}

void MeshRenderer::OnEnable() { Renderer::Register(this); }
void MeshRenderer::OnDisable() {
  if (!staticParts.Empty()) StaticBatches::Leave(this);
  Renderer::Unregister(this);
}

}  // namespace Engine
