/*
 * Checks the transform hierarchy: the rotation convention, world and local poses across parents,
 * active flags, and points mapped both ways. Expected values are either worked out by hand or
 * computed by WorldOf, RotationOf and ScaleOf, which walk up the parents on each call and keep
 * nothing. The tests on kept values change a chain of objects step by step and compare it with
 * that walk.
 */
#include <glm/gtc/epsilon.hpp>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Near means within 1e-4 on each axis, an absolute bound that suits the small coordinates used
// here.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                         << b.y << "," << b.z;
}

class TransformTest : public TestSupport::EngineTest {};

TEST_F(TransformTest, AxesAndEulerConvention) {
  ExpectNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});   // yaw +90: forward becomes right
  ExpectNear(EulerToQuat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});  // pitch +90: forward looks down
  ExpectNear(EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});   // roll +90: right becomes up
  // Different triples can describe the same rotation, yet these must come back as they are. So
  // they lie in 0 to 360, with pitches within 90 degrees of level (300 is -60).
  const glm::vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {45, 180, 5}, {300, 10, 350}};
  for (auto& e : angles) ExpectNear(QuatToEuler(EulerToQuat(e)), e);
}

TEST_F(TransformTest, WorldPoseThroughParentsAndReparenting) {
  GameObject* parent = GameObject::Create("parent");
  parent->GetTransform().SetPosition({1, 0, 0});
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale(glm::vec3(2.0f));
  GameObject* child = GameObject::Create("child", &parent->GetTransform());
  child->GetTransform().SetLocalPosition({0, 0, 1});
  // From the inside out: (0,0,1) doubled is (0,0,2), the yaw of 90 turns it to (2,0,0), and the
  // parent's position makes it (3,0,0).
  ExpectNear(child->GetTransform().Position(), {3, 0, 0});
  child->GetTransform().SetPosition({1, 1, 1});
  ExpectNear(child->GetTransform().Position(), {1, 1, 1});
  // By hand: (1,1,1) less the parent's position is (0,1,1), turned back it is (-1,1,0), and halved
  // (-0.5,0.5,0).
  ExpectNear(parent->GetTransform().InverseTransformPoint({1, 1, 1}), child->GetTransform().LocalPosition());

  child->GetTransform().SetParent(nullptr, true);  // keeps the world pose
  ExpectNear(child->GetTransform().Position(), {1, 1, 1});
  // The child had no turn or scale of its own. To keep its world pose without the parent it takes
  // over the parent's yaw of 90 and scale of 2.
  ExpectNear(child->GetTransform().EulerAngles(), {0, 90, 0});
  ExpectNear(child->GetTransform().LocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
  EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), 2u);
}

TEST_F(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", &a->GetTransform());
  GameObject* c = GameObject::Create("c", &b->GetTransform());
  // Switched off by itself before the parent is, so that switching the parent back on can show the
  // two flags are separate.
  c->SetActive(false);
  a->SetActive(false);
  EXPECT_FALSE(b->ActiveInHierarchy());
  a->SetActive(true);
  EXPECT_TRUE(b->ActiveInHierarchy());
  EXPECT_FALSE(c->ActiveInHierarchy()) << "its own flag still holds it off";
  EXPECT_EQ(SceneManager::Find("c"), nullptr) << "Find sees active objects only";
}

}  // namespace

