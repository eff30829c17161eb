/*
 * Builds the same board on every call, from fixed formulas with no randomness, so that draw-call
 * and instance counts can be compared between runs. It creates objects in the scene, replaces the
 * global skybox, and returns the materials, the camera and the number of renderers made.
 */
#pragma once
// A full 9 x 16 board of blocks with props, as the game builds it: floor
// tiles in two colours, walls with caps, gems, rocks, side trees, a player,
// a light, a sky and a camera. Shared by the render tests and the benchmark.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Render.h"

namespace TestSupport {

struct BoardScene {
  std::vector<std::shared_ptr<Engine::Material>> materials;
  Engine::Camera* camera = nullptr;
  // Comes to 259: 64 walls and caps, 112 tiles, 22 gems, 16 rocks, 12 spikes, 32 tree parts and
  // the player.
  size_t renderers = 0;
};

inline BoardScene BuildBoardScene() {
  using namespace Engine;
  BoardScene s;
  // All materials use the Lit shader and differ in colour alone, which lets blocks of one mesh
  // share a draw call.
  auto mat = [&](const char* name, glm::vec4 c) {
    s.materials.push_back(std::make_shared<Material>(name, "Lit", c));
    return s.materials.back();
  };
  auto tileA = mat("TileA", {0.9f, 0.8f, 0.6f, 1}), tileB = mat("TileB", {0.8f, 0.7f, 0.5f, 1});
  auto wall = mat("Wall", {0.4f, 0.5f, 0.7f, 1}), cap = mat("WallTop", {0.5f, 0.6f, 0.8f, 1});
  auto gem = mat("Gem", {0.3f, 0.9f, 0.8f, 1}), rock = mat("Rock", {0.6f, 0.6f, 0.6f, 1});
  auto trunk = mat("Trunk", {0.5f, 0.4f, 0.2f, 1}), leaves = mat("Leaves", {0.4f, 0.7f, 0.4f, 1});
  auto player = mat("Player", {0.9f, 0.4f, 0.3f, 1}), spike = mat("Spike", {0.7f, 0.7f, 0.75f, 1});
  // One mesh object per shape, shared by its blocks; separate copies would not batch together.
  auto cube = Mesh::Cube(), torus = Mesh::Torus(), sphere = Mesh::Sphere(), cyl = Mesh::Cylinder(),
       cone = Mesh::Cone(), capsule = Mesh::Capsule();
  GameObject* root = GameObject::Create("Board");
  auto place = [&](const std::shared_ptr<Mesh>& m, const std::shared_ptr<Material>& mt, glm::vec3 p, glm::vec3 sc) {
    GameObject* o = GameObject::Create("Block", &root->GetTransform());
    o->GetTransform().SetLocalPosition(p);
    o->GetTransform().SetLocalScale(sc);
    o->AddComponent<MeshRenderer>(m, mt);
    ++s.renderers;
  };
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 9; ++c) {
      const glm::vec3 at(static_cast<float>(c) * 0.7f, 0, static_cast<float>(r) * 0.7f);
      if (c == 0 || c == 8) {
        place(cube, wall, at, {0.7f, 0.6f, 0.7f});
        // The wall's top is at 0.3 and the cap spans 0.295 to 0.345, so it sinks in slightly and
        // leaves no gap.
        place(cube, cap, at + glm::vec3(0, 0.32f, 0), {0.63f, 0.05f, 0.63f});
        continue;
      }
      place(cube, (r + c) % 2 ? tileA : tileB, at, {0.68f, 0.2f, 0.68f});
      // The three prop tests are independent, so a tile can hold several: row 7, column 7 gets a
      // gem (70 % 5) and a rock (42 % 7).
      if ((r * 7 + c * 3) % 5 == 0) place(torus, gem, at + glm::vec3(0, 0.3f, 0), glm::vec3(0.35f));
      if ((r * 5 + c) % 7 == 0) place(sphere, rock, at + glm::vec3(0, 0.1f, 0), glm::vec3(0.3f));
      if ((r + 2 * c) % 9 == 0) place(cone, spike, at + glm::vec3(0, 0.2f, 0), glm::vec3(0.2f));
    }
  for (int r = 0; r < 16; r += 2)
    for (float x : {-1.2f, 6.8f}) {
      place(cyl, trunk, {x, 0.1f, static_cast<float>(r) * 0.7f}, {0.15f, 0.6f, 0.15f});
      place(cone, leaves, {x, 0.75f, static_cast<float>(r) * 0.7f}, {0.7f, 0.9f, 0.7f});
    }
  place(capsule, player, {2.8f, 0.35f, 0.7f}, {0.35f, 0.3f, 0.35f});

  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.4f, 0.6f, 0.9f, 1}, {0.8f, 0.85f, 0.9f, 1},
                                                           {0.8f, 0.85f, 0.9f, 1});
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  s.camera = cam->AddComponent<Camera>();
  cam->GetTransform().SetPosition({2.8f, 9.0f, -4.0f});
  // Aims from the current position, so it must follow SetPosition. x = 2.8 is the middle column, 4
  // * 0.7.
  cam->GetTransform().LookAt({2.8f, 0.0f, 5.0f});
  return s;
}

}  // namespace TestSupport
