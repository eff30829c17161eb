// `ostra --sandbox physics`: crates of several sizes tumble onto a floor and a
// pedestal while a chain of jointed capsules falls across the pedestal and
// drapes over it; everything comes to rest. A trigger pad on the floor tints
// the crates that lie on it.
#include <cmath>
#include <memory>
#include <string>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"

namespace Ostra::App {

namespace {

using namespace Engine;

// Link centres are set one link length apart, so the seven links run from x = -1.6 to x = -1.6 + 6
// * 0.55 = 1.7.
constexpr int kCrates = 10, kLinks = 7;
constexpr float kLinkLength = 0.55f, kLinkRadius = 0.11f;

// Tints what lies on the pad and gives it back its colour when it leaves.
class TintPad : public Component {
 public:
  const char* TypeName() const override { return "TintPad"; }
  void OnTriggerEnter(Collider* other) override { Tint(other, {1.0f, 0.55f, 0.15f, 1}); }
  // This repeats the colour of crateMat in BuildPhysicsSandbox. Change both together, or a crate
  // that leaves the pad will not match the untouched ones.
  void OnTriggerExit(Collider* other) override { Tint(other, {0.55f, 0.70f, 0.90f, 1}); }

 private:
  static void Tint(Collider* c, const glm::vec4& colour) {
    // Objects without a renderer of their own are passed over. The chain links are such: their
    // collider sits on the link and their mesh on a child.
    if (auto* r = c->GetComponent<MeshRenderer>()) r->Material(0)->SetColor(colour);
  }
};

// pos is the centre and size the full edge lengths, since mesh and box are both one unit wide
// before scaling. No Rigidbody is added here; a caller that wants the block to fall adds one, as
// the crate loop does.
GameObject* Block(const std::string& name, glm::vec3 pos, glm::vec3 size, const std::shared_ptr<Material>& mat) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform().SetPosition(pos);
  o->GetTransform().SetLocalScale(size);
  o->AddComponent<MeshRenderer>(Mesh::Cube(), mat);
  o->AddComponent<BoxCollider>();  // unit box, scaled with the object
  return o;
}

// Each link is jointed to the one before it. The first gets no joint, so neither end of the chain
// is held and the whole of it falls.
void BuildChain(const std::shared_ptr<Material>& mat) {
  auto capsule = Mesh::Capsule(10, 3);
  Rigidbody* previous = nullptr;
  for (int i = 0; i < kLinks; ++i) {
    GameObject* link = GameObject::Create("Link" + std::to_string(i));
    link->GetTransform().SetPosition({-1.6f + kLinkLength * static_cast<float>(i), 3.2f, 0.4f});
    link->GetTransform().SetEulerAngles({0, 25, 0});
    link->AddComponent<CapsuleCollider>(kLinkRadius, kLinkLength, 0);
    GameObject* look = GameObject::Create("Mesh", &link->GetTransform());
    // The mesh stands along y, so it is turned 90 degrees about z to lie along x like the
    // collider. Turn and scale sit on a child so that they do not distort the link's collider or
    // its joint anchor.
    look->GetTransform().SetLocalEulerAngles({0, 0, 90});
    look->GetTransform().SetLocalScale({2 * kLinkRadius, kLinkLength * 0.5f, 2 * kLinkRadius});
    look->AddComponent<MeshRenderer>(capsule, mat);
    auto* rb = link->AddComponent<Rigidbody>();
    rb->SetMass(0.4f);
    if (previous) {
      auto* joint = link->AddComponent<ConfigurableJoint>();
      joint->SetConnectedBody(previous);
      // The link's own -x end, which faces the previous link because the links are laid out
      // towards +x.
      joint->SetAnchor({-kLinkLength * 0.5f, 0, 0});
      joint->SetAxes({1, 0, 0}, {0, 1, 0});
      // Twist is about the first axis, the link's length, and stays small; the wider swing limits
      // let the chain bend over the pedestal's edges.
      joint->lowTwistLimit = -20;
      joint->highTwistLimit = 20;
      joint->swing1Limit = joint->swing2Limit = 70;
      joint->projectionMode = JointProjectionMode::PositionAndRotation;
    }
    previous = rb;
  }
}

}  // namespace

void BuildPhysicsSandbox(Scene&) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClear::SolidColor;
  camera->backgroundColor = {0.10f, 0.12f, 0.17f, 1};
  camera->fieldOfView = 50.0f;
  cam->GetTransform().SetPosition({0.6f, 5.2f, -8.5f});
  cam->GetTransform().LookAt({0.0f, 0.6f, 0.4f});

  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->intensity = 0.9f;
  RenderSettings::ambientSkyColor = {0.55f, 0.57f, 0.65f};
  RenderSettings::ambientEquatorColor = {0.42f, 0.43f, 0.48f};
  RenderSettings::ambientGroundColor = {0.30f, 0.30f, 0.32f};

  auto floorMat = std::make_shared<Material>("Floor", "Lit", glm::vec4(0.78f, 0.74f, 0.66f, 1));
  auto stoneMat = std::make_shared<Material>("Pedestal", "Lit", glm::vec4(0.50f, 0.52f, 0.56f, 1));
  auto padMat = std::make_shared<Material>("Pad", "Lit", glm::vec4(0.95f, 0.85f, 0.40f, 1));
  auto crateMat = std::make_shared<Material>("Crate", "Lit", glm::vec4(0.55f, 0.70f, 0.90f, 1));
  auto chainMat = std::make_shared<Material>("Chain", "Lit", glm::vec4(0.90f, 0.40f, 0.35f, 1));

  Block("Floor", {0, -0.25f, 0}, {12, 0.5f, 10}, floorMat)->GetComponent<MeshRenderer>()->castShadows = false;
  Block("Pedestal", {-0.2f, 0.35f, 0.8f}, {1.2f, 0.7f, 1.2f}, stoneMat);
  GameObject* pad = Block("Pad", {2.2f, 0.01f, -0.6f}, {2.4f, 0.02f, 2.4f}, padMat);
  // The size is in the pad's local units: 20 * 0.02 makes the box 0.4 high, reaching y = 0.21. As
  // a trigger it holds nothing up, so crates sink through the thin pad, rest on the floor at y = 0
  // and still overlap it.
  pad->GetComponent<BoxCollider>()->SetSize({1, 20, 1});  // reaches above the pad's face
  pad->GetComponent<BoxCollider>()->SetIsTrigger(true);
  pad->AddComponent<TintPad>();
  pad->GetComponent<MeshRenderer>()->castShadows = false;

  for (int i = 0; i < kCrates; ++i) {
    const float f = static_cast<float>(i);
    // Edges run 0.35, 0.40, 0.45, 0.50 and then repeat.
    const float size = 0.35f + 0.05f * static_cast<float>(i % 4);
    // Sine and cosine scatter the crates the same way on each run. The 0.25 * f term moves later
    // crates to the right: crate 0 starts at x = 0.2, left of the pad, and crate 9 near x = 2.5,
    // above it.
    GameObject* crate = Block("Crate" + std::to_string(i),
                              {1.2f + 0.45f * std::sin(f * 2.1f) + 0.25f * f - 1.0f, 1.5f + 0.7f * f, -0.6f + 0.5f * std::cos(f * 1.7f)},
                              glm::vec3(size), crateMat);
    crate->GetTransform().SetEulerAngles({17.0f * f, 40.0f * f, 9.0f * f});
    crate->AddComponent<Rigidbody>()->SetMass(size * 4.0f);
  }
  BuildChain(chainMat);
}

}  // namespace Ostra::App
