// The looks of the blocks: the meshes and materials each block kind is
// dressed in when the builder makes it, chosen by a template's look name.
//
// Index of this file (each section starts at its "// ---- NAME" marker):
//   Palette and shapes  the shared materials and meshes
//   Tiles               floor tiles, spawn, end, diamond, walls and pillars, gems
//   Hammer and spikes   the hammer, the proximity and timed spikes
//   Key and door        the key, the item floor, the locked door
//   Saw                 the saw track and its blade
//   Enemy               the muscle enemy and its bat's swing
//   Look table          every look by name, with the block classes it suits
//   BlockLooks          the public side: which looks there are and what they suit, the
//                       default look of a class, building a template's look
#include "game/blocks/BlockLooks.h"

#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animation.h"
#include "engine/core/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/blocks/DiamondBlock.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/EnemySpawnBlock.h"
#include "game/blocks/HammerBlock.h"
#include "game/blocks/ItemBlock.h"
#include "game/blocks/LockedDoorBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/ProximitySpikeBlock.h"
#include "game/blocks/SawBlade.h"
#include "game/blocks/SawBladeContainersBlock.h"
#include "game/blocks/TimedSpikeBlock.h"
#include "game/characters/Humanoid.h"
#include "game/characters/MuscleEnemy.h"
#include "game/characters/SkinnedMeshRig.h"
#include "game/flow/AnimHashes.h"
#include "game/gems/Gem.h"
#include "game/items/KeyItem.h"
#include "game/themes/BillboardFacing.h"

