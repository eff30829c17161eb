#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "engine/render/GpuResources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {

std::vector<std::unique_ptr<StaticPool>>& AllPools() {
  static std::vector<std::unique_ptr<StaticPool>> p;
  return p;
}

// Room kept in each pool for the looks and keys its members may take later
// (a cell's passed look, a theme's colours), so taking one allocates nothing.
constexpr size_t kLookRoom = 8;

// The record lists of pools that emptied, kept for the next pools made: a
// board unloaded and built again (a restart) fills lists of the same sizes,
// which then need not grow and be copied one doubling at a time.
struct SpareLists {
  std::vector<Instance> records;
  std::vector<StaticPool::Member> members;
};
constexpr size_t kSpareLists = 32;
std::vector<SpareLists>& Spares() {
  static std::vector<SpareLists> s;
  return s;
}

void KeepLists(StaticPool& p) {
  auto& spares = Spares();
  if (spares.size() >= kSpareLists) return;
  if (spares.capacity() < kSpareLists) spares.reserve(kSpareLists);
  p.records.clear();
  p.members.clear();
  spares.push_back({std::move(p.records), std::move(p.members)});
}

// Gives a new pool the largest lists kept: the first pools of a board are
// its most common parts.
void TakeLists(StaticPool& p) {
  auto& spares = Spares();
  if (spares.empty()) return;
  auto largest = std::max_element(spares.begin(), spares.end(), [](const SpareLists& a, const SpareLists& b) {
    return a.records.capacity() < b.records.capacity();
  });
  p.records = std::move(largest->records);
  p.members = std::move(largest->members);
  if (&*largest != &spares.back()) *largest = std::move(spares.back());
  spares.pop_back();
}

bool Opaque(const Material* m) {
  return m && m->GetShader() && m->GetShader()->Kind() == ShaderKind::World && !m->Transparent();
}

size_t Slots(const Mesh& mesh) { return mesh.SubMeshes().empty() ? 1 : mesh.SubMeshes().size(); }

size_t UsedSlots(const MeshRenderer& r) { return std::min(Slots(*r.GetMesh()), r.SharedMaterials().Size()); }

void SubRange(const Mesh& mesh, size_t slot, uint32_t& first, uint32_t& count) {
  if (mesh.SubMeshes().empty()) {
    first = 0;
    count = static_cast<uint32_t>(mesh.Indices().size());
  } else {
    first = mesh.SubMeshes()[slot].firstIndex;
    count = mesh.SubMeshes()[slot].indexCount;
  }
}

// A renderer the pools can take: drawn now, with geometry, every slot it
// draws opaque and not empty (a blended one sorts by distance and cannot stay).
bool Mergeable(const MeshRenderer& r, bool rejoining = false) {
  const Mesh* mesh = r.GetMesh().get();
  if (!r.staticParts.Empty() || (!rejoining && r.registryIndex == SIZE_MAX) || !mesh || mesh->Indices().empty())
    return false;
  const auto& mats = r.SharedMaterials();
  const size_t used = UsedSlots(r);
  if (used == 0) return false;
  for (size_t i = 0; i < used; ++i) {
    uint32_t first, count;
    SubRange(*mesh, i, first, count);
    if (!Opaque(mats[i].get()) || count == 0) return false;
  }
  return true;
}

void MovedHook(Transform* t) {
  for (const auto& c : t->GetGameObject()->Components())
    if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !r->staticParts.Empty()) r->LeaveStaticBatch();
}

}  // namespace

// The edits of a pool's records, which keep each segment contiguous: a
// record removed leaves a hole that walks to the end, one move per segment
// after its own; one added opens a hole from the end the same way.
struct PoolEdit {
  StaticPool& p;

  void Move(uint32_t from, uint32_t to) {
    p.records[to] = p.records[from];
    p.members[to] = p.members[from];
    p.members[to].renderer->staticParts[p.members[to].part].index = to;
  }

  void Remove(uint32_t i) {
    const uint32_t s = p.members[i].segment;
    uint32_t hole = i;
    for (size_t k = s; k < p.segments.size(); ++k) {
      StaticPool::Segment& g = p.segments[k];
      // Every later segment starts just after the hole: its last record fills it.
      if (k == s || g.begin < g.end) {
        const uint32_t last = g.end - 1;
        if (last != hole) Move(last, hole);
        hole = last;
      }
      if (k > s) --g.begin;
      --g.end;
    }
    p.records.pop_back();
    p.members.pop_back();
    p.MarkDirty(i, static_cast<uint32_t>(p.records.size()));
    p.boundsValid_ = false;
  }

