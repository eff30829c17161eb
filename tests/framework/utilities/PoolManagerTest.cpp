// The object pool: names, growth, reuse without growth, returns.
#include <string>

#include "engine/core/Templates.h"
#include "framework/utilities/PoolManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Halvik::ObjectPool::PoolableObject;
using Halvik::ObjectPool::PoolManager;

// Counts how often the pool's visibility hook runs, so a test can tell that activation calls it
// exactly once.
class Coin : public PoolableObject {
 public:
  const char* TypeName() const override { return "Coin"; }
  void onBeingVisible() override { ++shown; }
  int shown = 0;
};

class PoolTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The builder creates the coin under the parent it is handed, which is how the pool's copies
    // come to be its own children.
    Templates::Register({"Coin", "Coin", nlohmann::json::object(), [](Transform* parent) {
                           GameObject* o = GameObject::Create("Coin", parent);
                           o->AddComponent<Coin>();
                           return o;
                         }});
  }
  // The settings must be filled in before the frame runs, because the pool reads them when it
  // starts and makes its first copies then. On return the pool is ready for use.
  PoolManager* MakePool(int initial, bool noGrowth) {
    GameObject* o = GameObject::Create("Pool");
    auto* p = o->AddComponent<PoolManager>();
    p->templateName = "Coin";
    p->initializedObject = initial;
    p->disableCreatingMore = noGrowth;
    Frames(1);
    return p;
  }
};

TEST_F(PoolTest, StartMakesNamedInactiveFreeCopies) {
  PoolManager* pool = MakePool(3, false);
  ASSERT_EQ(pool->AllObject().size(), 3u);
  // Numbering begins at 0, giving "Coin 0" to "Coin 2". A copy made later by growth carries on
  // with "Coin 3".
  for (int i = 0; i < 3; ++i) {
    PoolableObject* obj = pool->AllObject()[static_cast<size_t>(i)].Get();
    EXPECT_EQ(obj->GetGameObject()->Name(), "Coin " + std::to_string(i));
    EXPECT_FALSE(obj->GetGameObject()->ActiveSelf());
    EXPECT_EQ(obj->poolManager.Get(), pool);
    EXPECT_EQ(obj->GetTransform().Parent(), &pool->GetTransform());
  }
  EXPECT_EQ(pool->PooledObjects().size(), 3u);
}

TEST_F(PoolTest, AnEmptyPoolGrowsOrHandsOutTheFirstAgain) {
  PoolManager* growing = MakePool(3, false);
  // Takes out all three copies, so the next request finds the free list empty and has to create
  // one.
  for (int i = 0; i < 3; ++i) growing->RetrieveObject();
  PoolableObject* fourth = growing->RetrieveObject();
  EXPECT_EQ(fourth->GetGameObject()->Name(), "Coin 3");
  EXPECT_EQ(growing->AllObject().size(), 4u);
  EXPECT_FALSE(fourth->GetGameObject()->ActiveSelf()) << "the caller activates it";

  PoolManager* fixed = MakePool(3, true);
  PoolableObject* first = fixed->RetrieveObject();
  fixed->RetrieveObject();
  fixed->RetrieveObject();
  // Activated on purpose: a pool that may not grow must hand out its oldest object again even
  // though it is in use.
  first->setActive(nullptr);
  EXPECT_EQ(fixed->RetrieveObject(), first) << "the first handed out, still active";
  EXPECT_TRUE(first->GetGameObject()->ActiveSelf());
  EXPECT_EQ(fixed->AllObject().size(), 3u);
  // The reused object moves from the front to the back, so the order becomes second, third, first.
  // A size of 3 shows that it was not entered twice.
  EXPECT_EQ(fixed->UnpooledObjects().size(), 3u);
  EXPECT_EQ(fixed->UnpooledObjects().back().Get(), first) << "taken back and listed again at the end";
}

TEST_F(PoolTest, ReturnsAndDeactivationRefillTheFreeList) {
  PoolManager* pool = MakePool(2, false);
  // The cast holds because this pool's template builds nothing but coins.
  auto* coin = static_cast<Coin*>(pool->RetrieveObject());
  // The hook may already have run before this point, so only the increase caused by setActive is
  // checked.
  const int shownBefore = coin->shown;
  GameObject* holder = GameObject::Create("Holder");
  holder->GetTransform().SetPosition({5, 0, 0});
  coin->GetTransform().SetLocalPosition({1, 0, 0});
  coin->setActive(&holder->GetTransform());
  EXPECT_EQ(coin->shown, shownBefore + 1);
  EXPECT_EQ(coin->GetTransform().Position(), glm::vec3(6, 0, 0)) << "the local pose is kept under the new parent";
  EXPECT_EQ(pool->PooledObjects().size(), 1u);
  coin->GetGameObject()->SetActive(false);
  EXPECT_EQ(pool->PooledObjects().size(), 2u) << "deactivating gives it back";
  // The coin is already back through its deactivation. Both forms of the call have to notice that,
  // or one coin could later be handed to two callers.
  pool->SaveObjectForLater(coin);
  pool->SaveObjectForLater(coin, false);
  EXPECT_EQ(pool->PooledObjects().size(), 2u) << "a second return is not listed twice";
  // Takes out and activates both coins, so the free list is empty before the recall and the 2
  // below can only come from it.
  pool->RetrieveObject()->setActive(nullptr);
  pool->RetrieveObject()->setActive(nullptr);
  pool->RecallAll();
  EXPECT_EQ(pool->PooledObjects().size(), 2u);
  for (auto& o : pool->AllObject()) EXPECT_FALSE(o->GetGameObject()->ActiveSelf());
}

}  // namespace
