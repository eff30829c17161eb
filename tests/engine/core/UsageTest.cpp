// The module's documented example (the Usage block atop engine/core/Core.h),
// word for word, and what it must do.
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class CoreUsageTest : public TestSupport::EngineTest {};

TEST_F(CoreUsageTest, DocumentedExample) {
  GameObject* board = GameObject::Create("Board");
  GameObject* block = GameObject::Create("Block", &board->GetTransform());
  board->GetTransform().SetPosition({0, 0, 5});  // the block moves with its parent
  EXPECT_EQ(block->GetTransform().Position(), glm::vec3(0, 0, 5));
  Ref<GameObject> kept = block;               // reads as none once the block is gone
  GameObject::Destroy(board);                 // children too, at the end of the frame
  EXPECT_EQ(kept.Get(), block) << "still there until the frame ends";
  Runtime::Frame(1.0 / 60.0);
  EXPECT_FALSE(kept);
  EXPECT_EQ(SceneManager::Find("Board"), nullptr) << "the board is gone too";
}

}  // namespace
