// The module's documented example (the Usage block atop engine/input/Input.h),
// word for word, and what it must do.
#include "engine/input/Input.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class InputUsageTest : public TestSupport::EngineTest {};

TEST_F(InputUsageTest, DocumentedExample) {
  Input::FeedKey(Key::Space, true);  // the backend, between frames
  Input::FeedPointerDown(0, {540, 200});
  Runtime::Frame(1.0 / 60.0);        // latches what came in, then runs the frame
  bool jump = Input::GetKeyDown(Key::Space);  // true in this frame only
  const Touch& finger = Input::GetTouch(0);   // Began, at {540, 200}
  EXPECT_TRUE(jump);
  EXPECT_EQ(finger.phase, TouchPhase::Began);
  EXPECT_EQ(finger.position, glm::vec2(540, 200));

  Runtime::Frame(1.0 / 60.0);
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::Space)) << "still held";
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

}  // namespace
