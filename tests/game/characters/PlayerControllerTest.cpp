// The sliding player on real boards: which swipes it takes, the order in which
// the blocks hear of a slide, its death and its dance.
#include <cmath>
#include <set>

#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "framework/scene_loading/SceneTransition.h"
#include "game/characters/HumanoidPoses.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerLook.h"
#include "game/flow/AnimHashes.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelController.h"
#include "tests/game/GameFixture.h"

using namespace Engine;
using Halvik::Ostra::Direction;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::LevelState;
using Halvik::Ostra::PlayerController;
using Halvik::Ostra::PlayerLook;
using Ostra::Constants::AnimHashes;

namespace {

// Whole levels are played in small: Play wires a controller, a builder and a player together, and
// the tests then call Move as a swipe would. The outcome is read from the trace, the player's
// state and the level's state. Play has to come first, since it sets the pointers the other
// helpers use, and it empties the trace so that a test sees only its own moves. Tests that walk
// through a table call Restart before each further Play.
class PlayerControllerTest : public TestSupport::GameTest {
 protected:
  // A level scene in miniature: controller, builder and the player's template.
  void Play(const std::vector<std::string>& rows, bool wipeOpening = false) {
    if (wipeOpening) {
      // A reload's wipe: closed, and not yet open again.
      GameObject* t = GameObject::Create("SceneTransition");
      // Only the closing half of the wipe is started. The level then waits in LevelGenerated until
      // a test calls TransitIn.
      transition_ = t->AddComponent<Mirel::SceneLoading::SceneTransition>();
      transition_->m_TransitOutDuration = transition_->m_TransitInDuration = 0.3f;
      (void)transition_->TransitOut();
    }
    GameObject::Create("GameController")->AddComponent<Halvik::Ostra::GameController>();
    GameObject* obj = GameObject::Create("LevelController");
    // The object stays inactive while its builder, level data and player are assigned, so the
    // controller does not come to life with those fields still empty.
    obj->SetActive(false);
    lc_ = obj->AddComponent<LevelController>();
    lc_->m_LevelBuilder = MakeBuilder();
    lc_->m_CurrentLevelData = Level(rows);
    player_ = PlayerLook::Build();
    lc_->m_PlayerController = player_;
    obj->SetActive(true);
    StartTrace();
    Frames(1);
    // The first move waits out the cooldown from game time 0.
    Frames(6);
    // Seven frames have run by now, about 0.117 s, which is past the cooldown of 0.1 s. Clearing
    // the text does not end the capture, which goes on writing into this same string.
    trace_.clear();
  }
  PlayerController& P() { return *player_; }
  bool Attack() const { return player_->Rig()->Anim()->GetBool(AnimHashes::Attack); }
  // The block_* lines as "ev c,r[ i stop]" in trace order.
  std::vector<std::string> BlockCalls() const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < trace_.size()) {
      size_t end = trace_.find('\n', start);
      // A last line without a line break runs to the end of the text.
      if (end == std::string::npos) end = trace_.size();
      auto j = nlohmann::json::parse(trace_.substr(start, end - start));
      const std::string ev = j.value("ev", "");
      // True only when the name begins with "block_"; the search is held to position 0.
      if (ev.rfind("block_", 0) == 0) {
        // For example, a block_will_pass line with c 0, r 1, i 3 and stop true becomes "will_pass
        // 0,1 i3 stop".
        std::string s = ev.substr(6) + " " + std::to_string(j["c"].get<int>()) + "," + std::to_string(j["r"].get<int>());
        if (ev == "block_will_pass") s += " i" + std::to_string(j["i"].get<int>()) + (j["stop"].get<bool>() ? " stop" : "");
        out.push_back(s);
      }
      start = end + 1;
    }
    return out;
  }
  void ClearTrace() { trace_.clear(); }
  // A fresh engine for the next case of a table.
  void Restart() {
    // The fixture's own pair is run by hand, and the test framework's final TearDown then matches
    // the last SetUp. builder_ is cleared because MakeBuilder must create a new one in the new
    // engine. lc_ and player_ still point at the old objects until Play sets them again.
    TearDown();
    SetUp();
    trace_.clear();
    builder_ = nullptr;
  }
  LevelController* lc_ = nullptr;
  PlayerController* player_ = nullptr;
  Mirel::SceneLoading::SceneTransition* transition_ = nullptr;
};

