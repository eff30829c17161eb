/*
 * Builds a humanoid from primitive meshes: a tree of bone objects, the visible parts under them, a
 * ragdoll limb for each bone, and on the root the animator, ragdoll and rig. Bones come first
 * because parts, limbs and the pose driver all hang on them. The same array of bones is filled
 * while building and then handed to the pose driver, which takes the bones' local poses at that
 * moment as the rest pose. Bone finds a bone again later by its name.
 */
#include "game/characters/Humanoid.h"

#include <array>
#include <functional>
#include <memory>

#include "engine/animation/Animation.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/Ragdoll.h"
#include "game/characters/SkinnedMeshRig.h"

namespace Halvik::Ostra {

namespace {

using Engine::GameObject;
using Engine::Material;
using Engine::Mesh;
using Utilities::Ragdoll;
using Utilities::RagdollLimb;
using B = HumanoidBone;
using Shape = RagdollLimb::Shape;

struct Shapes {
  std::shared_ptr<Mesh> cube = Mesh::Cube();
  std::shared_ptr<Mesh> capsule = Mesh::Capsule(8, 2);
  std::shared_ptr<Mesh> head = Mesh::Sphere(8, 6);
  std::shared_ptr<Mesh> hand = Mesh::Sphere(6, 4);
  std::shared_ptr<Mesh> handle = Mesh::Cylinder(6);
};
// The meshes are made on the first call and then shared by all humanoids; parts differ only in
// scale.
const Shapes& Meshes() {
  static const Shapes s;
  return s;
}

struct Paints {
  std::shared_ptr<Material> shirt, skin, trousers, shoes, eyes, steel, grip;
};

// Materials are shared by every copy of one look, as a template's are.
Paints PaintsFor(const HumanoidLook& look) {
  auto lit = [](const char* n, glm::vec4 c) { return std::make_shared<Material>(n, "Lit", c); };
  // Eyes, blade and grip do not depend on the look, so they are made once, while the four look
  // colours are made anew on each call.
  static const auto eyes = lit("Eyes", {0.12f, 0.10f, 0.16f, 1});
  static const auto steel = lit("KnifeBlade", {0.82f, 0.86f, 0.92f, 1});
  static const auto grip = lit("KnifeGrip", {0.42f, 0.26f, 0.16f, 1});
  return {lit("Shirt", look.shirt), lit("Skin", look.skin), lit("Trousers", look.trousers), lit("Shoes", look.shoes),
          eyes, steel, grip};
}

GameObject* Node(const char* name, GameObject& parent, glm::vec3 pos) {
  GameObject* o = GameObject::Create(name, &parent.GetTransform());
  o->GetTransform().SetLocalPosition(pos);
  return o;
}

// Scale and rotation go on a child object, not on the bone, so they never stretch or turn the
// bones further down.
void Part(const char* name, GameObject& bone, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat,
          glm::vec3 pos, glm::vec3 scale, glm::vec3 euler = glm::vec3(0.0f)) {
  GameObject* p = Node(name, bone, pos);
  p->GetTransform().SetLocalScale(scale);
  p->GetTransform().SetLocalEulerAngles(euler);
  p->AddComponent<Engine::MeshRenderer>(mesh, mat);
}

// A limb of length len hanging down from its joint, drawn as a capsule.
void LimbMesh(GameObject& bone, const std::shared_ptr<Material>& mat, float radius, float len) {
  // The y scale is half the length because the capsule mesh is two units tall: a length of 0.12
  // gives scale 0.06 and centre -0.06, so the limb runs from its joint at 0 down to -0.12.
  Part("Mesh", bone, Meshes().capsule, mat, {0, -len * 0.5f, 0}, {radius * 2, len * 0.5f, radius * 2});
}

// The collision twin of LimbMesh, with the same centre, but its size holds the radius and the full
// length, not the mesh's scale.
RagdollLimb Capsule(float radius, float len, float mass, GameObject* parent) {
  RagdollLimb l;
  l.shape = Shape::Capsule;
  l.center = {0, -len * 0.5f, 0};
  l.size = {radius, len, radius};
  l.mass = mass;
  l.connectedTo = parent;
  return l;
}

}  // namespace

SkinnedMeshRig* Humanoid::Build(const std::string& name, Engine::Transform* parent, const HumanoidLook& look) {
  const Paints paint = PaintsFor(look);
  GameObject* root = GameObject::Create(name, parent);
  std::array<GameObject*, kHumanoidBoneCount> bones{};
  // Returns a reference to the bone's slot, so assigning through it fills the array in
  // HumanoidBone order, as the pose driver expects.
  auto at = [&](B b) -> GameObject*& { return bones[static_cast<size_t>(b)]; };

  constexpr float kLegUpper = 0.12f, kLegLower = 0.12f, kArmUpper = 0.11f, kArmLower = 0.10f;
  // Adds up from the soles: -0.4 + 0.03 + 0.12 + 0.12 + 0.03 = -0.10. The thigh joints sit 0.03
  // below the hips and the ankles end at -0.37, which leaves 0.03 for the shoes. Change a leg
  // length and the hips follow.
  const float hipsY = kFeetY + 0.03f + kLegUpper + kLegLower + 0.03f;

  at(B::Hips) = Node("Hips", *root, {0, hipsY, 0});
  Part("Pelvis", *at(B::Hips), Meshes().cube, paint.trousers, {0, -0.005f, 0}, {0.15f, 0.07f, 0.1f});

  // The spine pivots at the top of the pelvis box, and the torso's lower edge lies on that pivot,
  // so leaning opens no gap at the waist.
  at(B::Spine) = Node("Spine", *at(B::Hips), {0, 0.03f, 0});
  Part("Torso", *at(B::Spine), Meshes().cube, paint.shirt, {0, 0.085f, 0}, {0.17f, 0.17f, 0.105f});
  Part("Collar", *at(B::Spine), Meshes().cube, paint.skin, {0, 0.178f, 0}, {0.07f, 0.02f, 0.06f});

  at(B::Head) = Node("Head", *at(B::Spine), {0, 0.185f, 0});
  // A diameter of 0.15 centred at 0.075 puts the bottom of the skull on the neck joint.
  Part("Skull", *at(B::Head), Meshes().head, paint.skin, {0, 0.075f, 0}, glm::vec3(0.15f));
  Part("Eye.L", *at(B::Head), Meshes().cube, paint.eyes, {-0.03f, 0.085f, 0.07f}, {0.022f, 0.03f, 0.015f});
  Part("Eye.R", *at(B::Head), Meshes().cube, paint.eyes, {0.03f, 0.085f, 0.07f}, {0.022f, 0.03f, 0.015f});
  Part("Hair", *at(B::Head), Meshes().cube, paint.trousers, {0, 0.14f, -0.01f}, {0.13f, 0.04f, 0.13f});

  // Runs twice, with side -1 for the left at -x and +1 for the right at +x; side mirrors the
  // shoulder and hip offsets.
  for (int side = -1; side <= 1; side += 2) {
    const bool left = side < 0;
    GameObject*& upper = at(left ? B::UpperArmL : B::UpperArmR);
    GameObject*& lower = at(left ? B::LowerArmL : B::LowerArmR);
    upper = Node(left ? "UpperArm.L" : "UpperArm.R", *at(B::Spine), {0.118f * static_cast<float>(side), 0.16f, 0});
    LimbMesh(*upper, paint.shirt, 0.028f, kArmUpper);
    lower = Node(left ? "LowerArm.L" : "LowerArm.R", *upper, {0, -kArmUpper, 0});
    LimbMesh(*lower, paint.skin, 0.024f, kArmLower);
    Part("Hand", *lower, Meshes().hand, paint.skin, {0, -kArmLower - 0.01f, 0}, glm::vec3(0.05f));

    GameObject*& thigh = at(left ? B::UpperLegL : B::UpperLegR);
    GameObject*& shin = at(left ? B::LowerLegL : B::LowerLegR);
    thigh = Node(left ? "UpperLeg.L" : "UpperLeg.R", *at(B::Hips), {0.045f * static_cast<float>(side), -0.03f, 0});
    LimbMesh(*thigh, paint.trousers, 0.033f, kLegUpper);
    shin = Node(left ? "LowerLeg.L" : "LowerLeg.R", *thigh, {0, -kLegUpper, 0});
    LimbMesh(*shin, paint.trousers, 0.029f, kLegLower);
    Part("Shoe", *shin, Meshes().cube, paint.shoes, {0, -kLegLower - 0.015f, 0.015f}, {0.06f, 0.035f, 0.09f});
  }

  // The knife lies along the forearm, blade past the fist, so a raised arm points it forward.
  GameObject* hand = Node("RightHandHolder", *at(B::LowerArmR), {0, -kArmLower - 0.01f, 0});
  // The holder exists even without a knife, since the rig is given it either way.
  if (look.knife) {
    Part("KnifeGrip", *hand, Meshes().handle, paint.grip, {0, -0.01f, 0}, {0.022f, 0.05f, 0.022f});
    Part("KnifeGuard", *hand, Meshes().cube, paint.steel, {0, -0.04f, 0}, {0.05f, 0.008f, 0.02f});
    Part("KnifeBlade", *hand, Meshes().cube, paint.steel, {0, -0.095f, 0}, {0.03f, 0.1f, 0.008f});
  }

  // Limbs: masses in a body's shares (40 in all, so the game's blows of 100
  // to 200 throw it a few cells, not off the board), joints as loose as a body's.
  RagdollLimb pelvis;
  // The pelvis has no connectedTo: it is the root to which the other limbs are jointed, directly
  // or through their parents. Its box repeats the visible part's centre and size, so change both
  // together.
  pelvis.shape = Shape::Box;
  pelvis.center = {0, -0.005f, 0};
  pelvis.size = {0.15f, 0.07f, 0.1f};
  pelvis.mass = 9.0f;
  Ragdoll::AddLimb(*at(B::Hips), pelvis);
  RagdollLimb torso;
  torso.shape = Shape::Box;
  torso.center = {0, 0.085f, 0};
  torso.size = {0.17f, 0.17f, 0.105f};
  torso.mass = 9.0f;
  torso.connectedTo = at(B::Hips);
  torso.lowBend = -15, torso.highBend = 35, torso.twist = 15, torso.swingZ = 15;
  Ragdoll::AddLimb(*at(B::Spine), torso);
  RagdollLimb head;
  head.shape = Shape::Sphere;
  head.center = {0, 0.075f, 0};
  // A sphere's size is its radius here, half of the skull's scale of 0.15.
  head.size = glm::vec3(0.075f);
  head.mass = 3.0f;
  head.connectedTo = at(B::Spine);
  head.lowBend = -40, head.highBend = 40, head.twist = 40, head.swingZ = 20;
  Ragdoll::AddLimb(*at(B::Head), head);
  for (B arm : {B::UpperArmL, B::UpperArmR}) {
    RagdollLimb l = Capsule(0.028f, kArmUpper, 1.8f, at(B::Spine));
    l.lowBend = -100, l.highBend = 50, l.twist = 40, l.swingZ = 80;
    Ragdoll::AddLimb(*at(arm), l);
  }
  for (auto [fore, upper] : {std::pair{B::LowerArmL, B::UpperArmL}, std::pair{B::LowerArmR, B::UpperArmR}}) {
    // The extra 0.02 carries the capsule past the wrist into the hand, which has no limb of its
    // own.
    RagdollLimb l = Capsule(0.024f, kArmLower + 0.02f, 1.2f, at(upper));
    // Negative bend swings a limb forward, so the elbow folds up to 130 degrees forward and hardly
    // at all back. The knee below has the opposite range.
    l.lowBend = -130, l.highBend = 5, l.twist = 30, l.swingZ = 5;
    Ragdoll::AddLimb(*at(fore), l);
  }
  for (B leg : {B::UpperLegL, B::UpperLegR}) {
    RagdollLimb l = Capsule(0.033f, kLegUpper, 3.6f, at(B::Hips));
    l.lowBend = -90, l.highBend = 25, l.twist = 20, l.swingZ = 30;
    Ragdoll::AddLimb(*at(leg), l);
  }
  for (auto [shin, thigh] : {std::pair{B::LowerLegL, B::UpperLegL}, std::pair{B::LowerLegR, B::UpperLegR}}) {
    // Reaches 0.02 past the ankle into the shoe, which likewise has no limb.
    RagdollLimb l = Capsule(0.029f, kLegLower + 0.02f, 2.4f, at(thigh));
    l.lowBend = -5, l.highBend = 120, l.twist = 5, l.swingZ = 5;
    Ragdoll::AddLimb(*at(shin), l);
  }

  auto* anim = root->AddComponent<Engine::Animator>();
  HumanoidPoseDriver::DeclareParameters(*anim);
  // The driver's constructor records the rest pose, so the bones must be in their final places by
  // now.
  HumanoidPoseDriver* poses = anim->AddPoseDriver<HumanoidPoseDriver>(bones);
  auto* ragdoll = root->AddComponent<Ragdoll>();
  ragdoll->m_Anim = anim;
  // Comes after all limbs are added and the animator is set, so the ragdoll is set up with both in
  // place.
  ragdoll->SetUpRagdoll();
  auto* rig = root->AddComponent<SkinnedMeshRig>();
  rig->m_Anim = anim;
  rig->m_Ragdoll = ragdoll;
  rig->m_RightHandHolder = hand;
  rig->m_Poses = poses;
  return rig;
}

// Searches depth first below the root and returns the first object with the bone's name, or null.
// The root itself is not tested.
GameObject* Humanoid::Bone(const GameObject& root, HumanoidBone bone) {
  const char* name = HumanoidBoneName(bone);
  // A std::function, because the lambda has to call itself by name.
  std::function<GameObject*(const Engine::Transform&)> find = [&](const Engine::Transform& t) -> GameObject* {
    for (Engine::Transform* c : t.Children()) {
      if (c->GetGameObject()->Name() == name) return c->GetGameObject();
      if (GameObject* g = find(*c)) return g;
    }
    return nullptr;
  };
  return find(root.GetTransform());
}

}  // namespace Halvik::Ostra
