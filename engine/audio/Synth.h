#pragma once
// Procedural sound effects. Every clip the game plays is rendered here at
// start-up from a handful of parameters, so the repository holds no recorded
// audio. Internal to engine/audio; Audio.h is the module's public face.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

// Fall: a short descending motif (a level lost). Loop: a few bars of plucked
// notes over a bass, rendered to wrap around seamlessly (music); the seed
// picks the tune, the frequency is its root.
enum class SynthKind { Swoosh, Thud, Chime, Clang, Blade, Door, Pop, Click, Tone, Fall, Loop };

// The kind's name as sound files write it ("swoosh", ...); none for an unknown name.
std::optional<SynthKind> SynthKindFromName(std::string_view name);
const char* SynthKindName(SynthKind kind);

struct SynthParams {
  SynthKind kind = SynthKind::Tone;
  float duration = 0.0f;   // seconds; 0 takes the kind's own length
  float frequency = 0.0f;  // Hz of the main partial or filter centre; 0 takes the kind's own
  uint32_t seed = 1;       // noise and jitter; equal seeds give equal clips
};

// The length and frequency a kind uses when the parameters leave them at 0.
float SynthDefaultDuration(SynthKind kind);
float SynthDefaultFrequency(SynthKind kind);

// Renders a mono clip, peak-normalised to about -1 dBFS, with short fades at
// both ends so no clip clicks.
std::vector<int16_t> Synthesize(const SynthParams& params, int sampleRate);

}  // namespace Engine
