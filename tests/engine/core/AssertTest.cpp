// The engine's invariants stop the program with a message that names them.
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Provokes a bad child index, a dead or unset Ref and a nested frame, each of which must abort
// with its own message, then shows that valid use passes. The aborting test exists only in builds
// without NDEBUG.
class AssertTest : public TestSupport::EngineTest {};

class FrameInUpdate : public Component {
 public:
  // Starts a second frame while the outer one is still updating its components.
  void Update() override { Runtime::Frame(1.0 / 60.0); }
};

#ifndef NDEBUG
TEST_F(AssertTest, BrokenInvariantsAbortWithTheirMessage) {
  // Each death check then re-executes the test binary instead of continuing in a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GameObject* parent = GameObject::Create("parent");
  GameObject::Create("child", &parent->GetTransform());
  // The parent has one child, so 1 is the first index out of range.
  EXPECT_DEATH(parent->GetTransform().GetChild(1), "child index out of range");

  Ref<GameObject> gone(GameObject::Create("gone"));
  GameObject::DestroyImmediate(gone.Get());
  EXPECT_DEATH((void)gone->Name(), "Ref dereferenced while its object is destroyed or unset");
  EXPECT_DEATH((void)Ref<GameObject>()->Name(), "Ref dereferenced while its object is destroyed or unset");

  GameObject::Create("nested")->AddComponent<FrameInUpdate>();
  EXPECT_DEATH(Runtime::Frame(1.0 / 60.0), "Runtime::Frame called from inside a frame");
}
#endif

TEST_F(AssertTest, ALiveRefAndAValidIndexPassTheirChecks) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", &parent->GetTransform());
  Ref<GameObject> ref(child);
  EXPECT_EQ(parent->GetTransform().GetChild(0), &child->GetTransform());
  EXPECT_EQ(ref->Name(), "child");
  EXPECT_EQ(&*ref, child);
}

}  // namespace
