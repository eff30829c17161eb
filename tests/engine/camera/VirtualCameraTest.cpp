// Virtual cameras: the live choice, blends, follow and look-at, the trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Drives a real camera through CameraBrain: each test creates virtual cameras, runs whole frames,
// then reads where the brain has put the camera. Changes to priority, activity or target show up
// only after a frame, so a Frames call stands between each change and its check. Tests that set
// the blend time to 0 see a switch completed in one frame; the blend test counts frames against a
// one-second blend instead. The framing tests project the corners of a box back to the screen, or
// compare the live camera with a freshly built one.
class VirtualCameraTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* cam = GameObject::Create("Main Camera");
    camera_ = cam->AddComponent<Camera>();
    brain_ = cam->AddComponent<CameraBrain>();
  }
  // Sets the priority last, and setting it makes a camera the newest, so among equals the latest
  // one made here wins.
  static VirtualCamera* Vcam(const std::string& name, int priority, glm::vec3 at) {
    auto* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
    v->GetTransform().SetPosition(at);
    v->SetPriority(priority);
    return v;
  }
  glm::vec3 CameraPosition() const { return camera_->GetTransform().Position(); }
  Camera* camera_ = nullptr;
  CameraBrain* brain_ = nullptr;
};

TEST_F(VirtualCameraTest, HighestActivePriorityIsLiveAndTiesGoToTheNewest) {
  brain_->defaultBlend = 0.0f;
  auto* a = Vcam("A", 10, {1, 0, 0});
  auto* b = Vcam("B", 20, {2, 0, 0});
  auto* c = Vcam("C", 20, {3, 0, 0});
  Frames(1);
  EXPECT_EQ(brain_->ActiveVirtualCamera(), c) << "equal priorities: the one enabled last";
  EXPECT_EQ(CameraPosition(), glm::vec3(3, 0, 0));
  // The value is the same as before; the call alone moves B ahead of C.
  b->SetPriority(20);
  Frames(1);
  EXPECT_EQ(brain_->ActiveVirtualCamera(), b) << "setting a priority makes it the newest";
  b->GetGameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(brain_->ActiveVirtualCamera(), c);
  // Disabling the component takes a camera out of the choice just as deactivating its object did
  // for B.
  c->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(brain_->ActiveVirtualCamera(), a);
  EXPECT_TRUE(a->IsLive());
  a->SetPriority(-5);
  Frames(1);
  EXPECT_EQ(brain_->ActiveVirtualCamera(), a) << "the only one left stays live whatever its priority";
}

