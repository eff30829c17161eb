/*
 * Passes sound requests on to the engine's sound system through static calls. The on/off gate
 * stops effects but not music. Only ButtonClick needs a live component, from which it reads the
 * name of the click sound; Register exposes that name to templates.
 */
#include "framework/utilities/AudioController.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/core/Templates.h"
#include "engine/core/Trace.h"

namespace Halvik::Utilities {

namespace {
// Opens the gate again at a static reset, so that switching audio off does not carry over.
const Engine::StaticReset resetAudioController([] {
  AudioController::SetAudioEnabled(true);
});
}  // namespace

void AudioController::Register() {
  auto& cls = Engine::Classes::Register("AudioController", "",
                                        [](Engine::GameObject& o) { return o.AddComponent<AudioController>(); });
  // Starts from an empty table, so m_ButtonSFX is the only field listed.
  cls.fields = Engine::FieldTable{};
  cls.fields.Add({"m_ButtonSFX", Engine::FieldType::String,
                  [](Engine::Component& c, const nlohmann::json& v) {
                    // A number or null is refused, not converted.
                    if (!v.is_string()) throw Engine::FieldError("m_ButtonSFX needs a string");
                    static_cast<AudioController&>(c).m_ButtonSFX = v.get<std::string>();
                  },
                  [](const Engine::Component& c) {
                    return nlohmann::json(static_cast<const AudioController&>(c).m_ButtonSFX);
                  }});
}

void AudioController::Awake() { _instance.Reset(this); }

void AudioController::Play(const std::string& sfx, float volume, std::optional<float> pitch) {
  if (!_AudioEnabled) return;
  if (Engine::Trace::On()) {
    auto line = Engine::Trace::Begin("sound");
    line.Str("name", sfx).Num("volume", volume);
    if (pitch)
      line.Num("pitch", *pitch);
    else
      line.Null("pitch");
  }
  // No delay, no chosen variation, no handle: the sound system owns the rest.
  Engine::Audio::Play(sfx, volume, pitch);
}

void AudioController::PlayMusic(const std::string& sfx, float volume) { Engine::Audio::PlayLoop(sfx, volume); }

void AudioController::StopMusic() { Engine::Audio::StopLoop(); }

const std::string& AudioController::Music() { return Engine::Audio::LoopName(); }

void AudioController::ButtonClick() {
  // Tested here as well as in Play, so disabled audio also skips the warning about a missing
  // controller.
  if (!_AudioEnabled) return;
  AudioController* instance = Instance();
  if (!instance) {
    Engine::Log::Warning("AudioController.ButtonClick: no AudioController in the scene");
    return;
  }
  Play(instance->m_ButtonSFX, 1.0f);
}

}  // namespace Halvik::Utilities
