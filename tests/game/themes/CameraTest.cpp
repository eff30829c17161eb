// The camera controller's follow modes and live cameras, and the camera
// target's dead zone.
#include "engine/camera/Camera.h"
#include "engine/render/Camera.h"
#include "engine/core/Prefs.h"
#include "game/blocks/EndBlock.h"
#include "game/themes/BillboardFacing.h"
#include "game/themes/CameraController.h"
#include "game/themes/FollowTrans.h"
#include "tests/game/themes/ThemeSceneFixture.h"

using namespace Halvik::Ostra;
using Engine::GameObject;
using Engine::VirtualCamera;
using Utilities::FollowPlayerForCamera;
using FollowMode = CameraController::FollowMode;

namespace {

// Checks how a camera controller picks the live camera and steers the target it follows, then how
// the followers behave when stepped by hand. The first fixture builds a level, a target and a
// controller, wires them up and runs one frame, so that its tests start after the controller has
// applied its stored mode and current style. The dead zone fixture has no level or controller: its
// tests place the target and player and call Follow with a chosen time step, so each expected
// position can be worked out exactly. The last tests cover a smoothed follower and a sprite that
// copies the main camera's rotation.
class CameraTest : public TestSupport::ThemeSceneTest {
 protected:
  // A level of `rows` rows, then a camera controller after it as the scene has
  // it, with cameras for FrontView and TiltedView only.
  void Build(int rows) {
    level = MakeLevel(Corridor(rows));
    target = GameObject::Create("CameraTarget")->AddComponent<FollowPlayerForCamera>();
    // x and y are nonzero so that the Static test can tell "kept" from "reset to zero".
    target->GetTransform().SetPosition({1.5f, 0.25f, 0.0f});
    controller = GameObject::Create("CameraController")->AddComponent<CameraController>();
    controller->m_PlayerFollowObject = target;
    // The track's near and far z. The limited modes keep the near end at 2 and move the far end
    // with the number of rows.
    controller->m_CameraMovementZLimit = {2.0f, 6.0f};
    controller->m_DefaultCamera = Cam("CM Default");
    front = Cam("CM FrontView");
    tilted = Cam("CM TiltedView");
    controller->m_ThemeCameraMap.Set(CameraStyle::FrontView, front);
    controller->m_ThemeCameraMap.Set(CameraStyle::TiltedView, tilted);
    victory = Cam("CM Victory");
    controller->m_VictoryCamera = victory;
    // All the wiring has to come before this frame, because the controller applies its follow mode
    // and the current style in it.
    Frames(1);
  }
  static VirtualCamera* Cam(const char* name) {
    auto* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
    // Starts at the bottom so that a later 100 or 150 can only come from the controller.
    v->SetPriority(0);
    return v;
  }
  // Build overwrites these pointers, so a test that builds twice must not hold on to values read
  // from the first scene.
  LevelController* level = nullptr;
  FollowPlayerForCamera* target = nullptr;
  CameraController* controller = nullptr;
  VirtualCamera *front = nullptr, *tilted = nullptr, *victory = nullptr;
};

TEST_F(CameraTest, LimitedModesMapThePlayersBoardLengthOntoATrackThatGrowsWithTheRows) {
  struct Case {
    int rows;
    FollowMode mode;
    glm::vec2 track;
    bool version2;
  };
  // The near end stays at 2. In LightFollow2 the far end is 6 scaled by rows / 14, so 7 rows give
  // 3; in LightFollow it is 0.6 per row, so 14 rows give 8.4 and 7 give 4.2.
  for (const Case& c : {Case{14, FollowMode::LightFollow2, {2, 6}, true}, Case{7, FollowMode::LightFollow2, {2, 3}, true},
                        Case{14, FollowMode::LightFollow, {2, 8.4f}, false}, Case{7, FollowMode::LightFollow, {2, 4.2f}, false}}) {
    SetUp();
    Build(c.rows);
    controller->SetCameraFollowMode(c.mode);
    SCOPED_TRACE(std::to_string(c.rows) + " rows, mode " + EnumName(c.mode));
    EXPECT_TRUE(target->LimitZMovement());
    EXPECT_EQ(target->ZMovementVersion2(), c.version2);
    EXPECT_FLOAT_EQ(target->LimitedZFollow().x, c.track.x);
    EXPECT_FLOAT_EQ(target->LimitedZFollow().y, c.track.y);
    EXPECT_FLOAT_EQ(target->PlayerZLimit().x, 0.0f);
    // A row is 0.7 deep, so the player's range is 0 to 9.8 for 14 rows and 0 to 4.9 for 7.
    EXPECT_FLOAT_EQ(target->PlayerZLimit().y, c.rows * 0.7f);
    // The board's near and far edges land on the track's ends, and beyond them stays there.
    EXPECT_FLOAT_EQ(target->MappedZ(0.0f), c.track.x);
    EXPECT_FLOAT_EQ(target->MappedZ(c.rows * 0.7f), c.track.y);
    EXPECT_FLOAT_EQ(target->MappedZ(-3.0f), c.track.x);
    EXPECT_FLOAT_EQ(target->MappedZ(40.0f), c.track.y);
    TearDown();
  }
}

TEST_F(CameraTest, AFreshInstallFollowsLightly2AndAStoredStaticParksTheTarget) {
  Build(7);
  EXPECT_EQ(controller->CurrentFollowMode(), FollowMode::LightFollow2);
  // The fallback of -1 makes a missing key fail here: the default mode must have been written to
  // the preferences, not just assumed.
  EXPECT_EQ(Engine::Prefs::GetInt(CameraController::FOLLOW_MODE, -1), 2);
  EXPECT_TRUE(target->Enabled());

  controller->SetCameraFollowMode(FollowMode::Follow);
  EXPECT_FALSE(target->LimitZMovement());
  EXPECT_FALSE(target->ZMovementVersion2());

  // The next scene of a run that stored Static.
  TearDown();
  SetUp();
  // Stored before Build, since the controller takes up the saved mode during Build's frame. 3 is
  // the stored form of Static.
  Engine::Prefs::SetInt(CameraController::FOLLOW_MODE, 3);
  Build(7);
  EXPECT_EQ(controller->CurrentFollowMode(), FollowMode::Static);
  // Static switches the follower component off, so nothing moves the target after it has been
  // parked at z 2, the near end of the track.
  EXPECT_FALSE(target->Enabled());
  const glm::vec3 p = target->GetTransform().Position();
  EXPECT_FLOAT_EQ(p.z, 2.0f);
  EXPECT_FLOAT_EQ(p.x, 1.5f) << "x and y are kept";
  EXPECT_FLOAT_EQ(p.y, 0.25f);
}

TEST_F(CameraTest, AFollowModeOutsideTheFourIsStoredAndChangesNothingElse) {
  Build(14);
  // LightFollow differs from the fresh default in its version flag, and the target is switched off
  // by hand, so a fall back to the default or a re-enabling would show in the checks below.
  controller->SetCameraFollowMode(FollowMode::LightFollow);
  target->SetEnabled(false);
  const glm::vec2 track = target->LimitedZFollow();
  controller->SetCameraFollowMode(static_cast<FollowMode>(7));
  EXPECT_EQ(Engine::Prefs::GetInt(CameraController::FOLLOW_MODE, -1), 7);
  EXPECT_EQ(static_cast<int>(controller->CurrentFollowMode()), 7);
  EXPECT_FALSE(target->Enabled());
  EXPECT_TRUE(target->LimitZMovement());
  EXPECT_FALSE(target->ZMovementVersion2());
  EXPECT_EQ(target->LimitedZFollow(), track);
}

TEST_F(CameraTest, AStyleWithoutACameraKeepsTheLiveOneAndTheVictoryCameraOutranksLaterStyles) {
  Build(7);
  EXPECT_EQ(controller->CurrentlyActiveCamera(), tilted) << "the default theme's style camera replaces the default camera";
  // The live style camera holds 100 and a replaced one drops back to 0, so the brain finds one
  // clear winner among the styles.
  EXPECT_EQ(tilted->Priority(), 100);
  EXPECT_EQ(controller->m_DefaultCamera->Priority(), 0);

  Theme().ChangeCameraStyle(CameraStyle::TiltedZoomedView);  // no camera for it
  EXPECT_EQ(controller->CurrentlyActiveCamera(), tilted);
  EXPECT_EQ(tilted->Priority(), 100);

  Theme().ChangeCameraStyle(CameraStyle::FrontView);
  EXPECT_EQ(controller->CurrentlyActiveCamera(), front);
  EXPECT_EQ(front->Priority(), 100);
  EXPECT_EQ(tilted->Priority(), 0);

  // Reaching the end block completes the level within this call, so the victory camera's 150 can
  // be checked without running a frame.
  level->m_LevelBuilder->EndBlock()->PlayerReached(Direction::Up);
  ASSERT_EQ(level->CurrentState(), LevelState::Completed);
  EXPECT_EQ(victory->Priority(), 150);
  EXPECT_EQ(controller->CurrentlyActiveCamera(), front) << "completion does not change the controller's own choice";
  Theme().ChangeCameraStyle(CameraStyle::TiltedView);
  // Styles still switch after the win, but 100 stays under the victory camera's 150, so the brain
  // goes on showing victory.
  EXPECT_EQ(tilted->Priority(), 100);
  EXPECT_EQ(Engine::CameraBrain::HighestPriority(), victory);
}

TEST_F(CameraTest, StyleChangesBeforeTheLevelIsGeneratedDoNotSwitchCameras) {
  level = MakeLevel(Corridor(5));
  // Build is not used here because its closing frame would apply the style before the test could
  // see the camera still at 0.
  controller = GameObject::Create("CameraController")->AddComponent<CameraController>();
  front = Cam("CM FrontView");
  controller->m_ThemeCameraMap.Set(CameraStyle::FrontView, front);
  Theme().ChangeCameraStyle(CameraStyle::FrontView);  // the controller has not heard of any level state yet
  EXPECT_EQ(front->Priority(), 0);
  Frames(1);
  EXPECT_EQ(front->Priority(), 100) << "its first frame applies the current style";
}

class DeadZoneTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    player = GameObject::Create("Player");
    target = GameObject::Create("CameraTarget")->AddComponent<FollowPlayerForCamera>();
    target->SetPlayerTransform(player);
    target->EnableZLimitMovement(true, false);
    // The first pair is the track and the second the player's range. Equal pairs make the mapping
    // an identity, so the tests can compare raw z values.
    target->SetZLimit(-10, 10, -10, 10);  // mapped z = player z
    // Bounds on the player's mapped z minus the target's z. Outside them the target is dragged at
    // once; inside, it eases at the cover speed.
    target->m_DeadZoneAmount = {-0.5f, 0.5f};
    target->m_DeadZoneCoverSpeed = 3.0f;
  }
  void Place(float targetZ, float playerZ) {
    // The target's x and y differ from the player's, which shows which axes Follow copies: y is
    // taken over, x is left alone.
    target->GetTransform().SetPosition({0.3f, 0, targetZ});
    player->GetTransform().SetPosition({-1.0f, 0.4f, playerZ});
  }
  float Z() const { return target->GetTransform().Position().z; }
  GameObject* player = nullptr;
  FollowPlayerForCamera* target = nullptr;
};

