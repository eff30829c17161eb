#pragma once
// Draws a mesh with one material per sub-mesh slot. Materials are shared:
// SharedMaterial(s) hands out the material other renderers may hold too,
// Material(i) makes this renderer's own copy on first use.
//
// For geometry built by another module every frame (particles, the view
// cone), keep one Mesh, Clear() and refill it each frame, and give it to a
// MeshRenderer with a material: the renderer re-uploads only changed meshes
// and keeps their GL buffers.
#include <memory>
#include <vector>

#include "engine/core/InlineVector.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

struct StaticPool;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Engine::Material> material);
  ~MeshRenderer() override;
  const char* TypeName() const override { return "MeshRenderer"; }

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m);

  const std::shared_ptr<Engine::Material>& SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Engine::Material> m) { SetSharedMaterial(0, std::move(m)); }
  void SetSharedMaterial(size_t slot, std::shared_ptr<Engine::Material> m);
  // One slot kept inline: most renderers draw one material.
  using MaterialList = InlineVector<std::shared_ptr<Engine::Material>, 1>;
  const MaterialList& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> m);
  // This renderer's own copy of slot i (made once, then kept).
  std::shared_ptr<Engine::Material> Material(size_t slot = 0);

  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;

  // Renderer side: slot in the renderer's list.
  size_t registryIndex = SIZE_MAX;
  // Renderer side: where static batches (Renderer::CombineStatic) draw this
  // renderer, one record per material slot in slot order; empty when it
  // draws itself.
  struct StaticPart {
    StaticPool* pool;
    uint32_t index;  // its record in the pool
  };
  // The first part kept inline: most renderers draw one slot, and a board's
  // thousands then join their pools without a heap call each.
  class StaticParts {
   public:
    size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    StaticPart& operator[](size_t i) { return i == 0 ? first_ : more_[i - 1]; }
    const StaticPart& operator[](size_t i) const { return i == 0 ? first_ : more_[i - 1]; }
    StaticPart& Back() { return (*this)[count_ - 1]; }
    void PushBack(const StaticPart& p) {
      if (count_ == 0)
        first_ = p;
      else if (count_ - 1 < more_.size())
        more_[count_ - 1] = p;
      else
        more_.push_back(p);
      ++count_;
    }
    void PopBack() { --count_; }
    void Clear() { count_ = 0; }

   private:
    StaticPart first_{};
    std::vector<StaticPart> more_;  // the parts after the first, with room kept
    size_t count_ = 0;
  };
  StaticParts staticParts;
  // Renderer side: this renderer's bounds in the shadow light's space, and
  // what they were computed for; its mesh's bounding sphere.
  struct ShadowBounds {
    uint32_t moves = UINT32_MAX, lightGen = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    glm::vec3 lo{0.0f}, hi{0.0f};
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
  };
  ShadowBounds shadowBounds;
  // Leaves the static batches and, when enabled, draws itself again.
  void LeaveStaticBatch();

 private:
  // Moves to the static groups of the materials it now has.
  void RejoinStaticBatch();
  // Its mesh or materials changed: the renderer plans its frames again.
  void Changed();

 public:

 private:
  std::shared_ptr<Mesh> mesh_;
  MaterialList materials_;
  std::vector<bool> owned_;
};

}  // namespace Engine