namespace Halvik::Ostra::Blocks {

namespace {

using Engine::GameObject;
using Engine::Material;
using Engine::Mesh;

// ---- Palette and shapes ----------------------------------------------------

// Cells are 0.7 across and their centre sits 0.5 above the ground.
constexpr float kEdge = Block::BLOCK_LENGTH;
// The ground under a cell and the top of its floor tile, in the cell's frame.
constexpr float kGround = -0.5f, kFloorTop = -0.4f;
// How far anything standing on the board may rise above the floor and still
// let every camera see the middle of the cell behind it: the tilted cameras
// look down at 28 degrees onto the far rows of the longest boards, so a rise
// of h at a cell's edge hides h / tan(28) of the next cell, which must stay
// short of its middle (0.35 in). What floats over a cell's middle (a gem, a
// diamond) may rise twice as high. The player, the blades, the hammers and
// the effects are exempt: they move, and nothing is behind them for long.
constexpr float kLowRise = 0.17f;

std::shared_ptr<Material> Paint(const char* name, glm::vec4 colour) {
  return std::make_shared<Material>(name, "Lit", colour);
}

// Shared by every copy of a look, as a template's materials are.
struct Palette {
  std::shared_ptr<Material> tile = Paint("Tile", {0.93f, 0.89f, 0.80f, 1});
  std::shared_ptr<Material> wall = Paint("Wall", {0.36f, 0.42f, 0.55f, 1});
  std::shared_ptr<Material> wallTop = Paint("WallTop", {0.45f, 0.52f, 0.66f, 1});
  std::shared_ptr<Material> pillar = Paint("Pillar", {0.55f, 0.47f, 0.40f, 1});
  std::shared_ptr<Material> spawn = Paint("SpawnPad", {0.35f, 0.75f, 0.45f, 1});
  std::shared_ptr<Material> goal = Paint("Goal", {0.98f, 0.78f, 0.20f, 1});
  std::shared_ptr<Material> effect = Paint("Effect", {1.0f, 0.95f, 0.6f, 1});
  std::shared_ptr<Material> diamond = Paint("Diamond", {0.45f, 0.85f, 0.98f, 1});
  std::shared_ptr<Material> gem = Paint("Gem", {0.90f, 0.25f, 0.55f, 1});
  std::shared_ptr<Material> mount = Paint("HammerMount", {0.30f, 0.30f, 0.34f, 1});
  std::shared_ptr<Material> wood = Paint("Wood", {0.62f, 0.42f, 0.24f, 1});
  std::shared_ptr<Material> steel = Paint("Steel", {0.70f, 0.72f, 0.78f, 1});
  std::shared_ptr<Material> danger = Paint("Danger", {0.85f, 0.22f, 0.18f, 1});
  std::shared_ptr<Material> spikeTile = Paint("SpikeTile", {0.78f, 0.74f, 0.68f, 1});
  std::shared_ptr<Material> gold = Paint("Gold", {0.98f, 0.80f, 0.25f, 1});
  std::shared_ptr<Material> door = Paint("Door", {0.50f, 0.30f, 0.20f, 1});
  std::shared_ptr<Material> doorFrame = Paint("DoorFrame", {0.35f, 0.36f, 0.42f, 1});
  std::shared_ptr<Material> groove = Paint("SawGroove", {0.22f, 0.22f, 0.26f, 1});
  std::shared_ptr<Material> keyPad = Paint("KeyPad", {0.24f, 0.60f, 0.66f, 1});
  std::shared_ptr<Material> lenses = Paint("SunglassLens", {0.05f, 0.05f, 0.08f, 1});
  std::shared_ptr<Material> frames = Paint("SunglassFrame", {0.85f, 0.70f, 0.20f, 1});
  std::shared_ptr<Material> bat = Paint("Bat", {0.70f, 0.50f, 0.30f, 1});
  std::shared_ptr<Material> platform = Paint("EnemyPlatform", {0.60f, 0.20f, 0.25f, 1});
  std::shared_ptr<Material> dead = Paint("EnemyDead", {0.42f, 0.42f, 0.46f, 1});
  std::shared_ptr<Material> muscle = Paint("EnemySkin", {0.80f, 0.55f, 0.40f, 1});
};
const Palette& Colours() {
  static const Palette p;
  return p;
}

// A faceted double pyramid: the cut of a gem or a diamond.
std::shared_ptr<Mesh> Faceted(int sides) {
  std::vector<glm::vec3> pos = {{0, 0.5f, 0}, {0, -0.5f, 0}};
  std::vector<uint32_t> idx;
  for (int i = 0; i < sides; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
    pos.push_back({0.5f * std::cos(a), 0.1f, 0.5f * std::sin(a)});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
    const uint32_t a = 2 + i, b = 2 + (i + 1) % static_cast<uint32_t>(sides);
    idx.insert(idx.end(), {0, a, b, 1, b, a});
  }
  return Mesh::FromArrays(pos, idx);
}

// Where a copy of a shape stands in a look, and its size.
struct Placement {
  glm::vec3 at, size;
};

// One mesh of copies of a shape, each where its own part would stand: pieces
// that never move apart from each other draw as one part. A copy's normals
// turn as the vertex shader turns a part's (by the inverse transpose of its
// scale) and stay unnormalised, as there.
std::shared_ptr<Mesh> Copies(const Mesh& shape, const std::vector<Placement>& placements) {
  std::vector<Engine::Vertex> vertices;
  std::vector<uint32_t> indices;
  vertices.reserve(shape.Vertices().size() * placements.size());
  indices.reserve(shape.Indices().size() * placements.size());
  for (const Placement& p : placements) {
    const auto base = static_cast<uint32_t>(vertices.size());
    for (Engine::Vertex v : shape.Vertices()) {
      v.position = p.at + p.size * v.position;
      v.normal = v.normal / p.size;  // the inverse transpose of a scale
      vertices.push_back(v);
    }
    for (uint32_t i : shape.Indices()) indices.push_back(base + i);
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(std::move(vertices));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

// The spikes' three by three grid, a little over a quarter cell apart.
template <class Fn>
std::vector<Placement> SpikeGrid(Fn place) {
  constexpr float d = kEdge * 0.26f;
  std::vector<Placement> out;
  for (int i = 0; i < 9; ++i) out.push_back(place(static_cast<float>(i % 3 - 1) * d, static_cast<float>(i / 3 - 1) * d));
  return out;
}

// The red frame round a spike tile: two bars along z, two along x.
std::vector<Placement> SpikeBorders() {
  constexpr float edge = kEdge * 0.42f, bar = kEdge * 0.06f;
  std::vector<Placement> out;
  for (int i = 0; i < 4; ++i) {
    const float sign = i % 2 ? 1.0f : -1.0f;
    out.push_back(i < 2 ? Placement{{sign * edge, -0.385f, 0}, {bar, 0.02f, edge * 2 + bar}}
                        : Placement{{0, -0.385f, sign * edge}, {edge * 2 + bar, 0.02f, bar}});
  }
  return out;
}

struct Meshes {
  std::shared_ptr<Mesh> cube = Mesh::Cube();
  std::shared_ptr<Mesh> cylinder = Mesh::Cylinder(8);
  std::shared_ptr<Mesh> gem = Faceted(6);
  std::shared_ptr<Mesh> diamond = Faceted(8);
  std::shared_ptr<Mesh> ring = Mesh::Torus(0.5f, 0.08f, 16, 6);
  std::shared_ptr<Mesh> cone = Mesh::Cone(8);
  std::shared_ptr<Mesh> keyBow = Mesh::Torus(0.5f, 0.18f, 16, 6);
  std::shared_ptr<Mesh> sphere = Mesh::Sphere(10, 6);
  // A spike tile's holes, its frame and the spikes that rise through it.
  std::shared_ptr<Mesh> spikeHoles =
      Copies(*cylinder, SpikeGrid([](float x, float z) { return Placement{{x, -0.389f, z}, {0.1f, 0.003f, 0.1f}}; }));
  std::shared_ptr<Mesh> spikeBorders = Copies(*cube, SpikeBorders());
  std::shared_ptr<Mesh> spikes =
      Copies(*cone, SpikeGrid([](float x, float z) { return Placement{{x, -0.32f, z}, {0.12f, 0.24f, 0.12f}}; }));
};
const Meshes& Shapes() {
  static const Meshes m;
  return m;
}

void WriteText(std::string& out, const char* text, int, int) { out = text; }

// A visible part: a named child with a mesh and a material. Its name (a
// literal) is written when first read, as a cell's is.
GameObject* Part(GameObject& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& material, glm::vec3 pos, glm::vec3 scale) {
  GameObject* p = GameObject::Create({}, &parent.GetTransform());
  p->SetNameLater(WriteText, name, 0, 0);
  p->GetTransform().SetLocalPosition(pos);
  p->GetTransform().SetLocalScale(scale);
  if (mesh) p->AddComponent<Engine::MeshRenderer>(mesh, material);
  return p;
}

// ---- Tiles -----------------------------------------------------------------

// A thin piece lying on a tile: its shadow would be narrower than a pixel, so
// it stays out of the shadow pass. (The tiles themselves still cast: their
// shadow darkens the ground seen through the seams between them.)
GameObject* Flat(GameObject* part) {
  part->GetComponent<Engine::MeshRenderer>()->castShadows = false;
  return part;
}

GameObject* Tile(GameObject& o, Engine::Component* c) {
  GameObject* tile = Part(o, "Tile", Shapes().cube, Colours().tile, {0, -0.45f, 0}, {kEdge * 0.96f, 0.1f, kEdge * 0.96f});
  if (auto* path = Engine::ComponentAs<PathBlock>(c)) path->m_PathBlockMeshRenderer = tile->GetComponent<Engine::MeshRenderer>();
  return tile;
}

void Floor(GameObject& o, Engine::Component* c) { Tile(o, c); }

void Spawn(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  Flat(Part(o, "Pad", Shapes().cylinder, Colours().spawn, {0, -0.39f, 0}, {kEdge * 0.7f, 0.02f, kEdge * 0.7f}));
}

void End(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  Flat(Part(o, "Goal", Shapes().cube, Colours().goal, {0, -0.395f, 0}, {kEdge * 0.8f, 0.01f, kEdge * 0.8f}));
  Part(o, "Ring", Shapes().ring, Colours().goal, {0, -0.35f, 0}, {kEdge * 0.75f, kEdge * 0.75f, kEdge * 0.75f});
  auto* end = static_cast<EndBlock*>(c);
  // Effects play when switched on; they wait switched off.
  GameObject* burst = Part(o, "Particle", Shapes().gem, Colours().effect, {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f});
  GameObject* shower = Part(o, "ParticleShower", Shapes().gem, Colours().effect, {0, 1.2f, 0}, {0.15f, 0.15f, 0.15f});
  burst->SetActive(false);
  shower->SetActive(false);
  end->m_Particle = burst;
  end->m_ParticleShower = shower;
}

void Diamond(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  static_cast<DiamondBlock*>(c)->m_Diamond =
      Part(o, "Diamond", Shapes().diamond, Colours().diamond, {0, kFloorTop + 0.17f, 0}, {0.28f, 0.3f, 0.28f});
}

// A low block from the ground to kLowRise above the floor, with a lighter cap.
void Wall(GameObject& o, Engine::Component* c) {
  const float top = kFloorTop + kLowRise, height = top - kGround;
  GameObject* body = Part(o, "Obstacle", Shapes().cube, Colours().wall, {0, (kGround + top) * 0.5f, 0}, {kEdge, height, kEdge});
  Part(*body, "Top", Shapes().cube, Colours().wallTop, {0, 0.5f, 0}, {1.0f, 0.03f / height, 1.0f});
  static_cast<ObstacleBlock*>(c)->m_ObstacleTransform = body;
}

// A round post as high as a wall.
void Pillar(GameObject& o, Engine::Component* c) {
  const float top = kFloorTop + kLowRise;
  static_cast<ObstacleBlock*>(c)->m_ObstacleTransform = Part(o, "Obstacle", Shapes().cylinder, Colours().pillar,
                                                             {0, (kGround + top) * 0.5f, 0}, {kEdge * 0.8f, top - kGround, kEdge * 0.8f});
}

void GemLook(GameObject& o, Engine::Component* c) {
  // The gem sits at its cell's centre; its mesh hangs low over the floor.
  static_cast<Currency::Gem*>(c)->m_GemMash = Part(o, "GemMash", Shapes().gem, Colours().gem, {0, kFloorTop + 0.19f, 0}, {0.2f, 0.26f, 0.2f});
}

// ---- Hammer and spikes -----------------------------------------------------

// A mount as low as a wall with a post; the holder turns to the facing, and
// the hammer inside it swings about its local z onto the neighbouring cell:
// the pivot's quarter turn makes the hammer's local z point across the facing.
void Hammer(GameObject& o, Engine::Component* c) {
  auto* hammer = static_cast<HammerBlock*>(c);
  const float top = kFloorTop + kLowRise;
  GameObject* body = Part(o, "Obstacle", Shapes().cube, Colours().mount, {0, (kGround + top) * 0.5f, 0}, {kEdge, top - kGround, kEdge});
  Part(*body, "Stripe", Shapes().cube, Colours().danger, {0, 0.5f, 0}, {1.02f, 0.1f, 1.02f});
  hammer->m_ObstacleTransform = body;
  constexpr float pivotY = -0.13f;
  GameObject* holder = Part(o, "HammerHolder", nullptr, nullptr, {0, pivotY, 0}, {1, 1, 1});
  // From the mount up to the pivot.
  const float postFrom = top - pivotY, postTo = 0.0f;
  Part(*holder, "Post", Shapes().cylinder, Colours().mount, {0, (postFrom + postTo) * 0.5f, 0}, {0.12f, postTo - postFrom, 0.12f});
  GameObject* pivot = Part(*holder, "Pivot", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  pivot->GetTransform().SetLocalEulerAngles({0, 90, 0});
  GameObject* arm = Part(*pivot, "Hammer", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  Part(*arm, "Handle", Shapes().cylinder, Colours().wood, {0, 0.33f, 0}, {0.07f, 0.66f, 0.07f});
  GameObject* head = Part(*arm, "Head", Shapes().cube, Colours().steel, {0, 0.7f, 0}, {0.3f, 0.2f, 0.2f});
  Part(*head, "Band", Shapes().cube, Colours().danger, {0, 0, 0}, {0.3f, 1.04f, 1.04f});
  hammer->m_HammerHolder = holder;
  hammer->m_Hammer = arm;
}

// A three by three grid of cones under a tile with holes: out at local height
// 0, hidden below. The cones move together, so they are one part.
GameObject* Spikes(GameObject& o, const char* name, float y) {
  GameObject* spikes = Part(o, name, nullptr, nullptr, {0, y, 0}, {1, 1, 1});
  Part(*spikes, "Cones", Shapes().spikes, Colours().steel, {0, 0, 0}, {1, 1, 1});
  return spikes;
}

// A plate with a hole under each spike, framed by a red border.
void SpikeTile(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  Flat(Part(o, "Holes", Shapes().cube, Colours().spikeTile, {0, -0.395f, 0}, {kEdge * 0.8f, 0.01f, kEdge * 0.8f}));
  Flat(Part(o, "HoleGrid", Shapes().spikeHoles, Colours().groove, {0, 0, 0}, {1, 1, 1}));
  Flat(Part(o, "Border", Shapes().spikeBorders, Colours().danger, {0, 0, 0}, {1, 1, 1}));
}

// Armed at rest: the tips stand just out of their holes, ready to spring.
void ProximitySpike(GameObject& o, Engine::Component* c) {
  SpikeTile(o, c);
  static_cast<ProximitySpikeBlock*>(c)->m_Spike = Spikes(o, "Spike", -0.12f);
}

void TimedSpike(GameObject& o, Engine::Component* c) {
  SpikeTile(o, c);
  auto* spike = static_cast<TimedSpikeBlock*>(c);
  // Up at the start: the spikes are deadly until their first descent.
  spike->m_SpikeMesh = Spikes(o, "SpikeMesh", 0.0f);
  GameObject* vfx = Part(o, "KillVFX", Shapes().gem, Colours().danger, {0, 0.1f, 0}, {0.25f, 0.25f, 0.25f});
  vfx->SetActive(false);
  spike->m_KillVFX = vfx;
}

// ---- Key and door ----------------------------------------------------------

void KeyLook(GameObject& o, Engine::Component*) {
  GameObject* key = Part(o, "Key", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  key->GetTransform().SetLocalEulerAngles({0, 45, 0});
  GameObject* bow = Part(*key, "Bow", Shapes().keyBow, Colours().gold, {0, 0, -0.12f}, {0.16f, 0.16f, 0.16f});
  bow->GetTransform().SetLocalEulerAngles({90, 0, 0});
  Part(*key, "Shaft", Shapes().cube, Colours().gold, {0, 0, 0.06f}, {0.04f, 0.04f, 0.26f});
  Part(*key, "Bit", Shapes().cube, Colours().gold, {0.04f, 0, 0.15f}, {0.07f, 0.04f, 0.03f});
  Part(*key, "Bit2", Shapes().cube, Colours().gold, {0.04f, 0, 0.09f}, {0.05f, 0.04f, 0.03f});
}

// A teal plinth with a keyhole: nothing like the end's gold plate and ring.
void ItemFloor(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  Part(o, "Pad", Shapes().cylinder, Colours().keyPad, {0, -0.38f, 0}, {kEdge * 0.62f, 0.04f, kEdge * 0.62f});
  Flat(Part(o, "Keyhole", Shapes().cylinder, Colours().groove, {0, -0.359f, 0.03f}, {0.09f, 0.004f, 0.09f}));
  Flat(Part(o, "KeyholeSlot", Shapes().cube, Colours().groove, {0, -0.359f, -0.03f}, {0.045f, 0.004f, 0.1f}));
}

// Hangs the padlock where the cameras (which all look along +z) see it: on
// the near face of a gate across the view, on the near post of a gate along
// it. The gate's turn is set when the block is placed, so this runs once.
class LockPlacement : public Engine::Component {
 public:
  const char* TypeName() const override { return "LockPlacement"; }
  void Start() override {
    const Engine::Transform* gate = GetTransform().Parent();
    if (!gate) return;
    glm::vec3 at = GetTransform().LocalPosition();
    const glm::vec3 across = gate->Right(), through = gate->Forward();
    if (std::abs(across.z) > std::abs(through.z))
      at.x = (across.z > 0.0f ? -1.0f : 1.0f) * kEdge * 0.45f, at.z = 0.0f;
    else
      at.x = 0.0f, at.z = (through.z > 0.0f ? -1.0f : 1.0f) * 0.1f;
    GetTransform().SetLocalPosition(at);
  }
};

// A padlock turned to the camera so that it reads whichever way the gate
// stands: a gold body with a keyhole and a steel shackle.
void Padlock(GameObject& door, float y) {
  GameObject* lock = Part(door, "Lock", nullptr, nullptr, {0, y, 0}, {1, 1, 1});
  lock->AddComponent<LockPlacement>();
  lock->AddComponent<Halvik::Utilities::BillboardFacing>();
  Part(*lock, "Body", Shapes().cube, Colours().gold, {0, 0, 0}, {0.2f, 0.16f, 0.08f});
  GameObject* shackle = Part(*lock, "Shackle", Shapes().keyBow, Colours().steel, {0, 0.08f, 0}, {0.13f, 0.13f, 0.13f});
  shackle->GetTransform().SetLocalEulerAngles({90, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    const float z = side * 0.041f;
    GameObject* hole = Part(*lock, "Keyhole", Shapes().cylinder, Colours().lenses, {0, 0.02f, z}, {0.045f, 0.004f, 0.045f});
    hole->GetTransform().SetLocalEulerAngles({90, 0, 0});
    Part(*lock, "KeyholeSlot", Shapes().cube, Colours().lenses, {0, -0.02f, z}, {0.018f, 0.05f, 0.004f});
  }
}

// A frame on the floor and a locked gate standing across the cell, turned to
// the facing. It stands higher than a wall, as it stands in the middle of its
// cell: what it hides of the next cell starts half a cell further away.
void Door(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  auto* door = static_cast<LockedDoorBlock*>(c);
  const float top = kFloorTop + 0.3f;
  GameObject* parent = Part(o, "DoorParent", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  GameObject* base = Part(*parent, "DoorBase", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  Part(*base, "Sill", Shapes().cube, Colours().doorFrame, {0, -0.37f, 0}, {kEdge, 0.06f, 0.2f});
  for (float side : {-1.0f, 1.0f})
    Part(*base, side < 0 ? "PostL" : "PostR", Shapes().cube, Colours().doorFrame, {side * kEdge * 0.45f, (kFloorTop + top) * 0.5f, 0},
         {0.07f, top - kFloorTop, 0.2f});
  // The gate sinks as a whole when opened: the panel and its lock under one unscaled part.
  GameObject* gate = Part(*parent, "Door", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  const float height = top - kFloorTop - 0.04f;
  Part(*gate, "Panel", Shapes().cube, Colours().door, {0, kFloorTop + 0.02f + height * 0.5f, 0}, {kEdge * 0.82f, height, 0.1f});
  Padlock(*gate, top - 0.1f);
  door->m_DoorParent = parent;
  door->m_DoorBase = base;
  door->m_DoorTrans = gate;
}


// ---- Saw -------------------------------------------------------------------

// Four pieces of track line under one mount turned to the facing (+z is the
// front); the first frame switches on the one that joins the aligned neighbours.
void SawTrack(GameObject& o, Engine::Component* c) {
  Tile(o, c);
  auto* track = static_cast<SawBladePathBlock*>(c);
  GameObject* mount = Part(o, "SawBladeLine", nullptr, nullptr, {0, -0.39f, 0}, {1, 1, 1});
  // A dark slot between two steel rails, wide enough to read from a steep camera.
  const float w = 0.1f, h = 0.015f, rail = 0.035f, half = kEdge * 0.5f;
  auto piece = [&](const char* name, float from, float to, bool capFrom, bool capTo) {
    GameObject* p = Part(*mount, name, nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
    Flat(Part(*p, "Groove", Shapes().cube, Colours().groove, {0, 0, (from + to) * 0.5f}, {w, h, to - from}));
    for (float side : {-1.0f, 1.0f})
      Flat(Part(*p, "Rail", Shapes().cube, Colours().steel, {side * (w + rail) * 0.5f, 0.004f, (from + to) * 0.5f},
                {rail, h + 0.008f, to - from}));
    if (capFrom) Flat(Part(*p, "Cap", Shapes().cylinder, Colours().groove, {0, 0.002f, from}, {w + rail * 2, h + 0.008f, w + rail * 2}));
    if (capTo) Flat(Part(*p, "Cap", Shapes().cylinder, Colours().groove, {0, 0.002f, to}, {w + rail * 2, h + 0.008f, w + rail * 2}));
    p->SetActive(false);
    return p;
  };
  track->m_SawBladeLineTransform = mount;
  track->m_SawBladeLine = piece("Through", -half, half, false, false);
  track->m_SawBladeLineEndTop = piece("EndTop", 0.0f, half, true, false);
  track->m_SawBladeLineEndBottom = piece("EndBottom", -half, 0.0f, false, true);
  track->m_SawBladeLineNoEnd = piece("NoEnd", -half * 0.4f, half * 0.4f, true, true);
}

// Leans a blade's spin axis up out of the horizontal by a fixed angle, to the
// side that faces the cameras (which all look along +z): a blade running
// across the view shows its face, one running along it shows an ellipse
// instead of its edge. The track's direction is the parent's forward, set when
// the block is placed, so the lean is set once, on the first frame.
class BladeLean : public Engine::Component {
 public:
  static constexpr float kLean = 0.96f;  // radians, 55 degrees
  const char* TypeName() const override { return "BladeLean"; }
  void Start() override {
    const Engine::Transform* parent = GetTransform().Parent();
    glm::vec3 along = parent ? parent->Forward() : glm::vec3(0, 0, 1);
    along.y = 0.0f;
    along = glm::length(along) > 1e-4f ? glm::normalize(along) : glm::vec3(0, 0, 1);
    glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), along);
    if (side.z > 0.0f) side = -side;  // toward the cameras, or either way for a track along the view
    const glm::vec3 axis = std::cos(kLean) * side + std::sin(kLean) * glm::vec3(0, 1, 0);
    GetTransform().SetRotation(glm::quat_cast(glm::mat3(axis, glm::cross(along, axis), along)));
  }
};

// The track cell plus a holder carrying a toothed disc that spins about its
// local x (the disc stands along the facing, leant toward the cameras) and a
// trigger for the body. The disc has some thickness and a hub standing out of
// both faces, so it is never a bare line.
void SawBladeLook(GameObject& o, Engine::Component* c) {
  SawTrack(o, c);
  auto* container = static_cast<SawBladeContainersBlock*>(c);
  GameObject* holder = Part(o, "SawBladeHolder", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  Part(*holder, "Slider", Shapes().cube, Colours().mount, {0, -0.38f, 0}, {0.12f, 0.03f, 0.16f});
  GameObject* lean = Part(*holder, "Lean", nullptr, nullptr, {0, -0.17f, 0}, {1, 1, 1});
  lean->AddComponent<BladeLean>();
  GameObject* blade = Part(*lean, "SawBlade", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  GameObject* disc = Part(*blade, "Disc", Shapes().cylinder, Colours().steel, {0, 0, 0}, {0.44f, 0.05f, 0.44f});
  disc->GetTransform().SetLocalEulerAngles({0, 0, 90});
  GameObject* hub = Part(*blade, "Hub", Shapes().cylinder, Colours().danger, {0, 0, 0}, {0.17f, 0.11f, 0.17f});
  hub->GetTransform().SetLocalEulerAngles({0, 0, 90});
  GameObject* ring = Part(*blade, "Rim", Shapes().ring, Colours().danger, {0, 0, 0}, {0.36f, 0.36f, 0.36f});
  ring->GetTransform().SetLocalEulerAngles({0, 0, 90});
  for (int i = 0; i < 8; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
    GameObject* tooth = Part(*blade, "Tooth", Shapes().cone, Colours().steel, {0, 0.24f * std::cos(a), 0.24f * std::sin(a)},
                             {0.04f, 0.08f, 0.07f});
    tooth->GetTransform().SetLocalEulerAngles({a * 57.29578f, 0, 0});
  }
  blade->AddComponent<Utilities::SawBlade>();
  blade->AddComponent<Engine::SphereCollider>(0.22f)->SetIsTrigger(true);
  container->m_SawBladeHolder = holder;
  container->m_SawBlade = blade;
}

// ---- Enemy -----------------------------------------------------------------

// Swings the bat when the enemy's animator fires "Attack": up and back over
// the shoulder, down across the front, and back to rest.
class BatSwing : public Engine::PoseDriver {
 public:
  static constexpr float kDuration = 0.35f;
  explicit BatSwing(GameObject* pivot) : pivot_(pivot) {}
  void Evaluate(Engine::Animator& animator, float dt) override {
    if (animator.ConsumeTrigger(::Ostra::Constants::AnimHashes::Attack)) phase_ = 0.0f;
    GameObject* pivot = pivot_.Get();
    if (!pivot || phase_ < 0.0f) return;
    phase_ += dt;
    const float t = std::min(phase_ / kDuration, 1.0f);
    // Wind up to -70 degrees in the first quarter, strike to +100, settle to 0.
    const float angle = t < 0.25f ? -70.0f * (t / 0.25f) : t < 0.6f ? -70.0f + 170.0f * ((t - 0.25f) / 0.35f)
                                                                  : 100.0f * (1.0f - (t - 0.6f) / 0.4f);
    pivot->GetTransform().SetLocalEulerAngles({angle, 0, 0});
    if (t >= 1.0f) phase_ = -1.0f;
  }

 private:
  Engine::Ref<GameObject> pivot_;
  float phase_ = -1.0f;
};

// A broad humanoid in a tank top with sunglasses and a baseball bat, on a
// platform; the enemy's own animator swings the bat, the body's keeps it idle.
void MuscleEnemyLook(GameObject& o, Engine::Component* c) {
  auto* enemy = static_cast<MuscleEnemy*>(c);
  GameObject* platform = Part(o, "StandingPlatform", Shapes().cylinder, Colours().platform, {0, -0.385f, 0},
                              {kEdge * 0.8f, 0.03f, kEdge * 0.8f});
  enemy->m_StandingPlatform = platform;
  HumanoidLook look;
  look.shirt = {0.15f, 0.15f, 0.18f, 1};
  look.skin = {0.80f, 0.55f, 0.40f, 1};
  look.trousers = {0.30f, 0.35f, 0.55f, 1};
  look.knife = false;
  SkinnedMeshRig* rig = Humanoid::Build("Body", &o.GetTransform(), look);
  GameObject* body = rig->GetGameObject();
  // Broader than the player: shoulders, chest and arms swell.
  using B = HumanoidBone;
  if (GameObject* spine = Humanoid::Bone(*body, B::Spine)) {
    Part(*spine, "Chest", Shapes().sphere, Colours().muscle, {0, 0.1f, 0.03f}, {0.2f, 0.12f, 0.09f});
    Part(*spine, "Shoulders", Shapes().sphere, Colours().muscle, {0, 0.16f, 0}, {0.28f, 0.07f, 0.11f});
  }
  for (B arm : {B::UpperArmL, B::UpperArmR})
    if (GameObject* a = Humanoid::Bone(*body, arm))
      Part(*a, "Biceps", Shapes().sphere, Colours().muscle, {0, -0.05f, 0.01f}, {0.075f, 0.09f, 0.075f});
  if (GameObject* head = Humanoid::Bone(*body, B::Head)) {
    GameObject* glasses = Part(*head, "Sunglass", Shapes().cube, Colours().lenses, {0, 0.09f, 0.075f}, {0.13f, 0.03f, 0.02f});
    auto* r = glasses->GetComponent<Engine::MeshRenderer>();
    r->SetSharedMaterials({Colours().lenses, Colours().frames});
    enemy->m_Sunglass = r;
  }
  GameObject* hand = rig->m_RightHandHolder.Get();
  GameObject* pivot = Part(hand ? *hand : o, "BatPivot", nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
  GameObject* batObj = Part(*pivot, "BaseballBat", Shapes().cylinder, Colours().bat, {0, 0.01f, 0.12f}, {0.035f, 0.3f, 0.035f});
  batObj->GetTransform().SetLocalEulerAngles({80, 0, 0});
  Part(*batObj, "Barrel", Shapes().cylinder, Colours().bat, {0, 0.3f, 0}, {1.5f, 0.4f, 1.5f});
  enemy->m_BaseballBat = batObj->GetComponent<Engine::MeshRenderer>();
  std::vector<Engine::MeshRenderer*> renderers;
  body->GetComponentsInChildren(renderers, true);
  for (Engine::MeshRenderer* r : renderers)
    if (r != enemy->m_Sunglass.Get() && r != enemy->m_BaseballBat.Get() && r->GetGameObject() != batObj)
      enemy->m_BodyRenderers.emplace_back(r);
  if (GameObject* spine = Humanoid::Bone(*body, B::Spine))
    if (GameObject* torso = spine->GetTransform().Find("Torso") ? spine->GetTransform().Find("Torso")->GetGameObject() : nullptr)
      enemy->m_SkinnedMeshRenderer = torso->GetComponent<Engine::MeshRenderer>();
  enemy->m_Ragdoll = rig->Ragdoll();
  auto* anim = o.AddComponent<Engine::Animator>();
  anim->AddParameter("Attack", Engine::AnimatorParameterType::Trigger);
  anim->AddPoseDriver<BatSwing>(pivot);
  enemy->m_Anim = anim;
  enemy->m_DeadMaterial = Colours().dead;
  GameObject* smash = Part(o, "SmashParticle", Shapes().gem, Colours().danger, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
  smash->SetActive(false);
  enemy->m_SmashParticle = smash;
}

// ---- Look table ------------------------------------------------------------

struct LookInfo {
  const char* forClass;  // the class the look wires into (or a base of it)
  std::function<void(GameObject&, Engine::Component*)> build;
};

const std::map<std::string, LookInfo, std::less<>>& Looks() {
  static const std::map<std::string, LookInfo, std::less<>> looks = {
      {"floor", {"PathBlock", Floor}},     {"spawn", {"PathBlock", Spawn}},
      {"end", {"EndBlock", End}},          {"diamond", {"DiamondBlock", Diamond}},
      {"wall", {"ObstacleBlock", Wall}},   {"pillar", {"ObstacleBlock", Pillar}},
      {"gem", {"Gem", GemLook}},
      {"hammer", {"HammerBlock", Hammer}}, {"proximity_spike", {"ProximitySpikeBlock", ProximitySpike}},
      {"timed_spike", {"TimedSpikeBlock", TimedSpike}}, {"item_floor", {"PathBlock", ItemFloor}},
      {"key", {"KeyItem", KeyLook}},       {"door", {"LockedDoorBlock", Door}},
      {"saw_track", {"SawBladePathBlock", SawTrack}}, {"saw_blade", {"SawBladeContainersBlock", SawBladeLook}},
      {"muscle_enemy", {"MuscleEnemy", MuscleEnemyLook}}, {"enemy_floor", {"EnemySpawnBlock", Floor}},
  };
  return looks;
}

}  // namespace

// ---- BlockLooks ------------------------------------------------------------

bool BlockLooks::Has(std::string_view look) { return Looks().count(look) > 0; }

bool BlockLooks::Suits(std::string_view look, std::string_view className) {
  auto it = Looks().find(look);
  return it != Looks().end() && Engine::Classes::IsA(className, it->second.forClass);
}

std::string BlockLooks::NameList() {
  std::string out;
  for (auto& [name, info] : Looks()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string BlockLooks::DefaultFor(std::string_view className) {
  using Engine::Classes;
  if (Classes::IsA(className, "EndBlock")) return "end";
  if (Classes::IsA(className, "MuscleEnemy")) return "muscle_enemy";
  if (Classes::IsA(className, "EnemySpawnBlock")) return "enemy_floor";
  if (Classes::IsA(className, "SawBladeContainersBlock")) return "saw_blade";
  if (Classes::IsA(className, "SawBladePathBlock")) return "saw_track";
  if (Classes::IsA(className, "ProximitySpikeBlock")) return "proximity_spike";
  if (Classes::IsA(className, "TimedSpikeBlock")) return "timed_spike";
  if (Classes::IsA(className, "ItemBlock")) return "item_floor";
  if (Classes::IsA(className, "LockedDoorBlock")) return "door";
  if (Classes::IsA(className, "HammerBlock")) return "hammer";
  if (Classes::IsA(className, "KeyItem")) return "key";
  if (Classes::IsA(className, "DiamondBlock")) return "diamond";
  if (Classes::IsA(className, "PlayerSpawnBlock")) return "spawn";
  if (Classes::IsA(className, "PathBlock")) return "floor";
  if (Classes::IsA(className, "ObstacleBlock")) return "wall";
  if (Classes::IsA(className, "Gem")) return "gem";
  return "";
}

std::function<GameObject*(Engine::Transform*)> BlockLooks::Builder(std::string look, std::string templateName,
                                                                  std::string className) {
  struct Found {
    const Engine::ClassInfo* cls = nullptr;
    const LookInfo* look = nullptr;  // none when the look does not serve the class
  };
  return [look = std::move(look), name = std::move(templateName), className = std::move(className),
          found = Found{}](Engine::Transform* parent) mutable {
    if (!found.cls)
      if ((found.cls = Engine::Classes::Find(className))) {
        auto it = Looks().find(look);
        // A look wires parts into its class's fields, so it only serves that class and its kinds.
        found.look = it != Looks().end() && Engine::Classes::IsA(className, it->second.forClass) ? &it->second : nullptr;
      }
    GameObject* obj = GameObject::Create(name, parent);
    Engine::Component* main = found.cls && found.cls->add ? found.cls->add(*obj) : nullptr;
    if (main && found.look) found.look->build(*obj, main);
    return obj;
  };
}

}  // namespace Halvik::Ostra::Blocks