TEST_F(DeadZoneTest, AJumpDragsTheTargetToTheEdgeThenItRecentresAndRests) {
  constexpr float dt = 1.0f / 60.0f;
  Place(0, 0);
  player->GetTransform().SetPosition({-1.0f, 0.4f, 2.0f});
  target->Follow(dt);
  // The difference of 2 is cut to the bound of 0.5 in a single call, whatever the time step: 2 -
  // 0.5 = 1.5.
  EXPECT_FLOAT_EQ(Z(), 1.5f) << "the difference sits exactly on the upper bound";
  EXPECT_FALSE(target->GotRecentered());
  EXPECT_FLOAT_EQ(target->GetTransform().Position().x, 0.3f) << "never moves across the board";
  EXPECT_FLOAT_EQ(target->GetTransform().Position().y, 0.4f);

  // The player stands still: the target closes the rest at the cover rate.
  float previous = Z();
  target->Follow(dt);
  // Each step covers 3 / 60 = 0.05 of what is left, so the first one is 0.5 * 0.05 = 0.025 and
  // later ones shrink.
  EXPECT_NEAR(Z() - previous, 0.5f * 3.0f * dt, 1e-5f);
  int frames = 1;
  // The cap of 600 ends the loop if the target never comes to rest; the assertion after it then
  // fails.
  while (!target->GotRecentered() && frames < 600) {
    previous = Z();
    target->Follow(dt);
    ++frames;
  }
  ASSERT_TRUE(target->GotRecentered());
  EXPECT_LT(Z() - previous, 0.01f) << "rests once a step falls below 0.01";
  // A step drops below 0.01 once less than 0.2 is left, because 0.2 * 0.05 = 0.01. The target
  // therefore rests a little past 1.8 and never quite reaches the player at 2.
  EXPECT_GT(Z(), 1.8f);
  const float rest = Z();
  for (int i = 0; i < 30; ++i) target->Follow(dt);
  EXPECT_FLOAT_EQ(Z(), rest) << "holds still inside the zone once re-centred";

  // Leaving the zone downwards drags it again, to the lower edge.
  player->GetTransform().SetPosition({-1.0f, 0.4f, rest - 2.0f});
  target->Follow(dt);
  // The difference is now -2, so the target is pulled down until it is 0.5 above the player: rest
  // - 2 + 0.5.
  EXPECT_FLOAT_EQ(Z(), rest - 1.5f);
  EXPECT_FALSE(target->GotRecentered());
}

