// `ostra --sandbox render`: lit low-poly blocks on a 9x16 board with fog into a
// gradient sky, soft shadows, a virtual camera rig, a UI panel with a button
// and a rich-text line with a sprite, and the circular wipe closing and opening.
#include <cmath>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace Ostra::App {

namespace {

using namespace Engine;

constexpr float kCell = 0.7f;
constexpr int kColumns = 9, kRows = 16;

struct Palette {
  std::shared_ptr<Material> tileA, tileB, wall, wallTop, gem, prop, trunk, leaves, ground, player;
};

Palette MakePalette() {
  Palette p;
  p.tileA = std::make_shared<Material>("TileA", "Lit", glm::vec4(0.93f, 0.84f, 0.66f, 1));
  p.tileB = std::make_shared<Material>("TileB", "Lit", glm::vec4(0.86f, 0.74f, 0.56f, 1));
  p.wall = std::make_shared<Material>("Wall", "Lit", glm::vec4(0.45f, 0.55f, 0.72f, 1));
  p.wallTop = std::make_shared<Material>("WallTop", "Lit", glm::vec4(0.58f, 0.68f, 0.85f, 1));
  p.gem = std::make_shared<Material>("Gem", "Lit", glm::vec4(0.30f, 0.85f, 0.75f, 1));
  p.prop = std::make_shared<Material>("Rock", "Lit", glm::vec4(0.62f, 0.60f, 0.58f, 1));
  p.trunk = std::make_shared<Material>("Trunk", "Lit", glm::vec4(0.55f, 0.38f, 0.25f, 1));
  p.leaves = std::make_shared<Material>("Leaves", "Lit", glm::vec4(0.42f, 0.70f, 0.38f, 1));
  p.ground = std::make_shared<Material>("Ground", "Lit", glm::vec4(0.55f, 0.72f, 0.50f, 1));
  p.player = std::make_shared<Material>("Player", "Lit", glm::vec4(0.95f, 0.45f, 0.35f, 1));
  return p;
}

GameObject* Place(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& mat, glm::vec3 pos, glm::vec3 scale, glm::vec3 euler = {}) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->transform().SetLocalEulerAngles(euler);
  o->AddComponent<MeshRenderer>(mesh, mat);
  return o;
}

class Spinner : public Component {
 public:
  const char* TypeName() const override { return "Spinner"; }
  void Update() override {
    angle_ += 90.0f * Time::deltaTime();
    transform().SetLocalEulerAngles({0, angle_, 0});
  }

 private:
  float angle_ = 0.0f;
};

void BuildBoard(Transform* root) {
  static const Palette p = MakePalette();
  auto cube = Mesh::Cube(), cyl = Mesh::Cylinder(8), cone = Mesh::Cone(7), sphere = Mesh::Sphere(8, 6),
       torus = Mesh::Torus(0.5f, 0.2f, 12, 6), capsule = Mesh::Capsule(10, 3);
  auto ground = Place("Ground", root, Mesh::Plane(4), p.ground, {kCell * 4, -0.3f, kCell * 8}, {8, 1, 8});
  ground->GetComponent<MeshRenderer>()->castShadows = false;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const glm::vec3 at(static_cast<float>(c) * kCell, 0.0f, static_cast<float>(r) * kCell);
      const bool edge = c == 0 || c == kColumns - 1 || (r % 5 == 2 && c > 2 && c < 6);
      if (edge) {
        Place("Wall", root, cube, p.wall, at + glm::vec3(0, 0.15f, 0), {kCell, 0.6f, kCell});
        Place("WallTop", root, cube, p.wallTop, at + glm::vec3(0, 0.47f, 0), {kCell * 0.9f, 0.05f, kCell * 0.9f});
      } else {
        Place("Tile", root, cube, (r + c) % 2 ? p.tileA : p.tileB, at + glm::vec3(0, -0.1f, 0),
              {kCell * 0.96f, 0.2f, kCell * 0.96f});
        if ((r * 7 + c * 3) % 11 == 0) {
          GameObject* gem = Place("Gem", root, torus, p.gem, at + glm::vec3(0, 0.3f, 0), glm::vec3(0.35f), {90, 0, 0});
          gem->AddComponent<Spinner>();
        } else if ((r * 5 + c) % 13 == 0) {
          Place("Rock", root, sphere, p.prop, at + glm::vec3(0, 0.08f, 0), {0.35f, 0.25f, 0.3f}, {0, 30, 0});
        }
      }
    }
  // Trees along the sides.
  for (int r = 0; r < kRows; r += 2)
    for (int side = 0; side < 2; ++side) {
      const float x = side ? kCell * (kColumns + 0.8f) : -kCell * 1.8f;
      const glm::vec3 at(x, 0.0f, static_cast<float>(r) * kCell + 0.2f * static_cast<float>(side));
      Place("Trunk", root, cyl, p.trunk, at + glm::vec3(0, 0.1f, 0), {0.15f, 0.6f, 0.15f});
      Place("Leaves", root, cone, p.leaves, at + glm::vec3(0, 0.75f, 0), {0.7f, 0.9f, 0.7f});
    }
  Place("Player", root, capsule, p.player, {kCell * 4, 0.35f, kCell * 1}, {0.35f, 0.3f, 0.35f});
}

void BuildRenderSandbox(Scene&) {
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.80f, 0.86f, 0.93f, 1};
  RenderSettings::fogStartDistance = 8.0f;
  RenderSettings::fogEndDistance = 24.0f;
  RenderSettings::skybox = RenderSettings::MakeGradientSky({0.42f, 0.62f, 0.90f, 1}, {0.80f, 0.86f, 0.93f, 1},
                                                           {0.80f, 0.86f, 0.93f, 1}, 1.5f);
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();

  GameObject* board = GameObject::Create("Board");
  BuildBoard(&board->transform());

  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 50.0f;
  cam->transform().SetPosition({kCell * 4, 7.5f, -3.5f});
  cam->transform().LookAt({kCell * 4, 0.0f, kCell * 6});
}

}  // namespace

OSTRA_SANDBOX("render", "lit blocks with fog and sky, virtual cameras, UI panel, rich text and the wipe",
              BuildRenderSandbox);

}  // namespace Ostra::App
