// Sound through a real OpenAL Soft device: the wave-file backend mixes in real
// time into a file, so the tests need no sound card and can listen to the result.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/audio/Audio.h"
#include "tests/engine/audio/WaveFile.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

constexpr const char* kGroups = R"({ "groups": {
  "Tone":     { "volume": 0.5, "variations": [ { "synth": "tone", "frequency": 440, "duration": 0.4 } ] },
  "ToneHigh": { "volume": 0.5, "pitch": 1.25, "variations": [ { "synth": "tone", "frequency": 440, "duration": 0.4 } ] },
  "Other":    { "volume": 0.5, "variations": [ { "synth": "tone", "frequency": 700, "duration": 0.4 } ] }
} })";

std::filesystem::path& WaveFilePath() {
  static std::filesystem::path p;
  return p;
}

// OpenAL Soft reads its configuration once per process, so every device this
// test binary opens writes to the same file; each recording reopens (and so
// truncates) it.
void ConfigureWaveBackend() {
  if (!WaveFilePath().empty()) return;
  const auto dir = std::filesystem::temp_directory_path() / ("ostra-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WaveFilePath() = dir / "out.wav";
  const auto conf = dir / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                      << "[wave]\nfile = " << WaveFilePath().string() << "\n";
  ::setenv("ALSOFT_CONF", conf.c_str(), 1);
}

struct Heard {
  size_t first = 0, last = 0;  // the span above the noise floor
  double seconds = 0, rms = 0, hz = 0;
};

// Finds the sound in a recording and measures the middle of it (clear of the fades).
Heard Listen(const TestSupport::WaveData& w) {
  Heard h;
  const float floor = 0.02f;
  size_t i = 0;
  while (i < w.samples.size() && std::fabs(w.samples[i]) < floor) ++i;
  if (i == w.samples.size()) return h;
  size_t j = w.samples.size() - 1;
  while (std::fabs(w.samples[j]) < floor) --j;
  h.first = i;
  h.last = j;
  h.seconds = static_cast<double>(j - i) / w.sampleRate;
  const size_t a = i + (j - i) / 5, b = j - (j - i) / 5;
  double sum = 0;
  int crossings = 0;
  for (size_t k = a; k < b; ++k) {
    sum += static_cast<double>(w.samples[k]) * w.samples[k];
    if ((w.samples[k] < 0) != (w.samples[k + 1] < 0)) ++crossings;
  }
  h.rms = std::sqrt(sum / static_cast<double>(b - a));
  h.hz = crossings / 2.0 / (static_cast<double>(b - a) / w.sampleRate);
  return h;
}

class AudioDeviceTest : public TestSupport::EngineTest {
 protected:
  static void SetUpTestSuite() { ConfigureWaveBackend(); }
  void SetUp() override {
    EngineTest::SetUp();
    Audio::LoadGroupsFromText(kGroups, "test-sounds.json");
  }

  // Opens the device, runs plays, lets the mixer run for `seconds` of real
  // time, closes the device and reads what it wrote.
  static TestSupport::WaveData Record(const std::function<void()>& plays, double seconds) {
    EXPECT_TRUE(Audio::Init(true)) << "the wave backend opens without a sound card";
    plays();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Audio::Shutdown();
    TestSupport::WaveData w;
    std::string error;
    EXPECT_TRUE(TestSupport::ReadWave(WaveFilePath().string(), w, error)) << error;
    EXPECT_EQ(w.sampleRate, 44100);
    return w;
  }
};

TEST_F(AudioDeviceTest, TheFileHoldsTheClipAtItsVolumeAndPitch) {
  const Heard reference = Listen(Record([] { Audio::Play("Tone"); }, 0.6));
  ASSERT_GT(reference.rms, 0.05) << "the clip is heard";
  EXPECT_NEAR(reference.hz, 440.0, 440.0 * 0.03);
  EXPECT_NEAR(reference.seconds, 0.4, 0.05);

  struct Case {
    const char* group;
    float volume;
    std::optional<float> pitch;
    double rate;   // expected frequency and speed, relative to the reference
    double level;  // expected loudness, relative to the reference
  } cases[] = {
      {"Tone", 1.0f, 1.5f, 1.5, 1.0},
      {"Tone", 0.5f, std::nullopt, 1.0, 0.5},
      {"ToneHigh", 1.0f, std::nullopt, 1.25, 1.0},  // no pitch given: the group's own
      {"ToneHigh", 1.0f, 1.5f, 1.5, 1.0},           // a given pitch replaces the group's
      {"Tone", 1.0f, -2.0f, 1.0, 1.0},              // an unusable pitch falls back to the group's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " volume " + std::to_string(c.volume) + " pitch " +
                 (c.pitch ? std::to_string(*c.pitch) : "none"));
    const Heard h = Listen(Record([&] { Audio::Play(c.group, c.volume, c.pitch); }, 0.8));
    EXPECT_NEAR(h.hz / reference.hz, c.rate, 0.03);
    EXPECT_NEAR(reference.seconds / h.seconds, c.rate, 0.1) << "a higher pitch also plays faster";
    EXPECT_NEAR(h.rms / reference.rms, c.level, 0.05);
  }
}

