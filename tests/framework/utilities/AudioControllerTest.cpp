/*
 * Sends calls through the audio controller's static functions and checks what reaches the sound
 * system: the arguments, the silence when audio is switched off, and the button sound read from a
 * live controller. The fixture starts audio, adds two synthesised groups, then captures the trace
 * in a string. Tests read the "sound" events back out of that string and compare them with the
 * system's own played and unknown counters.
 */
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "framework/utilities/AudioController.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Halvik::Utilities::AudioController;

namespace {

class AudioControllerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Audio::Init(false);
    Audio::AddGroup({"Click", 1.0f, 1.0f, {{SynthKind::Click}}});
    Audio::AddGroup({"Gem", 1.0f, 1.0f, {{SynthKind::Chime}}});
    Trace::CaptureTo(&trace);
  }
  // Parses the whole capture afresh on each call, one JSON object per line, so the result is
  // cumulative over the test. Text after the last newline is left out, which keeps an unfinished
  // line from making the parser throw.
  std::vector<nlohmann::json> Sounds() const {
    std::vector<nlohmann::json> out;
    size_t at = 0;
    for (size_t nl; (nl = trace.find('\n', at)) != std::string::npos; at = nl + 1) {
      auto line = nlohmann::json::parse(trace.substr(at, nl - at));
      if (line["ev"] == "sound") out.push_back(line);
    }
    return out;
  }
  std::string trace;
};

TEST_F(AudioControllerTest, PlayReachesTheSoundSystemWithItsArguments) {
  AudioController::Play("Gem", 1.0f, 1.5f);
  AudioController::Play("Gem");
  AudioController::Play("NotAGroup");
  const auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 3u) << trace;
  EXPECT_EQ(sounds[0]["name"], "Gem");
  EXPECT_EQ(sounds[0]["volume"], 1.0);
  EXPECT_EQ(sounds[0]["pitch"], 1.5);
  EXPECT_TRUE(sounds[1]["pitch"].is_null()) << "no pitch: the group keeps its own";
  EXPECT_EQ(sounds[2]["name"], "NotAGroup") << "the sound system decides what an unknown name does";
  // All three calls are traced, but the counters split them: two for "Gem", one unknown for
  // "NotAGroup".
  EXPECT_EQ(Audio::GetStats().played, 2u);
  EXPECT_EQ(Audio::GetStats().unknown, 1u);
  // Works without any controller in the scene.
  EXPECT_EQ(AudioController::Instance(), nullptr);
}

TEST_F(AudioControllerTest, WithAudioDisabledNothingReachesTheSoundSystem) {
  // With a controller present and its button sound set, silence can only come from the switch, not
  // from a missing instance.
  GameObject::Create("Audio")->AddComponent<AudioController>()->m_ButtonSFX = "Click";
  AudioController::SetAudioEnabled(false);
  AudioController::Play("Gem", 1.0f, 1.25f);
  AudioController::ButtonClick();
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Audio::GetStats().played, 0u);

  Statics::ResetAll();
  EXPECT_TRUE(AudioController::AudioEnabled()) << "on again from the static defaults";
}

TEST_F(AudioControllerTest, ButtonClickUsesTheControllerCreatedLast) {
  AudioController::Register();
  Templates::Register({"AudioWithClick", "AudioController", {{"m_ButtonSFX", "Click"}}, nullptr});
  Templates::Instantiate("AudioWithClick", nullptr);
  // The override replaces the template's "Click", so the name in the trace tells which of the two
  // controllers was read.
  GameObject* second = Templates::Instantiate("AudioWithClick", nullptr, {{"m_ButtonSFX", "Gem"}});
  AudioController::ButtonClick();
  auto sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["name"], "Gem");
  EXPECT_EQ(sounds[0]["volume"], 1.0);
  EXPECT_TRUE(sounds[0]["pitch"].is_null());

  // With the last one gone there is no instance to read: nothing plays, play goes on.
  GameObject::DestroyImmediate(second);
  // The first controller still exists, yet the instance does not fall back to it. The total
  // therefore stays at the one sound from before.
  EXPECT_EQ(AudioController::Instance(), nullptr);
  AudioController::ButtonClick();
  EXPECT_EQ(Sounds().size(), 1u);
}

}  // namespace