TEST_F(DeadZoneTest, ADifferenceOnABoundCountsAsInside) {
  constexpr float dt = 1.0f / 60.0f;
  for (float playerZ : {0.5f, 1.5f}) {  // differences -0.5 and +0.5 from a target at 1
    Place(1.0f, playerZ);
    target->Follow(dt);
    // Easing gives 0.975 and 1.025. A drag to the bound would leave the target at exactly 1, so
    // the two cases can be told apart.
    EXPECT_NEAR(Z(), 1.0f + (playerZ - 1.0f) * 3.0f * dt, 1e-6f) << "eased, not dragged, for player z " << playerZ;
  }
}

TEST_F(DeadZoneTest, Version2MapsDirectlyAndFollowCopiesTheZ) {
  target->SetZLimit(2, 6, 0, 9.8f);
  target->EnableZLimitMovement(true, true);
  Place(0, 4.9f);
  target->Follow(1.0f / 60.0f);
  // 4.9 is half of 9.8, so the result is half way along the track: 2 + 0.5 * 4 = 4. It gets there
  // in one short step, with no dead zone or easing.
  EXPECT_FLOAT_EQ(Z(), 4.0f);
  target->EnableZLimitMovement(false, false);
  target->Follow(1.0f / 60.0f);
  // With the limit off, the player's z is used as it is, although the track set above is still in
  // place.
  EXPECT_FLOAT_EQ(Z(), 4.9f);
}