TEST_F(AudioDeviceTest, ShippedGroupsAllSound) {
  Audio::LoadGroups(std::string(OSTRA_SOURCE_DIR) + "/assets/sounds.json");
  const std::vector<std::string> names = Audio::GroupNames();
  ASSERT_GE(names.size(), 10u);
  Audio::SetVoiceLimit(static_cast<int>(names.size()));
  const Heard h = Listen(Record(
      [&] {
        for (const std::string& n : names) Audio::Play(n);
      },
      1.3));
  EXPECT_GT(h.rms, 0.02);
  EXPECT_EQ(Audio::GetStats().started, names.size());
  EXPECT_EQ(Audio::GetStats().stolen, 0u);
}

TEST_F(AudioDeviceTest, TheLoopSoundsOnPastItsClipUntilStoppedAndStartsWhenADeviceOpens) {
  Audio::AddGroup({"Tune", 0.6f, 1.0f, {{SynthKind::Loop, 0.4f, 330.0f, 3}}});
  Audio::PlayLoop("Tune");  // before the device: it starts with it
  const Heard looping = Listen(Record([] { EXPECT_TRUE(Audio::LoopSounding()); }, 1.3));
  EXPECT_GT(looping.seconds, 1.0) << "three times round a 0.4 s clip";
  Audio::StopLoop();
  const Heard stopped = Listen(Record([] {}, 0.5));
  EXPECT_EQ(stopped.seconds, 0.0);
}

TEST_F(AudioDeviceTest, BeyondTheVoiceLimitTheOldestClipGivesWay) {
  Audio::SetVoiceLimit(1);
  // The second play takes the only voice: only its 700 Hz is heard, once.
  const Heard h = Listen(Record(
      [] {
        Audio::Play("Tone");
        Audio::Play("Other");
      },
      0.6));
  EXPECT_NEAR(h.hz, 700.0, 700.0 * 0.03);
  EXPECT_NEAR(h.seconds, 0.4, 0.05);

  Audio::SetVoiceLimit(2);
  ASSERT_TRUE(Audio::Init(true));
  EXPECT_EQ(Audio::VoiceLimit(), 2);
  const auto before = Audio::GetStats();
  for (int i = 0; i < 3; ++i) Audio::Play("Tone");
  EXPECT_EQ(Audio::PlayingVoices(), 2);
  EXPECT_EQ(Audio::GetStats().started - before.started, 3u);
  EXPECT_EQ(Audio::GetStats().stolen - before.stolen, 1u);
  // Finished clips free their voices for new plays without taking any over.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  EXPECT_EQ(Audio::PlayingVoices(), 0);
  Audio::Play("Tone");
  Audio::Play("Other");
  EXPECT_EQ(Audio::PlayingVoices(), 2);
  EXPECT_EQ(Audio::GetStats().stolen - before.stolen, 1u);
  Audio::Shutdown();
}

TEST_F(AudioDeviceTest, UnknownNamesAreSilentAndLoggedOnce) {
  std::vector<std::string> warnings;
  const int obs = Log::AddObserver([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) warnings.emplace_back(text);
  });
  const Heard h = Listen(Record(
      [] {
        for (int i = 0; i < 3; ++i) {
          Audio::Play("NoSuchSound");
          Audio::Play("");
        }
        EXPECT_EQ(Audio::PlayingVoices(), 0);
      },
      0.2));
  Log::RemoveObserver(obs);
  EXPECT_EQ(h.rms, 0.0) << "nothing was heard";
  EXPECT_EQ(Audio::GetStats().unknown, 6u);
  EXPECT_EQ(Audio::GetStats().started, 0u);
  ASSERT_EQ(warnings.size(), 2u) << "one line per name, however often it is played";
  EXPECT_NE(warnings[0].find("NoSuchSound"), std::string::npos) << warnings[0];
}

}  // namespace
