#pragma once
// The OpenAL entry points the audio module calls. On the desktop the library
// is opened when a sound device is first wanted, so a run without sound (a
// headless one) never maps it nor the sound servers' libraries it brings; in
// a browser they are emscripten's own, linked in.
//
// Usage:
//   std::string why;
//   if (const OpenAlApi* al = OpenAl(&why)) {
//     ALCdevice* device = al->alcOpenDevice(nullptr);
//     ...
//   }
#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace Engine {

#define OSTRA_OPENAL_FUNCTIONS(X)                                                                            \
  X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcMakeContextCurrent)      \
  X(alGetError) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData) X(alGenSources) X(alDeleteSources)        \
  X(alSourcei) X(alSourcef) X(alSource3f) X(alGetSourcei) X(alSourcePlay) X(alSourceStop) X(alListenerf)

// One pointer per entry point, named as the function it points to.
struct OpenAlApi {
#define OSTRA_OPENAL_POINTER(name) decltype(&::name) name = nullptr;
  OSTRA_OPENAL_FUNCTIONS(OSTRA_OPENAL_POINTER)
#undef OSTRA_OPENAL_POINTER
};

// The entry points, or null and the reason in `error` when the library cannot
// be opened or lacks one of them. The library is opened once, by the first
// call, and stays open to the end of the process.
const OpenAlApi* OpenAl(std::string* error = nullptr);

}  // namespace Engine
