// Gems in the real level scene: the rising pickup pitch, banking on a win
// only, the account label's count-up and its container, the gem burst.
#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "game/gems/Gem.h"
#include "game/gems/GemCollectionParticle.h"
#include "game/gems/GemLabel.h"
#include "game/gems/GemManager.h"
#include "tests/support/LevelSceneFixture.h"

namespace {

using namespace Engine;
using Halvik::Ostra::Direction;
using Halvik::Ostra::LevelState;
using Halvik::Ostra::Currency::GemManager;
using Halvik::Ostra::UI::GemLabel;

// One swipe up from the bottom crosses all four gems and ends on E, so a single move both collects
// everything and wins.
const std::vector<std::string> kFourGems = {
    "#  #  #",  //
    "#  E  #",  //
    "#  o* #",  //
    "#  o* #",  //
    "#  o* #",  //
    "#  o* #",  //
    "#  S^ #",  //
    "#  #  #",
};
// Up stops on the third gem short of the end; right then wins.
const std::vector<std::string> kThreeGems = {
    "#  #  #  #",  //
    "#  o* E  #",  //
    "#  o* #  #",  //
    "#  o* #  #",  //
    "#  S^ #  #",  //
    "#  #  #  #",
};

// Drives the level by moves and frames, then judges it by the singletons, the label's text and the
// captured trace. The accessors look the singletons up on each call, so they still hold after a
// restart has replaced the scene.
class GemsTest : public TestSupport::LevelSceneTest {
 protected:
  static GemManager& Gems() { return *GemManager::Instance(); }
  static GemLabel& Label() { return *GemLabel::Instance(); }
  static std::string LabelText() { return Label().m_TotalGemInAccountText->GetText(); }
  // Runs a fixed 30 frames and does not check that the player has stopped; tests that depend on
  // the outcome wait for a level state afterwards.
  void Slide(Direction d) {
    Move(d);
    Frames(30);
  }
  std::vector<double> Pitches(const char* sound) const {
    std::vector<double> out;
    // Keeps the order of the trace. A sound traced with a null pitch is entered as -1, so it still
    // counts as played but cannot match an expected pitch.
    for (const auto& l : TraceOf("sound"))
      if (l["name"] == sound) out.push_back(l["pitch"].is_null() ? -1.0 : l["pitch"].get<double>());
    return out;
  }
  // Index of the first trace line that holds every needle, or npos.
  size_t LineOf(std::initializer_list<const char*> needles) const {
    // The trace is appended to as the game runs, so comparing two of these indexes compares which
    // event came first.
    std::istringstream in(trace_);
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
      bool all = true;
      for (const char* n : needles) all = all && line.find(n) != std::string::npos;
      if (all) return i;
    }
    return std::string::npos;
  }
};