TEST_F(VirtualCameraTest, ChangeOfLiveCameraBlendsOverTheBlendTime) {
  brain_->defaultBlend = 1.0f;
  brain_->blendStyle = BlendStyle::Linear;
  Vcam("Low", 10, {0, 0, 0});
  // Low has to be live before High exists, because the first live camera cuts in and there would
  // be no blend to measure.
  Frames(2);
  auto* high = Vcam("High", 30, {10, 0, 0});
  high->fieldOfView = 40.0f;
  Frames(1);  // the switch: blending starts from where the camera is
  EXPECT_TRUE(brain_->IsBlending());
  Frames(29);  // 0.5 s in
  EXPECT_NEAR(CameraPosition().x, 5.0f, 0.2f);
  // Halfway to 40 from a starting view of 60.
  EXPECT_NEAR(camera_->fieldOfView, 50.0f, 0.5f);
  // Makes 61 frames since the switch, just past the one second of the blend.
  Frames(31);
  EXPECT_FALSE(brain_->IsBlending());
  EXPECT_NEAR(CameraPosition().x, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(camera_->fieldOfView, 40.0f);

  // Interrupted halfway back, the next blend starts from the mid-point.
  high->SetPriority(0);
  Frames(31);
  const float mid = CameraPosition().x;
  EXPECT_NEAR(mid, 5.0f, 0.3f);
  high->SetPriority(50);
  Frames(1);
  // A blend restarted at about 5 and heading for 10 moves only 5/60, about 0.08, in one frame,
  // well inside the tolerance; starting again from either end would miss by about 5.
  EXPECT_NEAR(CameraPosition().x, mid, 0.3f) << "no jump when a blend is cut short";
  brain_->blendStyle = BlendStyle::Cut;
  high->SetPriority(0);
  Frames(1);
  EXPECT_NEAR(CameraPosition().x, 0.0f, 1e-4f) << "a cut takes the new camera at once";
}

TEST_F(VirtualCameraTest, FollowsItsTargetWithTheOffsetAndLooksAtIt) {
  brain_->defaultBlend = 0.0f;
  GameObject* target = GameObject::Create("Player");
  target->GetTransform().SetPosition({2, 0, 3});
  auto* v = Vcam("Follow", 10, {});
  v->SetFollow(&target->GetTransform());
  v->SetLookAt(&target->GetTransform());
  v->followOffset = {0, 5, -4};
  Frames(1);
  // Target (2, 0, 3) plus offset (0, 5, -4). The view direction below is the offset reversed.
  EXPECT_LT(glm::length(CameraPosition() - glm::vec3(2, 5, -1)), 1e-4f);
  EXPECT_LT(glm::length(camera_->GetTransform().Forward() - glm::normalize(glm::vec3(0, -5, 4))), 1e-4f);
  EXPECT_NEAR(camera_->WorldToScreenPoint({2, 0, 3}).x, Screen::Width() * 0.5f, 0.5f);

  // Damped: it lags, then catches up; a destroyed target leaves it in place.
  v->followDamping = glm::vec3(0.5f);
  // The resting place moves from z = -1 to 13 - 4 = 9, so a value strictly between -1 and 8 shows
  // that the camera has started but not arrived.
  target->GetTransform().SetPosition({2, 0, 13});
  Frames(3);
  const float lagging = CameraPosition().z;
  EXPECT_GT(lagging, -1.0f);
  EXPECT_LT(lagging, 8.0f);
  Frames(60);
  EXPECT_NEAR(CameraPosition().z, 9.0f, 0.05f);
  GameObject::DestroyImmediate(target);
  EXPECT_EQ(v->Follow(), nullptr);
  Frames(2);
  EXPECT_NEAR(CameraPosition().z, 9.0f, 0.05f);
}

TEST_F(VirtualCameraTest, AFramedBoxStaysInsideTheFrameAndTheLookAtPointAtItsMiddle) {
  brain_->defaultBlend = 0.0f;
  GameObject* target = GameObject::Create("Target");
  target->GetTransform().SetPosition({0, 0, 2});
  auto* v = Vcam("Framing", 10, {});
  v->SetFollow(&target->GetTransform());
  v->SetLookAt(&target->GetTransform());
  v->followOffset = {0, 7, -5};
  // Left, lower, right and upper bounds as fractions of the screen. The middle is (0.5, 0.45),
  // where the look-at point is expected below.
  v->frameRect = {0.05f, 0.1f, 0.95f, 0.8f};
  const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  struct Case {
    glm::vec3 lo, hi;
    bool backsAway;
  } cases[] = {
      {{-0.5f, 0, 1.5f}, {0.5f, 0.5f, 2.5f}, false},  // a small box: the authored offset stands
      {{-3.5f, 0, 0}, {3.5f, 1, 4}, true},            // wider than the view at that distance
      {{-1, 0, -4}, {1, 1, 12}, true},                 // longer, reaching behind the target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hi.x);
    v->SetFramedBox(c.lo, c.hi);
    Frames(2);
    EXPECT_EQ(v->FramingScale() > 1.0f, c.backsAway);
    EXPECT_GE(v->FramingScale(), 1.0f) << "never nearer than the offset";
    // The camera stays on the offset's line from the target.
    const glm::vec3 away = CameraPosition() - target->GetTransform().Position();
    // Normalising both leaves only the direction, so the camera may back away by any factor but
    // not swing off the line.
    EXPECT_LT(glm::length(glm::normalize(away) - glm::normalize(v->followOffset)), 1e-4f);
    const glm::vec3 mid = camera_->WorldToScreenPoint(target->GetTransform().Position());
    EXPECT_NEAR(mid.x / screen.x, 0.5f, 1e-3f);
    EXPECT_NEAR(mid.y / screen.y, 0.45f, 1e-3f);
    float top = 0.0f;
    for (int i = 0; i < 8; ++i) {
      // The three bits of i choose the low or high end of x, y and z: i = 5 takes hi.x, lo.y and
      // hi.z, and 0 to 7 covers all eight corners.
      const glm::vec3 p = camera_->WorldToScreenPoint({i & 1 ? c.hi.x : c.lo.x, i & 2 ? c.hi.y : c.lo.y, i & 4 ? c.hi.z : c.lo.z});
      // Checked as well because a point behind the camera can still project to coordinates inside
      // the frame.
      EXPECT_GT(p.z, 0.0f);
      EXPECT_GE(p.x / screen.x, 0.05f - 1e-3f);
      EXPECT_LE(p.x / screen.x, 0.95f + 1e-3f);
      EXPECT_GE(p.y / screen.y, 0.1f - 1e-3f);
      EXPECT_LE(p.y / screen.y, 0.8f + 1e-3f);
      top = std::max({top, std::abs(p.x / screen.x - 0.5f) - 0.45f, p.y / screen.y - 0.8f, 0.1f - p.y / screen.y});
    }
    // Backed away no further than it needs: some corner touches the frame.
    if (c.backsAway) {
      EXPECT_GT(top, -0.02f);
    }
  }
  v->ClearFramedBox();
  Frames(1);
  EXPECT_FLOAT_EQ(v->FramingScale(), 1.0f);
}

TEST_F(VirtualCameraTest, TheFramingFollowsEveryChangeOfWhatItFits) {
  // The live camera keeps its framing while nothing changes; after each change
  // it must frame as a camera set up afresh with the same values does.
  struct Setup {
    glm::vec3 offset{0, 7, -5};
    glm::vec4 frame{0.0f, 0.0f, 1.0f, 1.0f};
    float fov = 60.0f;
    glm::vec3 lo{-3, 0, 0}, hi{3, 1, 4};
  };
  brain_->defaultBlend = 0.0f;
  GameObject* target = GameObject::Create("Target");
  // Writes every value, changed or not, so setting the same values again must also leave the
  // framing right.
  auto apply = [&](VirtualCamera& c, const Setup& s) {
    c.SetFollow(&target->GetTransform());
    c.SetLookAt(&target->GetTransform());
    c.followOffset = s.offset;
    c.frameRect = s.frame;
    c.fieldOfView = s.fov;
    c.SetFramedBox(s.lo, s.hi);
  };
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture and are handed the setup and the
    // target instead.
    void (*change)(Setup& s, GameObject& target);
  } cases[] = {
      {"nothing", [](Setup&, GameObject&) {}},
      {"a narrower frame", [](Setup& s, GameObject&) { s.frame = {0.2f, 0.1f, 0.8f, 0.9f}; }},
      {"a longer offset", [](Setup& s, GameObject&) { s.offset = {0, 9, -3}; }},
      {"a wider box", [](Setup& s, GameObject&) { s.lo.x = -5, s.hi.x = 5; }},
      {"a narrower view", [](Setup& s, GameObject&) { s.fov = 40.0f; }},
      {"the target moved", [](Setup&, GameObject& t) { t.GetTransform().SetPosition({1, 0, 3}); }},
      {"a landscape screen", [](Setup&, GameObject&) { Screen::Set(1920, 1080, 420.0f); }},
  };
  Setup setup;
  auto* v = Vcam("Framing", 10, {});
  apply(*v, setup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames(2);  // settled: the camera has turned to what the last change asked
    // Changes pile up, as setup is not reset: the landscape case still has the narrow frame,
    // longer offset, wider box, narrower view and moved target.
    c.change(setup, *target);
    apply(*v, setup);
    Frames(1);
    // Priority 0 keeps it below the live camera's 10. It is made after the frame has run and
    // destroyed before the next, so its state is computed by the direct call below.
    auto* fresh = Vcam("Fresh", 0, {});
    apply(*fresh, setup);
    fresh->UpdateState(0.0f, true);
    // Exact equality, with no tolerance: the same inputs must give the same scale whether it was
    // kept or computed anew.
    EXPECT_EQ(v->FramingScale(), fresh->FramingScale());
    EXPECT_GT(v->FramingScale(), 1.0f) << "the box is wider than the view at the offset";
    GameObject::DestroyImmediate(fresh->GetGameObject());
  }
}

TEST_F(VirtualCameraTest, TracesEachChangeOfLiveCameraByObjectName) {
  std::string trace;
  // Capturing starts before the first camera exists, so its going live is counted too.
  Trace::CaptureTo(&trace);
  auto* a = Vcam("CM Default", 100, {});
  Frames(2);
  auto* victory = Vcam("CM Victory", 150, {});
  Frames(3);
  victory->SetPriority(0);
  Frames(1);
  a->SetPriority(100);  // same live camera: nothing to say
  Frames(1);
  const auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t at = trace.find(s); at != std::string::npos; at = trace.find(s, at + 1)) ++n;
    return n;
  };
  // Default, Victory, then Default again: one entry per switch, however many frames follow it.
  EXPECT_EQ(count("\"ev\":\"camera_live\""), 3u) << trace;
  EXPECT_EQ(count("\"camera\":\"CM Default\""), 2u);
  EXPECT_EQ(count("\"camera\":\"CM Victory\""), 1u);
}

}  // namespace