// The expected calls are in the form BlockCalls gives, and own is the column and row on which the
// player must still stand.
struct StuckCase {
  const char* what;
  std::vector<std::string> rows;
  Direction dir;
  std::vector<std::string> calls;
  float timeScale;
  glm::ivec2 own;
};

// A swipe that cannot move: the own block hears it will be passed (and
// stopped on), the blocker hears the collision at once, and the lunge ends
// 0.1 s of real time later, slow motion or not.
TEST_F(PlayerControllerTest, ASwipeThatCannotMoveNotifiesAtOnceAndEndsTheLungeOnRealTime) {
  // At the board's edge there is no block to collide with, so the own block's line is the only
  // one. Against a wall, the wall's collision follows it.
  const StuckCase cases[] = {
      {"board edge", {"S^ o", "o  E"}, Direction::Up, {"will_pass 0,0 i0 stop"}, 1.0f, {0, 0}},
      {"adjacent wall", {"#  E", "S^ o"}, Direction::Up, {"will_pass 0,1 i0 stop", "collided 0,0"}, 1.0f, {0, 1}},
      {"adjacent wall, slow motion", {"S^ #", "o  E"}, Direction::Right, {"will_pass 0,0 i0 stop", "collided 1,0"}, 0.1f, {0, 0}},
  };
  for (const StuckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case runs on the engine that SetUp has just made.
    if (&c != &cases[0]) Restart();
    Play(c.rows);
    // Set after Play, so that the cooldown there still passes at normal speed.
    Time::SetTimeScale(c.timeScale);
    ClearTrace();
    P().Move(c.dir);
    // No frame has run since Move, so these calls were made inside it.
    EXPECT_EQ(BlockCalls(), c.calls);
    EXPECT_FALSE(P().IsMoving());
    EXPECT_EQ(P().CurrentBlock(), lc_->GetBlockAt(c.own.x, c.own.y));
    ASSERT_EQ(TraceOf("haptic").size(), 1u);
    EXPECT_EQ(TraceOf("haptic")[0]["kind"], "LightImpact");
    EXPECT_TRUE(Attack());
    Frames(5);  // 0.083 s
    EXPECT_TRUE(Attack());
    // Five and seven frames lie on either side of 0.1 s. In the slow-motion case seven frames are
    // only about 0.012 s of game time, so a lunge timed by the game clock would still be on.
    Frames(2);  // 0.117 s
    EXPECT_FALSE(Attack());
  }
}

TEST_F(PlayerControllerTest, AThreeCellSlideIntoAClosedBlockNotifiesInThePathsOrder) {
  Play({"#  E", "o  o", "o  o", "o  o", "S^ o"});
  Halvik::Ostra::Blocks::Block* start = P().CurrentBlock();
  int reached = 0;
  auto sub = P().OnNewBlockReached.Subscribe([&] { ++reached; });
  ClearTrace();
  P().Move(Direction::Up);
  EXPECT_TRUE(P().IsMoving());
  EXPECT_EQ(P().CurrentBlock(), lc_->GetBlockAt(0, 1)) << "the destination is current from the start";
  EXPECT_EQ(P().LastBlock(), start);
  EXPECT_TRUE(Attack());
  Frames(30);
  // The blocks are told in two rounds: all four hear at the start that they will be passed, and
  // then each hears it again as the player goes over it. Index 0 is the block being left and only
  // the destination carries the stop. The arrival comes before the collision with the wall behind
  // it.
  const std::vector<std::string> expected = {
      "will_pass 0,4 i0", "will_pass 0,3 i1", "will_pass 0,2 i2", "will_pass 0,1 i3 stop",
      "passing 0,4",      "passing 0,3",      "passing 0,2",      "passing 0,1",
      "reached 0,1",      "collided 0,0"};
  EXPECT_EQ(BlockCalls(), expected);
  EXPECT_EQ(reached, 1);
  EXPECT_FALSE(P().IsMoving());
  EXPECT_FALSE(Attack());
  EXPECT_NEAR(glm::distance(P().GetTransform().Position(), lc_->GetBlockAt(0, 1)->GetTransform().Position()), 0.0f, 1e-5f);
  const auto haptics = TraceOf("haptic");
  ASSERT_EQ(haptics.size(), 2u);
  // Selection belongs to the start of a slide that moves, LightImpact to the hit at its end. A
  // blocked swipe gives LightImpact alone.
  EXPECT_EQ(haptics[0]["kind"], "Selection");
  EXPECT_EQ(haptics[1]["kind"], "LightImpact");
}