namespace {

// The world values as the transform defines them, walked up afresh.
glm::mat4 WorldOf(const Transform& t) {
  // Scaling the three rotation columns applies scale before rotation, and column 3 holds the
  // translation. The results are compared with ==, so the order of operations matters: a rewrite
  // that is equal on paper may differ in the last bit.
  glm::mat4 m = glm::mat4_cast(t.LocalRotation());
  m[0] *= t.LocalScale().x;
  m[1] *= t.LocalScale().y;
  m[2] *= t.LocalScale().z;
  m[3] = glm::vec4(t.LocalPosition(), 1.0f);
  return t.Parent() ? WorldOf(*t.Parent()) * m : m;
}
glm::quat RotationOf(const Transform& t) {
  return t.Parent() ? RotationOf(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
}
// A plain product per axis that leaves the rotations between the levels out of account.
glm::vec3 ScaleOf(const Transform& t) { return t.Parent() ? ScaleOf(*t.Parent()) * t.LocalScale() : t.LocalScale(); }

}  // namespace

// World values are kept between changes: after any change anywhere above,
// what a transform reports must equal a fresh walk up its parents, bit for bit.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", &root->GetTransform());
  GameObject* leaf = GameObject::Create("leaf", &mid->GetTransform());
  GameObject* other = GameObject::Create("other");
  other->GetTransform().SetPosition({5, 0, 0});
  leaf->GetTransform().SetLocalPosition({0, 1, 2});
  struct Step {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the four objects as
    // arguments.
    void (*change)(GameObject* root, GameObject* mid, GameObject* leaf, GameObject* other);
  };
  // The steps build on each other and nothing is reset between them. Once mid hangs under other,
  // moving other must reach mid and leaf, and moving root must no longer do so. Changing the order
  // would change what the later names mean.
  const Step steps[] = {
      {"root moves", [](GameObject* r, GameObject*, GameObject*, GameObject*) { r->GetTransform().SetPosition({1, 2, 3}); }},
      {"root turns", [](GameObject* r, GameObject*, GameObject*, GameObject*) { r->GetTransform().SetEulerAngles({0, 90, 0}); }},
      {"mid scales", [](GameObject*, GameObject* m, GameObject*, GameObject*) { m->GetTransform().SetLocalScale({2, 1, 3}); }},
      {"mid turns locally", [](GameObject*, GameObject* m, GameObject*, GameObject*) { m->GetTransform().SetLocalRotation(EulerToQuat({30, 0, 10})); }},
      {"leaf set in the world", [](GameObject*, GameObject*, GameObject* l, GameObject*) { l->GetTransform().SetPosition({0, 0, 0}); }},
      {"leaf looks", [](GameObject*, GameObject*, GameObject* l, GameObject*) { l->GetTransform().LookAt({4, 4, 4}); }},
      {"mid reparented", [](GameObject*, GameObject* m, GameObject*, GameObject* o) { m->GetTransform().SetParent(&o->GetTransform()); }},
      {"new parent moves", [](GameObject*, GameObject*, GameObject*, GameObject* o) { o->GetTransform().SetLocalEulerAngles({0, 0, 45}); }},
      {"old parent moves", [](GameObject* r, GameObject*, GameObject*, GameObject*) { r->GetTransform().SetLocalPosition({9, 9, 9}); }},
      {"mid back to the root", [](GameObject*, GameObject* m, GameObject*, GameObject*) { m->GetTransform().SetParent(nullptr, false); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Read everything first, so every value is kept when the change comes.
    for (GameObject* o : {root, mid, leaf, other}) {
      (void)o->GetTransform().LocalToWorld();
      (void)o->GetTransform().Position();
      (void)o->GetTransform().Rotation();
      (void)o->GetTransform().LossyScale();
    }
    step.change(root, mid, leaf, other);
    // The leaf is read first, while nothing has yet asked mid or its parent for new values, so a
    // stale value kept above it would show.
    for (GameObject* o : {leaf, mid, root, other}) {
      const Transform& t = o->GetTransform();
      EXPECT_EQ(t.LocalToWorld(), WorldOf(t)) << o->Name();
      EXPECT_EQ(t.Rotation(), RotationOf(t)) << o->Name();
      EXPECT_EQ(t.LossyScale(), ScaleOf(t)) << o->Name();
      // A child's position is its local position mapped by the parent, whereas a root's is simply
      // its own.
      EXPECT_EQ(t.Position(), t.Parent() ? t.Parent()->TransformPoint(t.LocalPosition()) : t.LocalPosition()) << o->Name();
    }
  }
}

// Points map through every transform above: whether the chain scales alike
// on all axes (the kept world values stand for it) or not (each step is
// walked), a point lands where the world matrix puts it and comes back.
TEST_F(TransformTest, PointsMapThroughChainsOfEveryScale) {
  struct Case {
    const char* name;
    glm::vec3 scales[4];
  };
  // The scales run from the top link down to the leaf. The mirrored case is alike on all axes but
  // negative, so a shortcut that lost the sign would fail there.
  const Case cases[] = {
      {"all one", {glm::vec3(1), glm::vec3(1), glm::vec3(1), glm::vec3(1)}},
      {"uniform, deep", {glm::vec3(2), glm::vec3(0.5f), glm::vec3(3), glm::vec3(1.5f)}},
      {"mirrored", {glm::vec3(1), glm::vec3(-2), glm::vec3(1), glm::vec3(1)}},
      {"uneven at the top", {{2, 1, 3}, glm::vec3(1), glm::vec3(2), glm::vec3(1)}},
      {"uneven in the middle", {glm::vec3(2), glm::vec3(1), {1, 0.5f, 2}, glm::vec3(1)}},
  };
  const glm::vec3 p{0.3f, -1.2f, 2.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Null makes the first link of each case a new root, so chains from earlier cases have no
    // effect on it.
    Transform* parent = nullptr;
    for (int i = 0; i < 4; ++i) {
      Transform& t = GameObject::Create("link", parent)->GetTransform();
      // Each link gets its own pose, so that mixed-up levels show: the last one (i = 3) sits at
      // (4, 1.5, -0.25) with angles (30, 95, 5).
      t.SetLocalPosition({1.0f + i, 0.5f * i, -0.25f});
      t.SetLocalEulerAngles({10.0f * i, 35.0f + 20.0f * i, 5.0f});
      t.SetLocalScale(c.scales[i]);
      parent = &t;
    }
    const Transform& leaf = *parent;
    const glm::vec3 world = leaf.TransformPoint(p);
    // The 1 in the fourth component lets the matrix's translation act on the point.
    ExpectNear(world, glm::vec3(WorldOf(leaf) * glm::vec4(p, 1.0f)));
    ExpectNear(leaf.InverseTransformPoint(world), p);
    GameObject* probe = GameObject::Create("probe", parent);
    // Setting a world position has to undo the whole chain to find the local one, and reading it
    // applies the chain again, so both directions must agree.
    probe->GetTransform().SetPosition({4, -3, 2});
    ExpectNear(probe->GetTransform().Position(), {4, -3, 2});
  }
}