  // Adds the record at the end of segment s; returns its index.
  uint32_t Insert(uint32_t s, const Instance& rec, const StaticPool::Member& m) {
    p.records.push_back(rec);
    p.members.push_back(m);
    uint32_t hole = static_cast<uint32_t>(p.records.size()) - 1;
    for (size_t k = p.segments.size() - 1; k > s; --k) {
      StaticPool::Segment& g = p.segments[k];
      if (g.begin < g.end && g.begin != hole) Move(g.begin, hole);
      hole = g.begin;
      ++g.begin;
      ++g.end;
    }
    ++p.segments[s].end;
    if (hole + 1 != p.records.size()) {  // else the record is in place already
      p.records[hole] = rec;
      p.members[hole] = m;
    }
    p.members[hole].segment = s;
    p.members[hole].renderer->staticParts[m.part].index = hole;
    p.MarkDirty(hole, static_cast<uint32_t>(p.records.size()));
    p.boundsValid_ = false;
    return hole;
  }

  // A material has at most one look, and a key one segment: the first that
  // matches is the only one. A pool's looks are few, and a board's parts
  // take turns among them (a wall, its top, the tiles).
  uint32_t LookFor(const std::shared_ptr<Material>& m) {
    for (uint32_t i = 0; i < p.looks.size(); ++i)
      if (p.looks[i].material == m) return i;
    return NewLook(m);
  }

  // The look of a material no member of the pool has: a look no member
  // uses any more is taken over.
  [[gnu::noinline]] uint32_t NewLook(const std::shared_ptr<Material>& m) {
    uint32_t free = UINT32_MAX;
    for (uint32_t i = 0; i < p.looks.size() && free == UINT32_MAX; ++i)
      if (p.looks[i].users == 0) free = i;
    const StaticPool::Look look{m, KeyOf(*m), m->Color(), 0};
    if (free != UINT32_MAX) {
      p.looks[free] = look;
      return free;
    }
    p.looks.push_back(look);
    return static_cast<uint32_t>(p.looks.size()) - 1;
  }

  // The segment drawing under key, made (or an empty one reused) when none does.
  uint32_t SegmentFor(const MaterialKey& key, const std::shared_ptr<Material>& m) {
    if (p.lastSegment < p.segments.size() && p.segments[p.lastSegment].key == key) return p.lastSegment;
    p.lastSegment = Find(key, m);
    return p.lastSegment;
  }

  [[gnu::noinline]] uint32_t Find(const MaterialKey& key, const std::shared_ptr<Material>& m) {
    uint32_t empty = UINT32_MAX;
    for (uint32_t i = 0; i < p.segments.size(); ++i) {
      if (p.segments[i].key == key) return i;
      if (p.segments[i].begin == p.segments[i].end && empty == UINT32_MAX) empty = i;
    }
    if (empty != UINT32_MAX) {
      p.segments[empty].key = key;
      p.segments[empty].material = m;
      return empty;
    }
    const uint32_t at = static_cast<uint32_t>(p.records.size());
    p.segments.push_back({key, m, at, at});
    return static_cast<uint32_t>(p.segments.size()) - 1;
  }

  // Member i now draws with look l: its colour, and its key's segment.
  void Retarget(uint32_t i, uint32_t l) {
    StaticPool::Look& look = p.looks[l];
    StaticPool::Member& m = p.members[i];
    if (m.look != l) {
      --p.looks[m.look].users;
      ++look.users;
      m.look = l;
    }
    if (p.records[i].tint != look.colour) {
      p.records[i].tint = look.colour;
      p.MarkDirty(i, i + 1);
    }
    if (p.segments[m.segment].key == look.key) return;
    const uint32_t s = SegmentFor(look.key, look.material);
    const Instance rec = p.records[i];
    const StaticPool::Member keep = p.members[i];
    Remove(i);
    Insert(s, rec, keep);
  }
};

StaticPool::~StaticPool() { GpuResources::ReleaseMesh(gpu); }

void StaticPool::MarkDirty(uint32_t begin, uint32_t end) {
  if (begin >= end) return;
  if (dirtyBegin >= dirtyEnd) {
    dirtyBegin = begin;
    dirtyEnd = end;
  } else {
    dirtyBegin = std::min(dirtyBegin, begin);
    dirtyEnd = std::max(dirtyEnd, end);
  }
}