TEST_F(PlayerControllerTest, OneLongFrameAnnouncesEveryPassedBlockInOrderBeforeArrival) {
  Play({"E", "o", "o", "S^"});
  ClearTrace();
  P().Move(Direction::Up);
  // One frame of a full second covers the entire slide, so all passing thresholds are crossed at
  // once. None may be skipped or come after the arrival.
  Frames(1, 1.0);
  const std::vector<std::string> expected = {"will_pass 0,3 i0", "will_pass 0,2 i1", "will_pass 0,1 i2",
                                             "will_pass 0,0 i3 stop", "passing 0,3", "passing 0,2",
                                             "passing 0,1", "passing 0,0", "reached 0,0"};
  EXPECT_EQ(BlockCalls(), expected);
  EXPECT_EQ(lc_->CurrentState(), LevelState::Completed);
}

// Block i of n is announced around fraction (i + 0.5) / n; ties go to the even
// neighbour, so a threshold at an odd half is passed only beyond it.
TEST_F(PlayerControllerTest, PassedBlocksAreAnnouncedAtTheirFractionsOfTheSlide) {
  // The values fit rounding fraction * n to the nearest whole number, ties to even. With n = 2,
  // 0.25 gives 0.5, which rounds to 0, so the first block is announced only beyond that point.
  // 0.75 gives 1.5, which rounds to 2, so the second is announced at it.
  struct Threshold {
    float at;
    bool inclusive;
  };
  const std::vector<std::pair<std::vector<std::string>, std::vector<Threshold>>> cases = {
      {{"#  E", "o  o", "S^ o"}, {{0.25f, false}, {0.75f, true}}},
      {{"#  E", "o  o", "o  o", "o  o", "S^ o"}, {{0.125f, false}, {0.375f, true}, {0.625f, false}, {0.875f, true}}},
  };
  for (const auto& [rows, thresholds] : cases) {
    SCOPED_TRACE(rows.size());
    if (&rows != &cases[0].first) Restart();
    Play(rows);
    P().m_MoveSpeed = 0.35f;  // a slow slide: many frames per cell
    const glm::vec3 from = P().GetTransform().Position();
    ClearTrace();
    P().Move(Direction::Up);
    const glm::vec3 to = P().CurrentBlock()->GetTransform().Position();
    int checked = 0;
    while (P().IsMoving()) {
      Frames(1);
      // The fraction comes from where the player is, not from the time passed, so it holds
      // whatever the course of the speed.
      const float f = glm::distance(P().GetTransform().Position(), from) / glm::distance(to, from);
      size_t due = 0;
      bool nearTie = false;
      for (const Threshold& t : thresholds) {
        due += t.inclusive ? f >= t.at : f > t.at;
        nearTie |= std::abs(f - t.at) < 1e-4f;
      }
      // So close to a threshold, rounding in the measured distance could tip the comparison either
      // way, so the frame is left out.
      if (nearTie) continue;
      EXPECT_EQ(TraceOf("block_passing").size(), due) << "at fraction " << f;
      ++checked;
    }
    // Guards against a slide too short, or too many frames left out, for the loop to have proved
    // anything.
    EXPECT_GT(checked, 20);
    EXPECT_EQ(TraceOf("block_passing").size(), thresholds.size());
  }
}

