#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <typeinfo>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {

std::vector<std::unique_ptr<StaticGroup>>& AllGroups() {
  static std::vector<std::unique_ptr<StaticGroup>> g;
  return g;
}

bool Opaque(const Material* m) {
  return m && m->GetShader() && m->GetShader()->Kind() == ShaderKind::World && !m->Transparent();
}

size_t Slots(const Mesh& mesh) { return mesh.SubMeshes().empty() ? 1 : mesh.SubMeshes().size(); }

// A renderer the batch can take: drawn now, with geometry, every slot it
// draws opaque (a blended one sorts by distance and cannot merge).
bool Mergeable(const MeshRenderer& r, bool rejoining = false) {
  const Mesh* mesh = r.GetMesh().get();
  if (!r.staticParts.empty() || (!rejoining && r.registryIndex == SIZE_MAX) || !mesh || mesh->Indices().empty())
    return false;
  const auto& mats = r.SharedMaterials();
  const size_t used = std::min(Slots(*mesh), mats.size());
  if (used == 0) return false;
  for (size_t i = 0; i < used; ++i)
    if (!Opaque(mats[i].get())) return false;
  return true;
}

// Objects that are only drawn: an object with any other component has
// behaviour of its own (a gem spinning, a hazard moving), and so may all below it.
void Gather(GameObject* o, std::vector<MeshRenderer*>& out) {
  if (!o->ActiveInHierarchy() || o->IsDestroyed()) return;
  MeshRenderer* r = nullptr;
  for (const auto& c : o->Components()) {
    const Component& component = *c;
    if (typeid(component) != typeid(MeshRenderer)) return;
    r = static_cast<MeshRenderer*>(c.get());
  }
  if (r && Mergeable(*r)) out.push_back(r);
  for (Transform* child : o->GetTransform().Children()) Gather(child->GetGameObject(), out);
}

void SubRange(const Mesh& mesh, size_t slot, uint32_t& first, uint32_t& count) {
  if (mesh.SubMeshes().empty()) {
    first = 0;
    count = static_cast<uint32_t>(mesh.Indices().size());
  } else {
    first = mesh.SubMeshes()[slot].firstIndex;
    count = mesh.SubMeshes()[slot].indexCount;
  }
}

void MovedHook(Transform* t) {
  for (const auto& c : t->GetGameObject()->Components())
    if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !r->staticParts.empty()) r->LeaveStaticBatch();
}

}  // namespace

bool StaticGroup::LightBounds(const glm::mat4& toLight, glm::vec3& outLo, glm::vec3& outHi) {
  if (!boundsValid || boundsLight != toLight) {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    anyCaster = false;
    for (const Sphere& s : spheres) {
      if (!s.live) continue;
      const glm::vec3 p = glm::vec3(toLight * s.centre);
      lo = glm::min(lo, p - glm::vec3(s.radius));
      hi = glm::max(hi, p + glm::vec3(s.radius));
      anyCaster = true;
    }
    boundsLight = toLight;
    boundsValid = true;
  }
  if (anyCaster) {
    outLo = glm::min(outLo, lo);
    outHi = glm::max(outHi, hi);
  }
  return anyCaster;
}

const std::vector<std::unique_ptr<StaticGroup>>& StaticBatches::Groups() { return AllGroups(); }

void StaticBatches::Leave(MeshRenderer* r) {
  auto& groups = AllGroups();
  for (const MeshRenderer::StaticPart& part : r->staticParts) {
    StaticGroup* g = part.group;
    if (part.sphere >= 0) g->spheres[static_cast<size_t>(part.sphere)].live = false;
    g->boundsValid = false;
    if (--g->live == 0) {
      std::erase_if(groups, [g](const std::unique_ptr<StaticGroup>& p) { return p.get() == g; });
      continue;
    }
    g->mesh->CollapseTriangles(part.firstIndex, part.indexCount);
  }
  r->staticParts.clear();
}

