// The module's documented example (the Usage block atop engine/tween/Tween.h),
// word for word, and what it must do.
#include "tests/engine/tween/TweenFixture.h"

using namespace Engine;

namespace {

class TweenUsageTest : public TweenTests::TweenTest {};

TEST_F(TweenUsageTest, DocumentedExample) {
  GameObject* crate = GameObject::Create("Crate");
  GameObject* hammer = GameObject::Create("Hammer");
  // The callbacks capture these flags by reference, so every frame that may fire them has to run
  // before this scope ends.
  bool landed = false, smashed = false, showered = false;
  Tweens::Move(crate->GetTransform(), {0, 0, 4}, 0.4f).SetEase(Ease::OutBack).OnComplete([&] { landed = true; });
  Tweens::DelayedCall(1.2f, [&] { showered = true; }, /*unscaled=*/true);
  Sequence s = Tweens::CreateSequence();
  s.Append(Tweens::LocalRotate(hammer->GetTransform(), {0, 0, 90}, 0.2f).SetEase(Ease::OutBounce))
   .AppendInterval(0.5f)
   .Append(Tweens::LocalRotate(hammer->GetTransform(), {0, 0, 0}, 0.2f))
   .OnComplete([&] { smashed = true; });
  // The sequence takes 0.2 + 0.5 + 0.2 = 0.9 s, the move 0.4 s and the delayed call 1.2 s, so
  // these frames outlast the longest of them by 0.3 s.
  for (int frame = 0; frame < 90; ++frame) Runtime::Frame(1.0 / 60.0);  // 1.5 s
  EXPECT_TRUE(landed);
  EXPECT_TRUE(smashed);
  EXPECT_TRUE(showered);
  EXPECT_NEAR(glm::distance(crate->GetTransform().Position(), glm::vec3(0, 0, 4)), 0.0f, 1e-5f);
  // The second rotation starts from the 90 degrees the first one reached, so a result near zero
  // needs both to have run in order.
  EXPECT_NEAR(glm::length(hammer->GetTransform().LocalEulerAngles()), 0.0f, 1e-3f) << "rotated there and back";
}

}  // namespace