TEST_F(PlayerControllerTest, SwipesAreDroppedWhileMovingDuringTheCooldownAndBeforeTheLevelStarts) {
  Play({"S^ #", "o  E"});
  P().Move(Direction::Right);  // blocked: the move ends now
  ClearTrace();
  // Half of the 0.1 s cooldown; the three frames further down complete it.
  Frames(3);  // 0.05 s of game time
  P().Move(Direction::Right);
  ASSERT_EQ(TraceOf("move_refused").size(), 1u);
  EXPECT_EQ(TraceOf("move_refused")[0]["reason"], "cooldown");
  Frames(3);  // 0.1 s after the end
  P().Move(Direction::Down);
  // The blocked swipe was cleared from the trace, so the single "move" line is the one just
  // accepted.
  EXPECT_EQ(TraceOf("move").size(), 1u) << trace_;
  P().Move(Direction::Down);
  ASSERT_EQ(TraceOf("move_refused").size(), 2u);
  EXPECT_EQ(TraceOf("move_refused")[1]["reason"], "moving");
}

TEST_F(PlayerControllerTest, ASwipeWhileTheOpeningWipeRunsIsDropped) {
  Play({"S^ E", "o  o"}, /*wipeOpening=*/true);
  ASSERT_EQ(lc_->CurrentState(), LevelState::LevelGenerated);
  P().Move(Direction::Down);
  EXPECT_FALSE(P().IsMoving());
  ASSERT_EQ(TraceOf("move_refused").size(), 1u);
  EXPECT_EQ(TraceOf("move_refused")[0]["reason"], "state");
  (void)transition_->TransitIn();
  // One second, well beyond the 0.3 s that the wipe takes to open.
  Frames(60);
  ASSERT_EQ(lc_->CurrentState(), LevelState::Started);
  P().Move(Direction::Down);
  EXPECT_TRUE(P().IsMoving());
}

TEST_F(PlayerControllerTest, AKillMidSlideStopsItForGoodAndASecondKillChangesNothing) {
  Play({"#  E", "o  o", "o  o", "o  o", "o  o", "S^ o"});
  int died = 0;
  auto sub = P().OnPlayerDied.Subscribe([&] { ++died; });
  int reached = 0;
  auto sub2 = P().OnNewBlockReached.Subscribe([&] { ++reached; });
  P().m_MoveSpeed = 2.0f;
  P().Move(Direction::Up);
  Frames(30);  // half-way: 1.75 of 3.5 units
  const size_t passedBefore = TraceOf("block_passing").size();
  ASSERT_GT(passedBefore, 0u);
  // Five blocks lie on the way, the start included. Between one and four announcements mean that
  // the kill comes truly in the middle, with blocks still to be reached.
  ASSERT_LT(passedBefore, 5u);
  const glm::vec3 hit = P().GetTransform().Position() + glm::vec3(0, 0.1f, 0.5f);
  P().PlayerGotKilled(hit, {0, 0, -1}, 100);
  const glm::vec3 stoppedAt = P().GetTransform().Position();
  P().PlayerGotKilled(hit, {0, 0, -1}, 100);
  // Four seconds, long enough for a slide that had not been stopped to arrive and show up in the
  // checks below.
  Frames(240);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(TraceOf("player_killed").size(), 1u);
  EXPECT_EQ(reached, 0);
  EXPECT_TRUE(TraceOf("block_reached").empty());
  EXPECT_TRUE(TraceOf("block_collided").empty());
  EXPECT_EQ(TraceOf("block_passing").size(), passedBefore) << "blocks further ahead never hear of it";
  // Death leaves the move unfinished on purpose of the state checks: the player counts as moving
  // from then on, and that is why the later swipe is refused as "moving".
  EXPECT_TRUE(P().IsMoving());
  EXPECT_TRUE(P().IsDead());
  EXPECT_TRUE(Attack());
  EXPECT_EQ(P().GetTransform().Position(), stoppedAt);
  EXPECT_EQ(lc_->CurrentState(), LevelState::Failed);
  ClearTrace();
  P().Move(Direction::Down);
  ASSERT_EQ(TraceOf("move_refused").size(), 1u);
  EXPECT_EQ(TraceOf("move_refused")[0]["reason"], "moving");
  // The body went limp: its limbs are dynamic and the animator stopped.
  auto* ragdoll = P().Rig()->Ragdoll();
  for (auto& b : ragdoll->m_rigidbodies) EXPECT_FALSE(b->IsKinematic());
  EXPECT_FALSE(P().Rig()->Anim()->Enabled());
}

