// Level scene part: the light, fog and sky of the level, and the two
// environments the theme switches between.
#include <cmath>
#include <random>

#include "app/LevelScene.h"
#include "app/scene/Surroundings.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace Ostra::App {

namespace {

using namespace Engine;

// Sets the level's light, fog and sky, and dresses the space around the board as a field or as
// rooftops. The first builder only creates two empty roots; the second takes such roots together
// with the board's size and fills those that are not null. Both assume a board centred on x = 0
// that runs from z = 0 to its depth, with its surface near y = 0. Materials and meshes come from
// one shared set, and a generator seeded from the board's size places the props.
constexpr float kCell = 0.7f;

std::shared_ptr<Material> Paint(const char* name, glm::vec4 colour) {
  return std::make_shared<Material>(name, "Lit", colour);
}

// Materials named as the colour combinations' groups, so the theme swaps them.
struct Props {
  std::shared_ptr<Material> field = Paint("Ground Field", {0.40f, 0.36f, 0.58f, 1});
  std::shared_ptr<Material> trunk = Paint("Trunk", {0.45f, 0.32f, 0.24f, 1});
  std::shared_ptr<Material> foliage = Paint("Foliage", {0.56f, 0.38f, 0.66f, 1});
  std::shared_ptr<Material> rock = Paint("Rock", {0.50f, 0.46f, 0.60f, 1});
  std::shared_ptr<Material> building = Paint("Building", {0.30f, 0.26f, 0.44f, 1});
  std::shared_ptr<Material> roof = Paint("Roof", {0.46f, 0.40f, 0.62f, 1});
  std::shared_ptr<Mesh> plane = Mesh::Plane(1);
  std::shared_ptr<Mesh> cube = Mesh::Cube();
  std::shared_ptr<Mesh> trunkMesh = Mesh::Cylinder(6);
  std::shared_ptr<Mesh> cone = Mesh::Cone(7);
  std::shared_ptr<Mesh> rockMesh = Mesh::Sphere(6, 4);
};
const Props& P() {
  // Created on the first call and kept until the program ends. All props share these materials, so
  // recolouring one, such as the foliage, changes every tree at once.
  static const Props p;
  return p;
}

// A point outside the board's rectangle (with a margin), within reach of the camera.
glm::vec2 AroundBoard(std::mt19937& rng, float halfWidth, float depth, float margin) {
  std::uniform_real_distribution<float> side(0.0f, 1.0f), across(margin, margin + 6.0f), along(-4.0f, depth + 6.0f);
  // One draw picks the side: 40% left, 40% right, 10% before the near edge and 10% past the far
  // edge. With a half width of 3.5 and a margin of 0.9, the left strip covers x from -10.4 to
  // -4.4.
  const float s = side(rng);
  if (s < 0.4f) return {-halfWidth - across(rng), along(rng)};
  if (s < 0.8f) return {halfWidth + across(rng), along(rng)};
  std::uniform_real_distribution<float> x(-halfWidth - 6.0f, halfWidth + 6.0f);
  return {x(rng), s < 0.9f ? -margin - across(rng) * 0.5f : depth + margin + across(rng)};
}

// The point's y is used as z on the ground. Every height and width is multiplied by size, so the
// parts keep their proportions; the index only makes the name.
void Tree(Transform* parent, glm::vec2 at, float size, int i) {
  GameObject* t = GameObject::Create("Tree" + std::to_string(i), parent);
  t->GetTransform().SetLocalPosition({at.x, 0, at.y});
  Solid("Trunk", &t->GetTransform(), P().trunkMesh, P().trunk, {0, 0.35f * size, 0}, {0.18f * size, 0.7f * size, 0.18f * size});
  Solid("Crown", &t->GetTransform(), P().cone, P().foliage, {0, 1.2f * size, 0}, {0.9f * size, 1.3f * size, 0.9f * size});
  Solid("Crown2", &t->GetTransform(), P().cone, P().foliage, {0, 1.75f * size, 0}, {0.65f * size, 0.9f * size, 0.65f * size});
}

}  // namespace

void BuildEnvironment(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  // Linear fog and the gradient sky; the theme's responses set their colours.
  RenderSettings::fog = true;
  // The same colour as the lower sky tones below, so distant props fade into the sky.
  RenderSettings::fogColor = {0.82f, 0.80f, 0.92f, 1};
  // Fog grows linearly between the two distances: something 27 units away is half fogged.
  RenderSettings::fogStartDistance = 14.0f;
  RenderSettings::fogEndDistance = 40.0f;
  RenderSettings::ambientSkyColor = {0.55f, 0.55f, 0.70f};
  RenderSettings::ambientEquatorColor = {0.45f, 0.42f, 0.50f};
  RenderSettings::ambientGroundColor = {0.28f, 0.25f, 0.30f};
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.46f, 0.44f, 0.78f, 1}, {0.82f, 0.80f, 0.92f, 1},
                                                           {0.82f, 0.80f, 0.92f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  const auto& l = TunableSection(t, "light");
  // A configured angle list needs at least three numbers, since all three are read by index.
  const auto e = l.value("euler", std::vector<float>{52, -28, 0});
  sun->GetTransform().SetEulerAngles({e[0], e[1], e[2]});
  sun->AddComponent<Light>()->intensity = l.value("intensity", 0.8f);

  GameObject* root = GameObject::Create("Environment");
  GameObject::Create("OpenField1", &root->GetTransform());
  GameObject::Create("RoofTop1", &root->GetTransform());
}