bool StaticPool::LightBounds(const glm::mat4& toLight, glm::vec3& outLo, glm::vec3& outHi) {
  if (!boundsValid_ || boundsLight_ != toLight) {
    lo_ = glm::vec3(1e30f);
    hi_ = glm::vec3(-1e30f);
    for (const Member& m : members) {
      const glm::vec3 c = glm::vec3(toLight * m.centre);
      lo_ = glm::min(lo_, c - glm::vec3(m.radius));
      hi_ = glm::max(hi_, c + glm::vec3(m.radius));
    }
    boundsLight_ = toLight;
    boundsValid_ = true;
  }
  if (members.empty()) return false;
  outLo = glm::min(outLo, lo_);
  outHi = glm::max(outHi, hi_);
  return true;
}

const std::vector<std::unique_ptr<StaticPool>>& StaticBatches::Pools() { return AllPools(); }

void StaticBatches::Leave(MeshRenderer* r) {
  auto& pools = AllPools();
  // Back to front: a part's index is read from the renderer while moving.
  while (!r->staticParts.Empty()) {
    const MeshRenderer::StaticPart part = r->staticParts.Back();
    StaticPool& p = *part.pool;
    --p.looks[p.members[part.index].look].users;
    PoolEdit{p}.Remove(part.index);
    r->staticParts.PopBack();
    if (p.records.empty()) {
      KeepLists(p);
      std::erase_if(pools, [&p](const std::unique_ptr<StaticPool>& x) { return x.get() == &p; });
    }
  }
}

namespace {

StaticPool& PoolFor(const std::shared_ptr<Mesh>& mesh, uint32_t first, uint32_t count, int layer, bool cast) {
  auto& pools = AllPools();
  auto fits = [&](const StaticPool& p) {
    return p.mesh == mesh && p.first == first && p.count == count && p.layer == layer && p.castShadows == cast;
  };
  // A board's parts come in runs of one shape, or take turns between two
  // (a tile and a gem over it): the last two pools found first. A shape has
  // one pool, so the first that fits is the one.
  static size_t last = 0, before = 0;
  if (last < pools.size() && fits(*pools[last])) return *pools[last];
  if (before < pools.size() && fits(*pools[before])) {
    std::swap(last, before);
    return *pools[last];
  }
  before = last;
  for (size_t i = 0; i < pools.size(); ++i)
    if (fits(*pools[i])) {
      last = i;
      return *pools[i];
    }
  last = pools.size();
  auto p = std::make_unique<StaticPool>();
  p->mesh = mesh;
  p->first = first;
  p->count = count;
  p->layer = layer;
  p->castShadows = cast;
  p->meshVersion = mesh->Version();
  p->looks.reserve(kLookRoom);
  p->segments.reserve(kLookRoom);
  TakeLists(*p);
  AllPools().push_back(std::move(p));
  return *AllPools().back();
}

// Where each used slot of r goes, in slot order.
template <class Fn>
void ForEachSlot(const MeshRenderer& r, Fn fn) {
  const Mesh& mesh = *r.GetMesh();
  const size_t used = UsedSlots(r);
  for (size_t s = 0; s < used; ++s) {
    uint32_t first, count;
    SubRange(mesh, s, first, count);
    fn(PoolFor(r.GetMesh(), first, count, r.GetGameObject()->Layer(), r.castShadows), s);
  }
}

// Adds a record of r's world matrix to the pool of each of its slots.
void Join(MeshRenderer& r) {
  const Mesh& mesh = *r.GetMesh();
  Transform& t = r.GetTransform();
  const glm::mat4& m = t.LocalToWorld();
  // The sphere the shadow pass would fit around this renderer drawn alone.
  const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  const auto& mats = r.SharedMaterials();
  ForEachSlot(r, [&](StaticPool& p, size_t slot) {
    if (p.boundsVersion != mesh.Version()) {
      const glm::vec3 bmin = mesh.BoundsMin(), bmax = mesh.BoundsMax();
      p.meshRadius = 0.5f * glm::length(bmax - bmin);
      p.meshCentre = 0.5f * (bmin + bmax);
      p.boundsVersion = mesh.Version();
    }
    const float radius = p.meshRadius;
    const glm::vec4 centre = m * glm::vec4(p.meshCentre, 1.0f);
    PoolEdit edit{p};
    const uint32_t look = edit.LookFor(mats[slot]);
    ++p.looks[look].users;
    const uint32_t segment = edit.SegmentFor(p.looks[look].key, mats[slot]);
    const uint32_t part = static_cast<uint32_t>(r.staticParts.Size());
    r.staticParts.PushBack({&p, 0});
    edit.Insert(segment, {m, p.looks[look].colour}, {&r, part, look, segment, centre, radius * scale});
  });
  Renderer::Unregister(&r);
  t.WatchNextMove();
}

}  // namespace