TEST_F(GemsTest, FourGemsRiseInPitchAndAreBankedAndStoredBeforeNext) {
  // The account has to be stored before the scene starts, since the label takes its first text
  // from it.
  Prefs::SetInt(GemManager::GEM_IN_ACCOUNT_KEY, 5);
  Start(kFourGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  EXPECT_EQ(Gems().TotalGemInLevel(), 4);
  EXPECT_EQ(LabelText(), "5") << "the stored account, without animation";
  Slide(Direction::Up);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  const std::vector<double> pitches = Pitches("GemCollect");
  ASSERT_EQ(pitches.size(), 4u);
  // The pitch rises by a quarter for each gem: 1.0, 1.25, 1.5, 1.75.
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(pitches[k], 1.0 + 0.25 * static_cast<double>(k), 1e-6) << k;
  EXPECT_EQ(TraceOf("gem_collected").size(), 4u);

  const auto banked = TraceOf("gems_banked");
  ASSERT_EQ(banked.size(), 1u);
  EXPECT_EQ(banked[0]["collected"], 4);
  // The 5 stored before the level plus the 4 collected in it.
  EXPECT_EQ(banked[0]["account"], 9);
  EXPECT_EQ(Prefs::GetInt(GemManager::GEM_IN_ACCOUNT_KEY), 9) << "stored at the win";
  // Gives the label half a second in which it could start counting by itself; it must hold the old
  // number until the button is pressed.
  Frames(30);
  EXPECT_TRUE(Label().IsVisible());
  EXPECT_EQ(LabelText(), "5") << "the winning screen still shows the old account";

  ASSERT_TRUE(FramesUntil([] { return Press("NextButton"); }, 200));
  // The quotes are part of the needle, so it matches the complete JSON string and not a longer
  // name that contains it.
  const size_t press = LineOf({"\"ButtonClick\""});
  EXPECT_LT(LineOf({"prefs_set", "GemInAccount", "9"}), press) << "stored before the next button";
  ASSERT_TRUE(FramesUntil([] { return LabelText() == "9"; }, 90)) << LabelText();
  EXPECT_NE(LineOf({"\"GemsBanked\""}), std::string::npos) << "the arrival sound";
  EXPECT_GT(LineOf({"\"MediumImpact\""}), press);
}

TEST_F(GemsTest, AGemPassedTwiceCountsOnce) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  std::vector<Halvik::Ostra::Currency::Gem*> gems;
  for (size_t i = 0; i < SceneManager::ActiveScene()->RootCount(); ++i)
    SceneManager::ActiveScene()->Root(i)->GetComponentsInChildren(gems);
  // Stops the test here if the board did not yield its three gems, since gems[0] is used next.
  ASSERT_EQ(gems.size(), 3u);
  // Calls the pickup directly, without moving the player, so that the repeat is certain. The
  // counter, the trace and the sound must each ignore the second call.
  gems[0]->GotCollected();
  gems[0]->GotCollected();
  EXPECT_EQ(Gems().TotalGemCollected(), 1);
  EXPECT_EQ(TraceOf("gem_collected").size(), 1u);
  EXPECT_EQ(Pitches("GemCollect").size(), 1u);
}

TEST_F(GemsTest, AFailedAttemptBanksNothingAndTheRetryCountsAfresh) {
  Prefs::SetInt(GemManager::GEM_IN_ACCOUNT_KEY, 2);
  // Drops any line written by storing the 2 above; otherwise the search for a GemInAccount store
  // further down could find the test's own setup.
  trace_.clear();
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  Slide(Direction::Up);
  ASSERT_EQ(Gems().TotalGemCollected(), 3);
  // Dies with three gems counted but the level not won, the one moment at which counting and
  // banking differ.
  Kill();
  ASSERT_TRUE(UntilState(LevelState::Failed));
  EXPECT_EQ(Gems().TotalGemInAccount(), 2);
  ASSERT_TRUE(FramesUntil([] { return Press("FailedRestartButton"); }, 300));
  // Looks at the last level_state only, because the first attempt's Started is still in the trace.
  ASSERT_TRUE(FramesUntil([&] { return TraceOf("level_state").back()["state"] == "Started"; }));
  EXPECT_EQ(Gems().TotalGemCollected(), 0);
  EXPECT_EQ(Gems().TotalGemInLevel(), 3) << "the new board's gems only";
  EXPECT_TRUE(TraceOf("gems_banked").empty());
  EXPECT_EQ(Prefs::GetInt(GemManager::GEM_IN_ACCOUNT_KEY), 2);
  EXPECT_EQ(LineOf({"prefs_set", "GemInAccount"}), std::string::npos);

  // The retry's own pickups are banked when it is won.
  Slide(Direction::Up);
  // Up collects the three gems and stops beside E, and right enters it. The account becomes 2 + 3
  // = 5, so the failed attempt's three gems are not added.
  Slide(Direction::Right);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  EXPECT_EQ(Gems().TotalGemInAccount(), 5);
}

