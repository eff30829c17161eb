#include "engine/core/ObjectArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class ObjectArenaTest : public TestSupport::EngineTest {};

struct Tally : Component {
  int* destroyed;
  explicit Tally(int* d) : destroyed(d) {}
  void OnDestroy() override { ++*destroyed; }
};

// A board: n cells under holder, each an object with a component and a child.
std::vector<GameObject*> Build(GameObject* holder, int n, int* destroyed) {
  ObjectArena::Scope arena;
  std::vector<GameObject*> cells;
  for (int i = 0; i < n; ++i) {
    GameObject* cell = GameObject::Create("cell", &holder->GetTransform());
    cell->AddComponent<Tally>(destroyed);
    GameObject::Create("part", &cell->GetTransform());
    cells.push_back(cell);
  }
  return cells;
}

TEST_F(ObjectArenaTest, ABoardFillsChunksInCreationOrderAndTheNextBoardReusesThem) {
  GameObject* holder = GameObject::Create("holder");
  int destroyed = 0;
  // Enough cells for several chunks.
  std::vector<GameObject*> cells = Build(holder, 3000, &destroyed);
  EXPECT_GT(ObjectArena::ChunksInUse(), 2u);
  size_t ascending = 0;
  for (size_t i = 1; i < cells.size(); ++i) ascending += cells[i] > cells[i - 1];
  EXPECT_GE(ascending, cells.size() - ObjectArena::ChunksInUse());  // a drop only where a chunk begins
  const GameObject* first = cells[0];
  EXPECT_EQ(holder->GetTransform().GetChild(0)->GetGameObject(), first);

  GameObject::DestroyChildrenImmediate(holder);
  EXPECT_EQ(destroyed, 3000);
  const size_t made = ObjectArena::ChunksInUse() + ObjectArena::SpareChunks();
  EXPECT_LE(ObjectArena::ChunksInUse(), 1u);  // the chunk being filled

  // The same board again asks the system for no chunk.
  cells = Build(holder, 3000, &destroyed);
  EXPECT_EQ(ObjectArena::ChunksInUse() + ObjectArena::SpareChunks(), made);
  GameObject::DestroyChildrenImmediate(holder);
}

TEST_F(ObjectArenaTest, AnObjectThatOutlivesItsBoardKeepsItsChunkAndWorks) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* elsewhere = GameObject::Create("elsewhere");
  int destroyed = 0;
  std::vector<GameObject*> cells = Build(holder, 1500, &destroyed);
  // One cell of the first chunk leaves the board before it is unloaded.
  GameObject* kept = cells[10];
  kept->GetTransform().SetParent(&elsewhere->GetTransform());
  const size_t inUse = ObjectArena::ChunksInUse();
  GameObject::DestroyChildrenImmediate(holder);
  EXPECT_EQ(destroyed, 1499);
  EXPECT_LT(ObjectArena::ChunksInUse(), inUse);
  EXPECT_GE(ObjectArena::ChunksInUse(), 1u);

  // Its neighbours' blocks are not handed out again while it lives: a new
  // board leaves it whole.
  Build(holder, 1500, &destroyed);
  EXPECT_EQ(kept->Name(), "cell");
  EXPECT_EQ(kept->GetTransform().Parent(), &elsewhere->GetTransform());
  EXPECT_NE(kept->GetComponent<Tally>(), nullptr);
  ASSERT_EQ(kept->GetTransform().ChildCount(), 1u);
  EXPECT_EQ(kept->GetTransform().GetChild(0)->GetGameObject()->Name(), "part");

  GameObject::DestroyImmediate(kept);
  EXPECT_EQ(destroyed, 1500);
  GameObject::DestroyChildrenImmediate(holder);
  EXPECT_EQ(destroyed, 3000);
}

TEST_F(ObjectArenaTest, OnlyAnOpenScopeTakesBlocksFromTheArena) {
  const size_t before = ObjectArena::ChunksInUse();
  GameObject* outside = GameObject::Create("outside");
  {
    ObjectArena::Scope arena;
    {
      ObjectArena::Scope heap(false);
      GameObject::Create("heap", &outside->GetTransform());
    }
    EXPECT_EQ(ObjectArena::ChunksInUse(), before);  // nothing taken from the arena yet
    GameObject::Create("arena", &outside->GetTransform());
  }
  EXPECT_GE(ObjectArena::ChunksInUse(), std::max<size_t>(before, 1));
  GameObject::Create("heap again", &outside->GetTransform());
  ASSERT_EQ(outside->GetTransform().ChildCount(), 3u);
  EXPECT_EQ(outside->GetTransform().GetChild(1)->GetGameObject()->Name(), "arena");
  GameObject::DestroyImmediate(outside);
}

// A kind that is a Hearing through its second base, so the component and its
// Hearing part are at different addresses.
struct Hearing {
  virtual ~Hearing() = default;
  int heard = 0;
};
struct Ear : Component, Hearing {};
struct Plain : Component {};

TEST_F(ObjectArenaTest, ComponentLookUpsByKindKeepGivingTheRuntimesAnswers) {
  GameObject* a = GameObject::Create("a");
  Plain* plain = a->AddComponent<Plain>();
  Ear* ear = a->AddComponent<Ear>();
  GameObject* b = GameObject::Create("b");
  Plain* onlyPlain = b->AddComponent<Plain>();
  // Asked in turn, so each answer is given both fresh and kept.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a->GetComponent<Hearing>(), static_cast<Hearing*>(ear));
    EXPECT_EQ(b->GetComponent<Hearing>(), nullptr);
    EXPECT_EQ(a->GetComponent<Plain>(), plain);
    EXPECT_EQ(b->GetComponent<Plain>(), onlyPlain);
    EXPECT_EQ(a->GetComponent<Component>(), static_cast<Component*>(plain));
    EXPECT_EQ(ComponentAs<Ear>(static_cast<Component*>(onlyPlain)), nullptr);
    EXPECT_EQ(ComponentAs<Ear>(static_cast<Component*>(ear)), ear);
  }
  EXPECT_NE(static_cast<void*>(a->GetComponent<Hearing>()), static_cast<void*>(ear));
}

void WriteCellName(std::string& out, const char* text, int a, int b) {
  out = std::string(text) + " " + std::to_string(a) + "/" + std::to_string(b);
}

TEST_F(ObjectArenaTest, ANameWrittenLaterReadsAsIfWrittenAtOnce) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* cell = GameObject::Create("template", &holder->GetTransform());
  cell->SetNameLater(WriteCellName, "Cell", 12, -3);
  EXPECT_EQ(holder->GetTransform().Find("Cell 12/-3"), &cell->GetTransform());
  EXPECT_EQ(cell->Name(), "Cell 12/-3");
  cell->SetNameLater(WriteCellName, "Cell", 1, 2);
  cell->SetName("named");
  EXPECT_EQ(cell->Name(), "named");
}

}  // namespace