TEST_F(PlayerControllerTest, TheDeathBurstPlaysAfterOneSecondOfRealTimeBelowTheHips) {
  Play({"o  E", "S^ o", "o  o"});
  P().PlayerGotKilled(P().GetTransform().Position() + glm::vec3(0.5f, 0.1f, 0), {-1, 0.3f, 0}, 100);
  // Read before the burst is placed, since placing it takes x and z from the hips but has to keep
  // this height.
  const float groundY = P().m_deathParticleSystem->GetTransform().Position().y;
  Frames(1);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f) << "slow motion";
  Frames(57);  // 0.983 s
  EXPECT_FALSE(P().m_deathParticleSystem->IsEmitting());
  // This makes sixty frames since the kill, 1 s of real time. Under slow motion the game clock has
  // gone only about a tenth as far.
  Frames(2);
  ASSERT_TRUE(P().m_deathParticleSystem->IsEmitting());
  const glm::vec3 fx = P().m_deathParticleSystem->GetTransform().Position();
  const glm::vec3 hips = P().m_Hips->GetTransform().Position();
  EXPECT_NEAR(fx.x, hips.x, 0.05f);  // the hips keep falling a little after the burst was placed
  EXPECT_NEAR(fx.z, hips.z, 0.05f);
  EXPECT_FLOAT_EQ(fx.y, groundY);
  // Compared in the ground plane only. Without this check, a burst left at the player's own
  // position could pass as being near the hips.
  EXPECT_GT(glm::distance(glm::vec2(fx.x, fx.z), glm::vec2(P().GetTransform().Position().x, P().GetTransform().Position().z)), 0.01f)
      << "the blow threw the hips away from where the player stood";
}

TEST_F(PlayerControllerTest, ADanceTurnsTheRigToTheCameraAndStartsTheDrawnDance) {
  Play({"E", "S^"});
  P().Move(Direction::Up);
  Frames(20);
  ASSERT_EQ(lc_->CurrentState(), LevelState::Completed);
  const int dance = P().Rig()->Anim()->GetInteger(AnimHashes::Dance);
  EXPECT_GE(dance, 0);
  EXPECT_LE(dance, 5);
  auto* pose = P().Rig()->m_Poses;
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(pose->CurrentDance(), dance);
  const glm::quat facing = EulerToQuat({0, 180, 0});
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(P().Rig()->GetTransform().Rotation(), facing)), 1.0f, 1e-4f);
}

TEST_F(PlayerControllerTest, TheDrawnDanceCoversAllSixVariants) {
  std::set<int> seen;
  // The search ends as soon as six different dances have been seen, and gives up after 40 seeds.
  for (uint64_t seed = 0; seed < 40 && seen.size() < 6; ++seed) {
    if (seed > 0) Restart();
    // Seeded after Restart, so that the engine's set-up cannot undo it, and before Play, so that
    // whatever is drawn there depends on the seed as well.
    Random::InitState(seed);
    Play({"E", "S^"});
    P().RotateAndDance();
    seen.insert(P().Rig()->Anim()->GetInteger(AnimHashes::Dance));
    // No frame has run since the call, so the animator has not yet used up the trigger.
    EXPECT_TRUE(P().Rig()->Anim()->IsTriggerSet(AnimHashes::DoDance));
  }
  // Comparing whole sets also fails on a number outside 0 to 5.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
