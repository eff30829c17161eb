#pragma once
// Reading sound files (assets/sounds.json). Internal to engine/audio.
//
//   { "groups": { "GemCollect": { "volume": 0.7, "pitch": 1.0,
//                                 "variations": [ { "synth": "chime", "frequency": 1568 } ] } } }
//
// A variation names a synth kind and may set duration (s), frequency (Hz) and
// seed. Unknown keys are refused so a misspelt field is not silently ignored.
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

namespace Engine {

// Throws AudioDataError ("FILE:ROW:COL: message") on anything it cannot use.
std::vector<SoundGroup> ParseSoundFile(std::string_view text, std::string_view fileName);

}  // namespace Engine