class SmallFollowersTest : public TestSupport::EngineTest {};

TEST_F(SmallFollowersTest, FollowTransEasesTowardsTheOffsetTargetAndFollowsTheHeightOnlyWhenAsked) {
  GameObject* leader = GameObject::Create("Leader");
  leader->GetTransform().SetPosition({4, 2, 0});
  auto* f = GameObject::Create("Follower")->AddComponent<Utilities::FollowTrans>();
  f->GetTransform().SetPosition({0, 1, 0});
  f->m_Speed = 6.0f;
  f->SetFollowObject(leader, {0, 0, 1});
  // Speed 6 times 0.1 s gives 0.6 of the way from (0, 0) to (4, 1) in x and z, hence 2.4 and 0.6.
  f->UpdateTransform(0.1f);  // 0.6 of the way
  EXPECT_NEAR(f->GetTransform().Position().x, 2.4f, 1e-5f);
  EXPECT_NEAR(f->GetTransform().Position().z, 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(f->GetTransform().Position().y, 1.0f) << "height not followed";
  f->m_KeepYOffset = true;
  // 6 * 1.0 would overshoot; clamped to 1, it lands on leader plus offset, now with the height
  // included.
  f->UpdateTransform(1.0f);  // the step is clamped: it lands exactly
  EXPECT_EQ(f->GetTransform().Position(), glm::vec3(4, 2, 1));
  f->GetTransform().SetPosition({5, 5, 5});
  f->KeepCurrentOffset();
  // The new offset is follower minus leader: (5, 5, 5) - (4, 2, 0).
  EXPECT_EQ(f->m_Offset, glm::vec3(1, 3, 5));
  GameObject::DestroyImmediate(leader);
  f->UpdateTransform(0.1f);  // nothing to follow: stays
  EXPECT_EQ(f->GetTransform().Position(), glm::vec3(5, 5, 5));
}

TEST_F(SmallFollowersTest, BillboardTurnsLikeTheMainCameraAndFindsANewOne) {
  auto makeCamera = [](float yaw) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Engine::Camera>();
    cam->GetTransform().SetEulerAngles({30, yaw, 0});
    return cam;
  };
  GameObject* first = makeCamera(40);
  auto* sprite = GameObject::Create("Sprite")->AddComponent<Halvik::Utilities::BillboardFacing>();
  Frames(1);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  auto same = [](glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; };
  EXPECT_TRUE(same(sprite->GetTransform().Rotation(), first->GetTransform().Rotation()));
  GameObject::DestroyImmediate(first);
  GameObject* second = makeCamera(-70);
  Frames(1);
  // The yaws of 40 and -70 are far apart, so a sprite that kept the destroyed camera's rotation
  // would fail here.
  EXPECT_TRUE(same(sprite->GetTransform().Rotation(), second->GetTransform().Rotation()));
}

}  // namespace