void BuildSurroundings(GameObject* openField, GameObject* roofTop, int columns, int rows) {
  // For 10 columns and 12 rows the half width is 3.5 and the depth 8.4.
  const float halfWidth = static_cast<float>(columns) * kCell * 0.5f;
  const float depth = static_cast<float>(rows) * kCell;
  // The same board size gives the same seed, so rebuilding it repeats the layout. Both branches
  // draw from this one generator, so filling the field first changes the rooftops that follow.
  std::mt19937 rng(static_cast<unsigned>(columns * 131 + rows));
  if (openField) {
    Transform* at = &openField->GetTransform();
    // Lies slightly below y = 0 so that it does not flicker against surfaces at that height.
    GameObject* field = Solid("Field", at, P().plane, P().field, {0, -0.02f, depth * 0.5f}, glm::vec3(8.0f));
    field->GetComponent<MeshRenderer>()->castShadows = false;
    std::uniform_real_distribution<float> size(0.7f, 1.3f);
    // Trees keep a wider margin than the smaller rocks below. Nothing compares positions, so props
    // may overlap one another.
    for (int i = 0; i < 26; ++i) Tree(at, AroundBoard(rng, halfWidth, depth, 0.9f), size(rng), i);
    std::uniform_real_distribution<float> spin(0.0f, 360.0f), squash(0.25f, 0.5f);
    for (int i = 0; i < 18; ++i) {
      const glm::vec2 p = AroundBoard(rng, halfWidth, depth, 0.6f);
      // Gives 0.385 to 0.715; the height then becomes half to all of this value.
      const float s = size(rng) * 0.55f;
      GameObject* rock = Solid("Rock" + std::to_string(i), at, P().rockMesh, P().rock, {p.x, s * 0.15f, p.y},
                               {s, s * squash(rng) * 2.0f, s * 1.2f});
      rock->GetTransform().SetLocalEulerAngles({0, spin(rng), 0});
    }
  }
  if (roofTop) {
    Transform* at = &roofTop->GetTransform();
    // The board's own building: its roof is the board, its walls fall away.
    Solid("Tower", at, P().cube, P().building, {0, -10.0f, depth * 0.5f}, {halfWidth * 2 + 0.3f, 20.0f, depth + 0.3f});
    Solid("TowerRoof", at, P().cube, P().roof, {0, -0.03f, depth * 0.5f}, {halfWidth * 2 + 0.5f, 0.06f, depth + 0.5f});
    std::uniform_real_distribution<float> drop(2.5f, 9.0f), width(1.8f, 3.6f), gap(0.8f, 1.6f);
    // Counts through both loops; it rises only at the roof, so a building and its roof share a
    // number.
    int n = 0;
    // Rows of lower rooftops down both sides and beyond the far edge.
    for (float side : {-1.0f, 1.0f})
      for (float z = -4.0f; z < depth + 8.0f; z += width(rng) + 0.4f) {
        const float w = width(rng), h = drop(rng);
        // Half the width is added so that the gap is measured to the inner wall: half width 3.5,
        // gap 1 and width 2 put the centre at 5.5 and the wall at 4.5.
        const float x = side * (halfWidth + gap(rng) + w * 0.5f);
        // The top lies at -h: a drop of 4 centres the block at -14, reaching from -24 to -4.
        Solid("Building" + std::to_string(n), at, P().cube, P().building, {x, -h - 10.0f, z}, {w, 20.0f, w});
        Solid("Roof" + std::to_string(n++), at, P().cube, P().roof, {x, -h + 0.03f, z}, {w + 0.1f, 0.06f, w + 0.1f});
      }
    // Blocks 2.2 wide at steps of 2.6 leave gaps of 0.4. A half width of 2.8 gives five, from x =
    // -5.8 to 4.6.
    for (float x = -halfWidth - 3.0f; x < halfWidth + 3.0f; x += 2.6f) {
      const float h = drop(rng);
      Solid("Building" + std::to_string(n), at, P().cube, P().building, {x, -h - 10.0f, depth + 2.5f}, {2.2f, 20.0f, 2.2f});
      Solid("Roof" + std::to_string(n++), at, P().cube, P().roof, {x, -h + 0.03f, depth + 2.5f}, {2.3f, 0.06f, 2.3f});
    }
  }
}

}  // namespace Ostra::App