void StaticBatches::Rejoin(MeshRenderer* r) {
  const auto& mats = r->SharedMaterials();
  bool inPlace = r->IsActiveAndEnabled() && r->staticParts.Size() == UsedSlots(*r);
  for (size_t s = 0; inPlace && s < r->staticParts.Size(); ++s) inPlace = Opaque(mats[s].get());
  if (!inPlace) {
    Leave(r);
    if (r->IsActiveAndEnabled() && Mergeable(*r, true)) Join(*r);
    return;
  }
  // Parts are in slot order; a retarget may move a part's record, never its slot.
  for (size_t s = 0; s < r->staticParts.Size(); ++s) {
    StaticPool& p = *r->staticParts[s].pool;
    PoolEdit edit{p};
    edit.Retarget(r->staticParts[s].index, edit.LookFor(mats[s]));
  }
}

void StaticBatches::Refresh() {
  // Members whose material can no longer be pooled leave after the walk, as
  // leaving may drop a pool.
  static std::vector<MeshRenderer*> leaving;
  for (const auto& pp : AllPools()) {
    StaticPool& p = *pp;
    // A mesh refilled in place (a behaviour's own geometry) no longer has
    // the index range the pool draws.
    if (p.mesh->Version() != p.meshVersion) {
      for (const StaticPool::Member& m : p.members) leaving.push_back(m.renderer);
      continue;
    }
    for (uint32_t l = 0; l < p.looks.size(); ++l) {
      StaticPool::Look& look = p.looks[l];
      if (look.users == 0) continue;
      const Material& mat = *look.material;
      if (!Opaque(&mat)) {
        for (const StaticPool::Member& m : p.members)
          if (m.look == l) leaving.push_back(m.renderer);
        continue;
      }
      const MaterialKey key = KeyOf(mat);
      if (key == look.key && mat.Color() == look.colour) continue;
      look.key = key;
      look.colour = mat.Color();
      // Index by index: a retarget to another segment moves records about,
      // and may bring a record not yet seen to this index.
      for (uint32_t i = 0; i < p.members.size(); ++i) {
        const StaticPool::Member was = p.members[i];
        if (was.look != l) continue;
        PoolEdit{p}.Retarget(i, l);
        if (p.members[i].renderer != was.renderer || p.members[i].part != was.part) --i;
      }
    }
  }
  for (MeshRenderer* r : leaving) r->LeaveStaticBatch();
  leaving.clear();
  // A segment's drawing material must still draw under its key.
  for (const auto& pp : AllPools())
    for (StaticPool::Segment& g : pp->segments)
      if (g.begin < g.end && (!Opaque(g.material.get()) || KeyOf(*g.material) != g.key))
        g.material = pp->looks[pp->members[g.begin].look].material;
}

namespace {

// Joins the plain renderers drawn now on o and below it, parents before
// children and each object's in component order: the order in which a
// freshly activated tree registered them.
void JoinTree(const GameObject& o) {
  for (const auto& c : o.Components()) {
    const Component& component = *c;
    if (typeid(component) != typeid(MeshRenderer)) continue;
    auto& r = static_cast<MeshRenderer&>(*c);
    if (Mergeable(r)) Join(r);
  }
  for (const Transform* child : o.GetTransform().Children())
    if (child->GetGameObject()->ActiveInHierarchy()) JoinTree(*child->GetGameObject());
}

}  // namespace

void Renderer::CombineStatic(std::span<GameObject* const> roots) {
  static bool hooked = false;
  if (!hooked) {
    Transform::SetMoveHook(MovedHook);
    hooked = true;
  }
  // Every plain renderer below the roots joins, behaviour or not: what a
  // behaviour moves (a hazard's arm, a collected gem) leaves its pool when it
  // first moves, and what it never moves (a hazard's mount, a gem lying in
  // wait) stays pooled. Only the roots' trees are walked (what is switched
  // off draws nothing and is passed over), so a caller that combines each
  // piece as soon as it is made finds its objects still in the caches.
  for (GameObject* root : roots) {
    if (!root || !root->ActiveInHierarchy()) continue;
    for (const Transform* child : root->GetTransform().Children())
      if (child->GetGameObject()->ActiveInHierarchy()) JoinTree(*child->GetGameObject());
  }
}

}  // namespace Engine
