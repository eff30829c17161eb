// Sound without a device (headless) and the clips the synthesizer makes.
#include <cmath>

#include "engine/audio/Audio.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Runs the audio module with no device, so its counters, its loop name and the raw samples from
// Synthesize stand in for anything heard. Playback tests register a group first and then play it
// by name, since a name without a group counts as unknown. Synthesis tests call Synthesize
// directly and measure the 16-bit samples it returns: length, peak, loudness, fades, repeatability
// and the wrap of a loop.
class AudioTest : public TestSupport::EngineTest {};

TEST_F(AudioTest, HeadlessPlaysAreCountedAndNothingOpens) {
  EXPECT_FALSE(Audio::Init(false));
  EXPECT_FALSE(Audio::DeviceOpen());
  Audio::AddGroup({"Pop", 0.5f, 1.0f, {{SynthKind::Pop}}});
  Audio::Play("Pop", 1.0f, 1.5f);
  Audio::Play("Pop");
  Audio::Play("Missing");
  const Audio::Stats s = Audio::GetStats();
  // Both plays of Pop count although nothing sounds; the one of Missing goes to unknown and not to
  // played.
  EXPECT_EQ(s.played, 2u);
  EXPECT_EQ(s.unknown, 1u);
  EXPECT_EQ(s.started, 0u) << "no device, no clip";
  EXPECT_EQ(Audio::PlayingVoices(), 0);
}

TEST_F(AudioTest, EveryShippedVariationIsAudibleAndClean) {
  Audio::LoadGroups(std::string(OSTRA_SOURCE_DIR) + "/assets/sounds.json");
  // The game's sound names (editor content) must all name a group.
  for (const char* name : {"PlayerMove", "LevelCompleted", "HammerSwing", "HammerHit", "SpikeKill", "SawKill",
                           "KeyCollect", "DoorOpen", "EnemyAttack", "EnemyKilled", "ClubHit", "GemCollect",
                           "GemsBanked", "ButtonClick", "LevelFailed", "Music"})
    EXPECT_TRUE(Audio::HasGroup(name)) << name;

  // Walks what was loaded, not the list above, so a group added to the file is measured too; each
  // name comes from the table, hence the unchecked dereference.
  for (const std::string& name : Audio::GroupNames()) {
    const SoundGroup& g = *Audio::FindGroup(name);
    for (size_t v = 0; v < g.variations.size(); ++v) {
      SCOPED_TRACE(name + " variation " + std::to_string(v));
      const SynthParams& p = g.variations[v];
      const std::vector<int16_t> pcm = Synthesize(p, Audio::kSampleRate);
      // A duration of 0 stands for the default of the kind, so the expected length has to be
      // resolved the same way.
      const float seconds = p.duration > 0 ? p.duration : SynthDefaultDuration(p.kind);
      EXPECT_NEAR(static_cast<double>(pcm.size()) / Audio::kSampleRate, seconds, 1e-3);
      int peak = 0;
      double sum = 0;
      for (int16_t s : pcm) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
      }
      // The target is about 29163, so peaks from roughly 28763 to 29562 pass.
      EXPECT_NEAR(peak, 0.89 * 32767, 400) << "normalised to one ceiling";
      EXPECT_GT(std::sqrt(sum / static_cast<double>(pcm.size())), 0.03 * 32767) << "more than a blip";
      // Faded at both ends, so starting or cutting a clip never clicks (a
      // loop is not cut: it wraps onto its own start, see below).
      if (p.kind == SynthKind::Loop) continue;
      EXPECT_LT(std::abs(static_cast<int>(pcm.front())), 200);
      EXPECT_LT(std::abs(static_cast<int>(pcm.back())), 200);
    }
  }
}

TEST_F(AudioTest, SynthesisIsRepeatableAndSeedsDiffer) {
  const SynthParams a{SynthKind::Swoosh, 0.2f, 1000.0f, 7};
  // Only the seed differs from a, so unequal samples can come from nothing else.
  SynthParams b = a;
  b.seed = 8;
  EXPECT_EQ(Synthesize(a, 22050), Synthesize(a, 22050));
  EXPECT_NE(Synthesize(a, 22050), Synthesize(b, 22050));
}

TEST_F(AudioTest, ALoopRepeatsWithoutASeam) {
  for (uint32_t seed : {1u, 7u, 12u}) {
    SCOPED_TRACE(seed);
    const std::vector<int16_t> pcm = Synthesize({SynthKind::Loop, 4.0f, 220.0f, seed}, 22050);
    int steepest = 0;
    for (size_t i = 1; i < pcm.size(); ++i) steepest = std::max(steepest, std::abs(pcm[i] - pcm[i - 1]));
    // From the last sample back to the first is one more ordinary step.
    EXPECT_LE(std::abs(pcm.front() - pcm.back()), steepest);
    // A silent clip would pass the check above as 0 <= 0; this rules it out.
    EXPECT_GT(steepest, 0);
  }
}

TEST_F(AudioTest, TheLoopIsKeptWithoutADeviceUntilStopped) {
  Audio::AddGroup({"Tune", 0.3f, 1.0f, {{SynthKind::Loop, 2.0f}}});
  EXPECT_EQ(Audio::LoopName(), "");
  Audio::PlayLoop("Tune");
  Audio::PlayLoop("Tune", 0.5f);  // the same tune goes on
  EXPECT_EQ(Audio::LoopName(), "Tune");
  EXPECT_FALSE(Audio::LoopSounding()) << "nothing to hear without a device";
  EXPECT_EQ(Audio::GetStats().played, 0u) << "music is no effect";
  Audio::StopLoop();
  EXPECT_EQ(Audio::LoopName(), "");
}

}  // namespace
