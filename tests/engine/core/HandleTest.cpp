/*
 * Checks when a Ref stops giving its target: at once after DestroyImmediate, for the object, its
 * components and its children, but only at the end of the frame after Destroy. A Ref to a
 * destroyed object must also stay none when a new object is created.
 */
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Marker : public Component {};

class HandleTest : public TestSupport::EngineTest {};

TEST_F(HandleTest, ReferencesReadAsNoneAfterImmediateDestruction) {
  GameObject* o = GameObject::Create("o");
  Marker* m = o->AddComponent<Marker>();
  GameObject* child = GameObject::Create("child", &o->GetTransform());
  Ref<GameObject> ro(o), rc(child);
  Ref<Marker> rm(m);
  ASSERT_TRUE(ro && rc && rm);
  EXPECT_EQ(rm->GetGameObject(), o);
  GameObject::DestroyImmediate(o);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc) << "children die with their parent";
  EXPECT_FALSE(rm) << "components die with their object";
  EXPECT_EQ(rm.Get(), nullptr);
}

TEST_F(HandleTest, AReusedSlotDoesNotRevive_OldReferences) {
  GameObject* a = GameObject::Create("a");
  Ref<GameObject> ra(a);
  GameObject::DestroyImmediate(a);
  // The next object likely takes the freed slot; the old reference must stay none.
  GameObject* b = GameObject::Create("b");
  Ref<GameObject> rb(b);
  EXPECT_FALSE(ra);
  EXPECT_EQ(rb.Get(), b);
}

TEST_F(HandleTest, DeferredDestructionKeepsReferencesUntilTheFrameEnds) {
  GameObject* o = GameObject::Create("o");
  Ref<Marker> rm(o->AddComponent<Marker>());
  GameObject::Destroy(o);
  EXPECT_TRUE(rm);
  // Destroy leaves the component in place, so the reference still held above; running one frame
  // carries the destruction out.
  Frames(1);
  EXPECT_FALSE(rm);
}

TEST_F(HandleTest, DestroyingOneComponentLeavesTheObject) {
  GameObject* o = GameObject::Create("o");
  Ref<Marker> rm(o->AddComponent<Marker>());
  // Only the component is passed to Destroy, so its object must survive, and using o below stays
  // valid.
  GameObject::Destroy(rm.Get());
  Frames(1);
  EXPECT_FALSE(rm);
  EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(SceneManager::Find("o"), o);
}

}  // namespace
