/*
 * Keeps sound groups by name and plays them through OpenAL, with a pool of voices for effects and
 * one extra source for music. All state sits in the single State behind S(). Init opens the
 * device, then creates voices, renders clips into buffers and starts any waiting music; Shutdown
 * undoes this but keeps the groups and the loop's name. Play counts the request, takes a voice
 * from FreeVoice, picks a variation and starts it. Without a device the bookkeeping goes on and
 * the OpenAL calls are skipped.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/audio/SoundFile.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Statics.h"
#include "engine/platform/OpenAl.h"

namespace Engine {

namespace {

struct Voice {
  ALuint source = 0;
  uint64_t startedAt = 0;  // play counter when it started; the smallest is the oldest
};

struct Entry {
  SoundGroup group;
  std::vector<ALuint> buffers;  // one per variation, while a device is open
  // -1 until a variation has been picked, so the first pick has nothing to avoid.
  int lastVariation = -1;
};

struct State {
  const OpenAlApi* al = nullptr;  // the library, once a device has been asked for
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::map<std::string, Entry, std::less<>> groups;
  std::vector<Voice> voices;
  // ResizeVoices lowers this when the device grants fewer sources.
  int voiceLimit = Audio::kDefaultVoiceLimit;
  float master = 1.0f;
  uint64_t playCounter = 0;
  std::set<std::string, std::less<>> warned;
  Pcg32 rng{0x5eed};
  Audio::Stats stats;
  std::string loop;  // the music group, kept with or without a device
  float loopVolume = 1.0f;
  ALuint loopSource = 0;
};

State& S() {
  // Built on first use, so code that runs during static initialisation can already call in.
  static State s;
  return s;
}

const StaticReset reset_([] { Audio::Reset(); });

// Only called while a device is open, which needs the library.
const OpenAlApi& Al() { return *S().al; }

void ReleaseBuffers(Entry& e) {
  // The check also keeps Al() from being reached before the library is loaded, since buffers are
  // filled only while a device is open.
  if (!e.buffers.empty()) Al().alDeleteBuffers(static_cast<ALsizei>(e.buffers.size()), e.buffers.data());
  e.buffers.clear();
}

// Clips are rendered once a device is there to hold them; headless never pays for it.
void EnsureBuffers(Entry& e) {
  // Buffers that exist already are left alone, so repeated calls cost nothing.
  if (!S().device || !e.buffers.empty()) return;
  e.buffers.resize(e.group.variations.size());
  Al().alGenBuffers(static_cast<ALsizei>(e.buffers.size()), e.buffers.data());
  for (size_t i = 0; i < e.buffers.size(); ++i) {
    const std::vector<int16_t> pcm = Synthesize(e.group.variations[i], Audio::kSampleRate);
    Al().alBufferData(e.buffers[i], AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 Audio::kSampleRate);
  }
  if (Al().alGetError() != AL_NO_ERROR) Log::Warning("audio: could not load the clips of \"" + e.group.name + "\"");
}

void ResizeVoices() {
  State& s = S();
  if (!s.device) return;
  // Shrinking drops voices from the back, cutting off whatever they play.
  while (static_cast<int>(s.voices.size()) > s.voiceLimit) {
    Al().alSourceStop(s.voices.back().source);
    Al().alDeleteSources(1, &s.voices.back().source);
    s.voices.pop_back();
  }
  while (static_cast<int>(s.voices.size()) < s.voiceLimit) {
    Voice v;
    // Clears any older error, so the check below judges this one source alone.
    Al().alGetError();
    Al().alGenSources(1, &v.source);
    if (Al().alGetError() != AL_NO_ERROR) {
      Log::Warning("audio: the device offers only " + std::to_string(s.voices.size()) + " voices");
      // With a limit of 16 and a device that grants 12, the limit becomes 12 and VoiceLimit
      // reports what is there. It stays so until SetVoiceLimit or Reset.
      s.voiceLimit = static_cast<int>(s.voices.size());
      break;
    }
    // Every effect is heard as it was made: no position, no distance.
    Al().alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    Al().alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    Al().alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    s.voices.push_back(v);
  }
}

bool IsPlaying(const Voice& v) {
  ALint state = AL_STOPPED;
  Al().alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// Takes the first idle voice, else stops and reuses the one with the smallest startedAt. With all
// voices busy and starts 7, 4 and 9, the one at 4 is taken and counted as stolen. The pointer
// leads into the voices vector, so don't keep it across ResizeVoices.
Voice* FreeVoice() {
  State& s = S();
  if (s.voices.empty()) return nullptr;
  Voice* oldest = &s.voices.front();
  for (Voice& v : s.voices) {
    if (!IsPlaying(v)) return &v;
    if (v.startedAt < oldest->startedAt) oldest = &v;
  }
  Al().alSourceStop(oldest->source);
  ++s.stats.stolen;
  return oldest;
}

void StopLoopSource() {
  State& s = S();
  if (!s.loopSource) return;
  Al().alSourceStop(s.loopSource);
  // Detaches the clip, because OpenAL refuses to delete a buffer that a source still holds. The
  // source itself is kept for the next loop.
  Al().alSourcei(s.loopSource, AL_BUFFER, 0);
}

// (Re)starts the music on the device, from the top of its first variation.
void StartLoopSource() {
  State& s = S();
  StopLoopSource();
  if (!s.device || s.loop.empty()) return;
  auto it = s.groups.find(s.loop);
  // Leaves quietly with s.loop still set, so Init can try again when a device opens.
  if (it == s.groups.end() || it->second.buffers.empty()) return;
  if (!s.loopSource) {
    Al().alGenSources(1, &s.loopSource);
    Al().alSourcei(s.loopSource, AL_SOURCE_RELATIVE, AL_TRUE);
    Al().alSource3f(s.loopSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    Al().alSourcef(s.loopSource, AL_ROLLOFF_FACTOR, 0.0f);
  }
  const Entry& e = it->second;
  Al().alSourcei(s.loopSource, AL_BUFFER, static_cast<ALint>(e.buffers.front()));
  Al().alSourcei(s.loopSource, AL_LOOPING, AL_TRUE);
  Al().alSourcef(s.loopSource, AL_GAIN, e.group.volume * s.loopVolume);
  Al().alSourcef(s.loopSource, AL_PITCH, e.group.pitch);
  Al().alSourcePlay(s.loopSource);
}

int PickVariation(Entry& e) {
  const int n = static_cast<int>(e.group.variations.size());
  if (n <= 1) return 0;
  // Draws from one value fewer than there are variations, then shifts past the last one. With four
  // variations and 1 heard last, draws 0, 1 and 2 become 0, 2 and 3. The draw must stay below n -
  // 1, or the shift would run past the end.
  int i = S().rng.Range(0, n - 1);
  if (i >= e.lastVariation && e.lastVariation >= 0) ++i;  // skip the one heard last
  return e.lastVariation = i;
}

}  // namespace

bool Audio::Init(bool openDevice) {
  Shutdown();
  State& s = S();
  if (!openDevice) return false;
  std::string why;
  if (!s.al && !(s.al = OpenAl(&why))) {
    Log::Warning("audio: " + why + "; sounds are silent");
    return false;
  }
  s.device = Al().alcOpenDevice(nullptr);
  if (!s.device) {
    Log::Warning("audio: no output device; sounds are silent");
    return false;
  }
  s.context = Al().alcCreateContext(s.device, nullptr);
  if (!s.context || !Al().alcMakeContextCurrent(s.context)) {
    Log::Warning("audio: the output device refused a context; sounds are silent");
    // Voices, buffers and music don't exist yet, so this just releases the context, if any, and
    // the device.
    Shutdown();
    return false;
  }
  // The listener's gain belongs to the context, so each new one must be given the stored master
  // volume.
  Al().alListenerf(AL_GAIN, s.master);
  ResizeVoices();
  // Must come before StartLoopSource, which gives up on a group without buffers.
  for (auto& [name, e] : s.groups) EnsureBuffers(e);
  StartLoopSource();
  return true;
}

void Audio::Shutdown() {
  State& s = S();
  if (!s.device) return;
  // The order matters: sources go before the buffers they hold, the context is made non-current
  // before it is destroyed, and the device closes last. The library pointer stays for the next
  // Init.
  for (Voice& v : s.voices) {
    Al().alSourceStop(v.source);
    Al().alDeleteSources(1, &v.source);
  }
  s.voices.clear();
  StopLoopSource();
  if (s.loopSource) Al().alDeleteSources(1, &s.loopSource);
  s.loopSource = 0;
  for (auto& [name, e] : s.groups) ReleaseBuffers(e);
  Al().alcMakeContextCurrent(nullptr);
  if (s.context) Al().alcDestroyContext(s.context);
  Al().alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
}

bool Audio::DeviceOpen() { return S().device != nullptr; }

void Audio::LoadGroups(const std::string& path) {
  const DataFile::Result file = DataFile::Read(path);
  if (!file) throw AudioDataError(path + ":1:1: cannot read the sound file: " + file.error);
  LoadGroupsFromText(file.text, path);
}

void Audio::LoadGroupsFromText(std::string_view json, std::string_view fileName) {
  // Parse everything first, so a bad file changes nothing.
  for (SoundGroup& g : ParseSoundFile(json, fileName)) AddGroup(std::move(g));
}

void Audio::AddGroup(SoundGroup group) {
  State& s = S();
  if (group.variations.empty()) throw AudioDataError("sound group \"" + group.name + "\" has no variations");
  auto it = s.groups.find(group.name);
  if (it != s.groups.end()) {
    // A voice may still hold an old clip; OpenAL refuses to free a buffer in use.
    for (Voice& v : s.voices) {
      // A voice doesn't record its group, so all of them are stopped, including those playing
      // other groups.
      Al().alSourceStop(v.source);
      Al().alSourcei(v.source, AL_BUFFER, 0);
    }
    StopLoopSource();
    ReleaseBuffers(it->second);
    s.groups.erase(it);
  }
  // Copied first, because the move below empties group while the name is still needed as the key.
  std::string name = group.name;
  Entry& e = s.groups[name];
  e.group = std::move(group);
  EnsureBuffers(e);
  // Replacing a group stopped the music above, whichever group it was playing, so it starts again
  // from the top.
  if (s.device && !s.loop.empty() && s.loopSource) {
    ALint state = AL_STOPPED;
    Al().alGetSourcei(s.loopSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) StartLoopSource();
  }
}

void Audio::PlayLoop(std::string_view group, float volumeFraction) {
  State& s = S();
  // NaN, infinity and negative values become 0; there is no upper limit, so 1.5 stays 1.5.
  const float fraction = std::isfinite(volumeFraction) ? std::max(volumeFraction, 0.0f) : 0.0f;
  if (s.loop == group && !s.loop.empty()) {
    s.loopVolume = fraction;
    auto it = s.groups.find(s.loop);
    if (s.loopSource && it != s.groups.end()) Al().alSourcef(s.loopSource, AL_GAIN, it->second.group.volume * fraction);
    return;
  }
  // The warned set is shared with Play, so a name is logged once whichever call meets it first.
  if (s.groups.find(group) == s.groups.end() && s.warned.find(group) == s.warned.end()) {
    s.warned.emplace(group);
    Log::Warning("audio: no sound group named \"" + std::string(group) + "\"");
  }
  s.loop = std::string(group);
  s.loopVolume = fraction;
  StartLoopSource();
}

void Audio::StopLoop() {
  StopLoopSource();
  S().loop.clear();
}

const std::string& Audio::LoopName() { return S().loop; }

bool Audio::LoopSounding() {
  const State& s = S();
  if (!s.device || !s.loopSource) return false;
  ALint state = AL_STOPPED;
  Al().alGetSourcei(s.loopSource, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool Audio::HasGroup(std::string_view name) { return FindGroup(name) != nullptr; }

const SoundGroup* Audio::FindGroup(std::string_view name) {
  auto it = S().groups.find(name);
  // Map nodes stay put, so adding other groups leaves this pointer valid; Reset ends it.
  return it == S().groups.end() ? nullptr : &it->second.group;
}

std::vector<std::string> Audio::GroupNames() {
  std::vector<std::string> names;
  // The map is sorted, so the names come out in order.
  for (auto& [name, e] : S().groups) names.push_back(name);
  return names;
}

void Audio::Play(std::string_view group, float volumeFraction, std::optional<float> pitch) {
  State& s = S();
  auto it = s.groups.find(group);
  if (it == s.groups.end()) {
    ++s.stats.unknown;
    if (s.warned.find(group) == s.warned.end()) {
      s.warned.emplace(group);
      Log::Warning("audio: no sound group named \"" + std::string(group) + "\"");
    }
    return;
  }
  // Counted before the device check, so played also grows in a headless run while started does
  // not.
  ++s.stats.played;
  Entry& e = it->second;
  if (!s.device || e.buffers.empty()) return;
  Voice* v = FreeVoice();
  if (!v) return;

  const float fraction = std::isfinite(volumeFraction) ? std::max(volumeFraction, 0.0f) : 0.0f;
  float rate = e.group.pitch;
  // A given pitch replaces the group's rather than multiplying it; zero, negative or non-finite
  // values fall back to the group's.
  if (pitch && std::isfinite(*pitch) && *pitch > 0.0f) rate = *pitch;
  const int variation = PickVariation(e);
  // FreeVoice hands over a voice that isn't playing, as OpenAL requires before its buffer may
  // change.
  Al().alSourcei(v->source, AL_BUFFER, static_cast<ALint>(e.buffers[static_cast<size_t>(variation)]));
  // A group volume of 0.7 at fraction 0.5 gives a gain of 0.35.
  Al().alSourcef(v->source, AL_GAIN, e.group.volume * fraction);
  Al().alSourcef(v->source, AL_PITCH, rate);
  Al().alSourcePlay(v->source);
  v->startedAt = ++s.playCounter;
  ++s.stats.started;
}

void Audio::SetVoiceLimit(int voices) {
  // Zero and negative limits become 1. Without a device the number is just stored, and Init
  // applies it.
  S().voiceLimit = std::max(voices, 1);
  ResizeVoices();
}

int Audio::VoiceLimit() { return S().voiceLimit; }

int Audio::PlayingVoices() {
  int n = 0;
  for (const Voice& v : S().voices) n += IsPlaying(v);
  return n;
}

void Audio::SetMasterVolume(float volume) {
  S().master = std::max(volume, 0.0f);
  if (S().device) Al().alListenerf(AL_GAIN, S().master);
}

Audio::Stats Audio::GetStats() { return S().stats; }

void Audio::Reset() {
  // Must run before the groups are cleared, since their entries hold the buffer names to delete.
  Shutdown();
  State& s = S();
  s.groups.clear();
  s.warned.clear();
  s.loop.clear();
  s.loopVolume = 1.0f;
  s.stats = {};
  s.voiceLimit = kDefaultVoiceLimit;
  s.master = 1.0f;
  s.playCounter = 0;
  // Reseeding makes the same plays pick the same variations again after a reset.
  s.rng.Seed(0x5eed);
}

}  // namespace Engine