namespace {

StaticGroup& GroupFor(const std::shared_ptr<Material>& m, int layer, bool cast) {
  for (const auto& g : AllGroups())
    if (g->material == m && g->layer == layer && g->castShadows == cast) return *g;
  auto g = std::make_unique<StaticGroup>();
  g->material = m;
  g->layer = layer;
  g->castShadows = cast;
  g->mesh = std::make_shared<Mesh>();
  AllGroups().push_back(std::move(g));
  return *AllGroups().back();
}

// Where each used slot of r goes, in slot order.
template <class Fn>
void ForEachSlot(const MeshRenderer& r, Fn fn) {
  const Mesh& mesh = *r.GetMesh();
  const auto& mats = r.SharedMaterials();
  const size_t used = std::min(Slots(mesh), mats.size());
  for (size_t s = 0; s < used; ++s) {
    uint32_t first, count;
    SubRange(mesh, s, first, count);
    fn(GroupFor(mats[s], r.GetGameObject()->Layer(), r.castShadows), first, count);
  }
}

// Appends r's geometry in world space to its groups and draws it by them.
void Join(MeshRenderer& r) {
  const Mesh& mesh = *r.GetMesh();
  Transform& t = r.GetTransform();
  const glm::mat4 m = t.LocalToWorld();
  // As the world vertex shader turns normals (and leaves them unnormalised).
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // The sphere the shadow pass would fit around this renderer drawn alone.
  const glm::vec3 bmin = mesh.BoundsMin(), bmax = mesh.BoundsMax();
  const glm::vec3 c = 0.5f * (bmin + bmax);
  const float radius = 0.5f * glm::length(bmax - bmin);
  const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  const glm::vec4 centre = m * glm::vec4(c, 1.0f);
  ForEachSlot(r, [&](StaticGroup& g, uint32_t first, uint32_t count) {
    Mesh& out = *g.mesh;
    const uint32_t base = static_cast<uint32_t>(out.Vertices().size());
    for (const Vertex& src : mesh.Vertices()) {
      Vertex w = src;
      w.position = glm::vec3(m * glm::vec4(src.position, 1.0f));
      w.normal = nm * src.normal;
      out.AddVertex(w);
    }
    const uint32_t firstIndex = static_cast<uint32_t>(out.Indices().size());
    const auto& idx = mesh.Indices();
    for (uint32_t k = 0; k + 2 < count; k += 3)
      out.AddTriangle(base + idx[first + k], base + idx[first + k + 1], base + idx[first + k + 2]);
    int32_t sphere = -1;
    if (g.castShadows) {
      sphere = static_cast<int32_t>(g.spheres.size());
      g.spheres.push_back({centre, radius * scale, true});
    }
    g.boundsValid = false;
    ++g.live;
    r.staticParts.push_back({&g, firstIndex, static_cast<uint32_t>(out.Indices().size()) - firstIndex, sphere});
  });
  Renderer::Unregister(&r);
  t.WatchNextMove();
}

}  // namespace

void StaticBatches::Rejoin(MeshRenderer* r) {
  Leave(r);
  if (r->IsActiveAndEnabled() && Mergeable(*r, true)) Join(*r);
}

void Renderer::CombineStatic(const std::vector<GameObject*>& roots) {
  static bool hooked = false;
  if (!hooked) {
    Transform::SetMoveHook(MovedHook);
    hooked = true;
  }
  std::vector<MeshRenderer*> found;
  for (GameObject* root : roots)
    if (root && root->ActiveInHierarchy())
      for (Transform* child : root->GetTransform().Children()) Gather(child->GetGameObject(), found);
  // Counted first, so each merged mesh is filled without growing.
  struct Room {
    StaticGroup* group;
    size_t vertices, indices;
  };
  std::vector<Room> room;
  for (MeshRenderer* r : found)
    ForEachSlot(*r, [&](StaticGroup& g, uint32_t, uint32_t count) {
      auto it = std::find_if(room.begin(), room.end(), [&](const Room& x) { return x.group == &g; });
      if (it == room.end()) it = room.insert(room.end(), {&g, g.mesh->Vertices().size(), g.mesh->Indices().size()});
      it->vertices += r->GetMesh()->Vertices().size();
      it->indices += count;
    });
  for (const Room& x : room) x.group->mesh->Reserve(x.vertices, x.indices);
  for (MeshRenderer* r : found) Join(*r);
}

}  // namespace Engine