TEST_F(GemsTest, AFreshInstallShowsZeroUntilNextCountsUp) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  EXPECT_EQ(LabelText(), "0");
  Slide(Direction::Up);
  Slide(Direction::Right);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  Frames(60);
  EXPECT_EQ(LabelText(), "0");
  ASSERT_TRUE(FramesUntil([] { return Press("NextButton"); }, 200));
  // Counting passes through the numbers between.
  std::vector<std::string> seen;
  FramesUntil([&] {
    // Records a text only when it differs from the one before, so the list holds the steps of the
    // count and not one entry per frame. The wait's result is not checked here: if it ran out, the
    // last entry would not be "3" and the check below would fail.
    if (seen.empty() || seen.back() != LabelText()) seen.push_back(LabelText());
    return LabelText() == "3";
  });
  EXPECT_EQ(seen.front(), "0");
  EXPECT_EQ(seen.back(), "3");
  EXPECT_GE(seen.size(), 3u) << "a count, not a jump";
}

TEST_F(GemsTest, TheCountUpWaitsItsDelayInWholeMillisecondsOfRealTime) {
  struct Case {
    float delay;
    double wait;
  } cases[] = {{0.5f, 0.5}, {0.0f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    // The sound counts below need a trace with nothing left from the previous case.
    Fresh();
    Start(kThreeGems);
    ASSERT_TRUE(UntilState(LevelState::Started));
    Label().m_DelayBeforeUpdateText = c.delay;
    Time::SetTimeScale(0.0f);  // the wait is on real time
    // Read right before the call, so that the measured wait starts with the request.
    const double asked = Time::RealtimeSinceStartup();
    Label().UpdateText(true);
    // No frame runs between the call and these checks, so a zero delay that still waited for the
    // next frame would fail.
    if (c.wait == 0.0) {
      EXPECT_EQ(Pitches("GemsBanked").size(), 1u) << "no wait at all: the sound is played within the call";
      EXPECT_NE(LineOf({"\"MediumImpact\""}), std::string::npos);
      continue;
    }
    EXPECT_TRUE(Pitches("GemsBanked").empty());
    ASSERT_TRUE(FramesUntil([&] { return !Pitches("GemsBanked").empty(); }, 120));
    // The end of the wait is noticed only on a frame, hence the tolerance of one frame at 60 per
    // second, about 0.017 s.
    EXPECT_NEAR(RtOf("sound", "name", "GemsBanked") - asked, c.wait, 1.0 / 60 + 1e-6);
  }
}

TEST_F(GemsTest, TheLabelCountsFromTheAccountWhenItsTextIsNoNumber) {
  struct Case {
    const char* text;
    // Spaces around the number and a sign are accepted, but anything else left over rejects the
    // whole text. 99999999999 is rejected because it does not fit a 32-bit int, whose maximum is
    // 2147483647.
    std::optional<int> value;
  } cases[] = {{"12", 12}, {" 7 ", 7}, {"+3", 3}, {"-4", -4}, {"", std::nullopt}, {"abc", std::nullopt},
               {"12x", std::nullopt}, {"1 2", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(GemLabel::ParseCount(c.text), c.value) << '"' << c.text << '"';

  Prefs::SetInt(GemManager::GEM_IN_ACCOUNT_KEY, 4);
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  // Replaces the label's text with one that cannot be parsed. No gem has been collected, so a
  // count that falls back to the account both starts and ends at 4.
  Label().m_TotalGemInAccountText->SetText("<b>gems</b>");
  Label().m_DelayBeforeUpdateText = 0.0f;
  Label().UpdateText(true);
  ASSERT_TRUE(FramesUntil([] { return LabelText() == "4"; }, 60));
  EXPECT_NE(LineOf({"\"log\"", "is not a number"}), std::string::npos);
}

TEST_F(GemsTest, AContainerResizeStopsTheRunningOneWhereItIs) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  // Lets the resize from the label's first text finish; at 0.1 s it takes about 6 frames.
  Frames(10);
  RectTransform& box = *Label().m_LabelContainer;
  Text& text = *Label().m_TotalGemInAccountText;
  const float narrow = box.SizeDelta().x;
  EXPECT_NEAR(narrow, text.PreferredWidth(), 0.01f) << "follows the text";
  EXPECT_FLOAT_EQ(box.SizeDelta().y, 0.0f) << "the height is kept";
  text.SetText("1234567");
  const float wide = text.PreferredWidth();
  Label().UpdateContainerSize();
  // 4 of the roughly 6 frames, so the box is caught between the two widths.
  Frames(4);
  const float midway = box.SizeDelta().x;
  ASSERT_GT(midway, narrow);
  ASSERT_LT(midway, wide);
  text.SetText("12");
  const float target = text.PreferredWidth();
  Label().UpdateContainerSize();
  // Checked before another frame runs: had the second call completed the first tween, the box
  // would have jumped to the wide size.
  EXPECT_FLOAT_EQ(box.SizeDelta().x, midway) << "stopped where it was, not completed";
  Frames(1);  // the new tween heads for the new width from there
  EXPECT_LT(box.SizeDelta().x, midway);
  EXPECT_GT(box.SizeDelta().x, target);
  // With the frame above this makes 9 frames, 0.15 s, which is past the end of the 0.1 s tween.
  Frames(8);
  EXPECT_NEAR(box.SizeDelta().x, target, 0.01f) << "and ends on the new width after 0.1 s";
}

TEST_F(GemsTest, TheBurstSpreadsThenIsPulledIntoTheLabel) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  Slide(Direction::Up);
  Slide(Direction::Right);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  auto* burst = Find<Halvik::Ostra::GemCollectionParticle>("GemBurst");
  ASSERT_NE(burst, nullptr);
  ParticleSystem& ps = *burst->m_ParticleSystem;
  ParticleForceField& field = *burst->m_ForceField;
  ASSERT_TRUE(FramesUntil([] { return Press("NextButton"); }, 200));
  EXPECT_FLOAT_EQ(field.Gravity(), 0.0f);
  Frames(2);
  ASSERT_GT(ps.ParticleCount(), 0u);
  // The force field's position is the point the particles are pulled to, so distances are measured
  // from there.
  const glm::vec3 target = field.GetTransform().Position();
  auto meanDistance = [&] {
    float sum = 0;
    for (const auto& p : ps.Particles()) sum += glm::length(ps.WorldPosition(p) - target);
    // The max avoids dividing by zero once the particles are gone; the mean is then 0.
    return sum / static_cast<float>(std::max<size_t>(1, ps.ParticleCount()));
  };
  const float start = meanDistance();
  // Two frames have already run, so this stops about two frames before the emit duration ends. The
  // next 6 frames carry the burst about four frames past it, which places the switch of gravity in
  // between.
  Frames(static_cast<int>(burst->m_ParticleEmitDuration * 60) - 4);
  EXPECT_FLOAT_EQ(field.Gravity(), 0.0f) << "still spreading";
  Frames(6);
  EXPECT_FLOAT_EQ(field.Gravity(), burst->m_ParticleCollectionForce);
  // An empty system also passes, as the particles may have been absorbed before the mean distance
  // has halved.
  EXPECT_TRUE(FramesUntil([&] { return ps.ParticleCount() == 0 || meanDistance() < start * 0.5f; }, 60))
      << "pulled in";
  const float lifetime = ps.Settings().lifetime.min;
  // The limit is one second short of the shortest lifetime: a lifetime of 3 s would allow 180 - 60
  // = 120 frames.
  EXPECT_TRUE(FramesUntil([&] { return ps.ParticleCount() == 0; }, static_cast<int>(lifetime * 60) - 60))
      << "every gem reaches the label before its life ends";
}

}  // namespace
