/*
 * Renders a short recipe (kind, duration, frequency, seed) into mono 16-bit samples. Synthesize
 * fills in missing values from the kKinds table, lets one renderer write a float buffer, then
 * fades, normalises and converts it. The renderers are built from small oscillators, filters and a
 * seeded noise source that carry state from sample to sample, so they must be called once per
 * sample, in order. Nothing is shared between calls, so the same recipe and sample rate give the
 * same clip.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Random.h"

namespace Engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

struct KindInfo {
  SynthKind kind;
  const char* name;
  float duration;
  float frequency;
};

// Names as sound files spell them, with the duration in seconds and frequency in Hz used when a
// recipe gives none. A new kind needs a row here and a case in Synthesize.
constexpr std::array<KindInfo, 11> kKinds{{
    {SynthKind::Swoosh, "swoosh", 0.25f, 1200.0f},
    {SynthKind::Thud, "thud", 0.30f, 90.0f},
    {SynthKind::Chime, "chime", 0.60f, 1320.0f},
    {SynthKind::Clang, "clang", 0.50f, 420.0f},
    {SynthKind::Blade, "blade", 0.35f, 2600.0f},
    {SynthKind::Door, "door", 0.70f, 95.0f},
    {SynthKind::Pop, "pop", 0.09f, 600.0f},
    {SynthKind::Click, "click", 0.03f, 2200.0f},
    {SynthKind::Tone, "tone", 0.50f, 440.0f},
    {SynthKind::Fall, "fall", 0.90f, 392.0f},
    {SynthKind::Loop, "loop", 8.0f, 220.0f},
}};

const KindInfo& Info(SynthKind k) {
  for (auto& i : kKinds)
    if (i.kind == k) return i;
  // A kind without a row gets the last one, so the order of the table matters here.
  return kKinds.back();
}

// Chamberlin state-variable filter; the band-pass output shapes noise into
// whooshes and hisses.
class BandPass {
 public:
  BandPass(float sampleRate, float q) : sr_(sampleRate), damp_(1.0f / q) {}
  float Process(float in, float centre) {
    // The centre is capped at a fifth of the sample rate, 8820 Hz at 44100, because this filter
    // becomes unstable when tuned too high.
    const float f = 2.0f * std::sin(3.14159265f * std::min(centre, sr_ * 0.2f) / sr_);
    low_ += f * band_;
    const float high = in - low_ - damp_ * band_;
    band_ += f * high;
    return band_;
  }

 private:
  float sr_, damp_;
  float low_ = 0.0f, band_ = 0.0f;
};

// One-pole low-pass, for softening noise and wobble.
class LowPass {
 public:
  // Turns the cutoff into the share of the gap closed per sample: 600 Hz at 44100 gives about
  // 0.08.
  LowPass(float sampleRate, float cutoff) : a_(1.0f - std::exp(-kTwoPi * cutoff / sampleRate)) {}
  float Process(float in) { return y_ += a_ * (in - y_); }

 private:
  float a_;
  float y_ = 0.0f;
};

class Noise {
 public:
  explicit Noise(uint32_t seed) : rng_(seed) {}
  // Each call uses up one draw, so adding or reordering calls in a renderer changes the clip a
  // seed gives.
  float Next() { return rng_.Range(-1.0f, 1.0f); }

 private:
  Pcg32 rng_;
};

// A sine oscillator whose frequency may change every sample.
class Osc {
 public:
  float Next(float freq, float sampleRate) {
    // Adding up phase, rather than computing it from time, keeps the wave unbroken when the
    // frequency changes. One subtraction is enough to wrap while freq stays below the sample rate.
    phase_ += kTwoPi * freq / sampleRate;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return std::sin(phase_);
  }
  float Saw(float freq, float sampleRate) {
    // Called just to advance the phase, which then maps from 0..2π onto -1..1.
    Next(freq, sampleRate);
    return phase_ / 3.14159265f - 1.0f;
  }

 private:
  float phase_ = 0.0f;
};

struct Ctx {
  float sr;
  float dur;
  float freq;
  size_t n;
};

// Each renderer fills out[i] for t = i / sr; amplitude is normalised afterwards.
void Swoosh(const Ctx& c, Noise& noise, std::vector<float>& out) {
  BandPass bp(c.sr, 2.5f);
  for (size_t i = 0; i < c.n; ++i) {
    // Progress through the clip, from 0 to just under 1. Both halves of the envelope reach 1 at u
    // = 0.35, so they join without a step.
    const float u = static_cast<float>(i) / static_cast<float>(c.n);
    // Rises to its peak a third of the way in, then trails off.
    const float env = u < 0.35f ? std::sin(1.5708f * u / 0.35f) : std::pow(1.0f - (u - 0.35f) / 0.65f, 1.6f);
    // The centre sweeps upward and passes freq at u = 0.4: for 1200 Hz it runs from about 770 to
    // 2330 Hz.
    const float centre = c.freq * std::exp2((u - 0.4f) * 1.6f);
    out[i] = bp.Process(noise.Next(), centre) * env;
  }
}

void Thud(const Ctx& c, Noise& noise, std::vector<float>& out) {
  Osc osc;
  LowPass lp(c.sr, 600.0f);
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    // The pitch starts at 2.5 times freq and drops quickly: 225 Hz falling towards 90 at the
    // default.
    const float f = c.freq * (1.0f + 1.5f * std::exp(-t / 0.03f));
    const float body = osc.Next(f, c.sr) * std::exp(-t / (0.27f * c.dur));
    const float knock = lp.Process(noise.Next()) * std::exp(-t / 0.012f) * 2.5f;
    out[i] = body + knock;
  }
}

// Adds one decaying sine per ratio into out, which must therefore start zeroed. Decays are
// fractions of the duration: 0.55 of a 0.6 s chime is a time constant of 0.33 s.
void Partials(const Ctx& c, const float* ratios, const float* amps, const float* decays, size_t count,
              std::vector<float>& out) {
  for (size_t p = 0; p < count; ++p) {
    Osc osc;
    const float f = c.freq * ratios[p];
    // Partials near half the sample rate would alias, so they are left out: at 44100 the limit is
    // 19845 Hz, and a 5000 Hz chime loses its 4.2 partial.
    if (f >= c.sr * 0.45f) continue;
    const float tau = decays[p] * c.dur;
    for (size_t i = 0; i < c.n; ++i) {
      const float t = static_cast<float>(i) / c.sr;
      out[i] += osc.Next(f, c.sr) * amps[p] * std::exp(-t / tau);
    }
  }
}

void Chime(const Ctx& c, Noise&, std::vector<float>& out) {
  const float ratios[] = {1.0f, 2.0f, 3.0f, 4.2f};
  const float amps[] = {1.0f, 0.45f, 0.22f, 0.12f};
  const float decays[] = {0.55f, 0.33f, 0.2f, 0.12f};
  Partials(c, ratios, amps, decays, 4, out);
}

void Clang(const Ctx& c, Noise& noise, std::vector<float>& out) {
  // Inharmonic partials read as struck metal.
  const float ratios[] = {1.0f, 1.47f, 2.09f, 2.56f, 3.76f, 4.81f};
  const float amps[] = {1.0f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f};
  const float decays[] = {0.6f, 0.45f, 0.35f, 0.25f, 0.18f, 0.12f};
  Partials(c, ratios, amps, decays, 6, out);
  BandPass bp(c.sr, 1.5f);
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    // A strike of about 15 ms on top of the partials, centred on 3000 Hz whatever the clip's
    // frequency.
    out[i] += bp.Process(noise.Next(), 3000.0f) * std::exp(-t / 0.015f) * 3.0f;
  }
}

void Blade(const Ctx& c, Noise& noise, std::vector<float>& out) {
  // A bright ringing edge over a hiss that slides down: "shing".
  BandPass bp(c.sr, 6.0f);
  Osc a, b, wobble;
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    const float u = t / c.dur;
    const float attack = std::min(1.0f, t / 0.008f);
    const float hiss = bp.Process(noise.Next(), c.freq * (1.3f - 0.5f * u)) * std::exp(-t / (0.3f * c.dur)) * 1.8f;
    // Both ringing tones share this wobble, which keeps their 1.34 ratio fixed.
    const float w = 1.0f + 0.004f * wobble.Next(23.0f, c.sr);
    const float ring = (a.Next(c.freq * w, c.sr) + 0.6f * b.Next(c.freq * 1.34f * w, c.sr)) *
                       std::exp(-t / (0.45f * c.dur)) * 0.5f;
    out[i] = (hiss + ring) * attack;
  }
}

void Door(const Ctx& c, Noise& noise, std::vector<float>& out) {
  // A creak (a wobbling sawtooth through a resonance) that ends in a soft knock.
  BandPass bp(c.sr, 4.0f);
  LowPass drift(c.sr, 4.0f);
  Osc saw, vib, knock;
  // For the default 0.7 s the knock falls at 0.56 s, and the creak fades out over the 0.1 s before
  // it.
  const float knockAt = c.dur * 0.8f;
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    // A slow vibrato plus heavily smoothed noise makes the pitch wander; the floor of 20 Hz below
    // keeps the oscillator running forward.
    const float f = c.freq * (1.0f + 0.25f * vib.Next(3.3f, c.sr) + 3.0f * drift.Process(noise.Next()));
    const float creakEnv = std::min(1.0f, t / 0.05f) * std::clamp((knockAt - t) / 0.1f, 0.0f, 1.0f);
    float s = bp.Process(saw.Saw(std::max(f, 20.0f), c.sr), 900.0f) * creakEnv;
    if (t >= knockAt) {
      const float k = t - knockAt;
      s += knock.Next(70.0f * (1.0f + std::exp(-k / 0.02f)), c.sr) * std::exp(-k / 0.04f) * 1.5f;
    }
    out[i] = s;
  }
}

void Pop(const Ctx& c, Noise&, std::vector<float>& out) {
  Osc osc;
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    out[i] = osc.Next(c.freq * (1.0f + 1.2f * std::exp(-t / 0.012f)), c.sr) * std::exp(-t / (0.28f * c.dur));
  }
}

void Click(const Ctx& c, Noise& noise, std::vector<float>& out) {
  Osc osc;
  for (size_t i = 0; i < c.n; ++i) {
    const float t = static_cast<float>(i) / c.sr;
    out[i] = osc.Next(c.freq, c.sr) * std::exp(-t / (0.15f * c.dur)) + noise.Next() * std::exp(-t / 0.002f) * 0.5f;
  }
}

void Tone(const Ctx& c, Noise&, std::vector<float>& out) {
  Osc osc;
  // No envelope here: the fades in Synthesize alone shape the ends.
  for (size_t i = 0; i < c.n; ++i) out[i] = osc.Next(c.freq, c.sr);
}

// Three notes stepping down (root, minor third below, a fourth below that),
// the last one held and sagging: the familiar sound of a try gone wrong.
void Fall(const Ctx& c, Noise&, std::vector<float>& out) {
  const float steps[] = {1.0f, 0.8409f, 0.6300f};
  // Fractions of the duration. Each note starts where the one before ends, and the last fills the
  // remaining 0.56.
  const float starts[] = {0.0f, 0.22f, 0.44f};
  Osc vib;
  for (int k = 0; k < 3; ++k) {
    Osc osc, octave;
    const size_t from = static_cast<size_t>(starts[k] * c.dur * c.sr);
    const float len = (k == 2 ? 0.56f : 0.22f) * c.dur;
    for (size_t i = from; i < c.n; ++i) {
      const float t = static_cast<float>(i - from) / c.sr;
      if (t > len) break;
      // The last note sinks by 6 percent: at the default 392 Hz it goes from about 247 to 232 Hz.
      const float sag = k == 2 ? 1.0f - 0.06f * t / len : 1.0f;
      const float f = c.freq * steps[k] * sag * (1.0f + 0.012f * vib.Next(5.5f, c.sr));
      const float env = std::min(1.0f, t / 0.015f) * std::clamp((len - t) / 0.05f, 0.0f, 1.0f);
      out[i] += (osc.Next(f, c.sr) + 0.3f * octave.Next(2.0f * f, c.sr)) * env;
    }
  }
}

// Plucked notes on a pentatonic scale over a root-and-fifth bass, 32 steps
// to the loop. Each note is written modulo the loop's length, so the tails of
// the last notes sound under the first ones and the clip repeats seamlessly.
void Loop(const Ctx& c, Noise& noise, std::vector<float>& out) {
  constexpr int kSteps = 32;
  const float scale[] = {1.0f, 1.1225f, 1.2599f, 1.4983f, 1.6818f, 2.0f, 2.2449f, 2.5198f};
  // At 8 s and 44100 Hz the clip has 352800 samples, so a step is 11025 samples or 0.25 s.
  const size_t step = c.n / kSteps;
  auto pluck = [&](size_t at, float f, float gain, float decay) {
    Osc osc, over;
    // After five decay times a note is below one percent of its level. The cap at c.n keeps it
    // from overlapping itself.
    const size_t len = std::min(c.n, static_cast<size_t>(decay * 5.0f * c.sr));
    for (size_t j = 0; j < len; ++j) {
      const float t = static_cast<float>(j) / c.sr;
      const float env = std::min(1.0f, t / 0.004f) * std::exp(-t / decay);
      out[(at + j) % c.n] += (osc.Next(f, c.sr) + 0.25f * over.Next(3.0f * f, c.sr)) * env * gain;
    }
  };
  int degree = 2;
  for (int s = 0; s < kSteps; ++s) {
    // A gentle random walk over the scale, resting now and then.
    const float r = noise.Next();
    // The last step of each four stays silent, and low draws add further rests.
    if (s % 4 != 3 && r > -0.6f) {
      // Above 0.3 goes up one degree, above -0.1 down one, above -0.35 up two, otherwise down two.
      // The clamp keeps the index inside scale: degree 6 with r = -0.2 would be 8 and becomes 7.
      degree = std::clamp(degree + (r > 0.3f ? 1 : r > -0.1f ? -1 : 2 * (r > -0.35f ? 1 : -1)), 0, 7);
      pluck(static_cast<size_t>(s) * step, c.freq * 2.0f * scale[degree], s % 2 ? 0.32f : 0.42f, 0.16f);
    }
    // Steps 0 and 16 play the root an octave down, steps 8 and 24 the fifth above it.
    if (s % 8 == 0) pluck(static_cast<size_t>(s) * step, c.freq * (s % 16 ? 0.75f : 0.5f), 0.7f, 0.45f);
    if (s % 8 == 4) pluck(static_cast<size_t>(s) * step, c.freq * 0.5f, 0.35f, 0.3f);
  }
}

}  // namespace

std::optional<SynthKind> SynthKindFromName(std::string_view name) {
  for (auto& i : kKinds)
    if (name == i.name) return i.kind;
  return std::nullopt;
}

const char* SynthKindName(SynthKind kind) { return Info(kind).name; }
float SynthDefaultDuration(SynthKind kind) { return Info(kind).duration; }
float SynthDefaultFrequency(SynthKind kind) { return Info(kind).frequency; }

std::vector<int16_t> Synthesize(const SynthParams& p, int sampleRate) {
  Ctx c;
  c.sr = static_cast<float>(sampleRate);
  c.dur = p.duration > 0.0f ? p.duration : SynthDefaultDuration(p.kind);
  c.freq = p.frequency > 0.0f ? p.frequency : SynthDefaultFrequency(p.kind);
  // At least one sample, so the wrap in Loop never divides by zero and the peak scan has something
  // to read.
  c.n = std::max<size_t>(1, static_cast<size_t>(std::lround(c.dur * c.sr)));
  // Zeroed because Partials, Fall and Loop add to what is there.
  std::vector<float> buf(c.n, 0.0f);
  Noise noise(p.seed);
  switch (p.kind) {
    case SynthKind::Swoosh: Swoosh(c, noise, buf); break;
    case SynthKind::Thud: Thud(c, noise, buf); break;
    case SynthKind::Chime: Chime(c, noise, buf); break;
    case SynthKind::Clang: Clang(c, noise, buf); break;
    case SynthKind::Blade: Blade(c, noise, buf); break;
    case SynthKind::Door: Door(c, noise, buf); break;
    case SynthKind::Pop: Pop(c, noise, buf); break;
    case SynthKind::Click: Click(c, noise, buf); break;
    case SynthKind::Tone: Tone(c, noise, buf); break;
    case SynthKind::Fall: Fall(c, noise, buf); break;
    case SynthKind::Loop: Loop(c, noise, buf); break;
  }

  // Short fades so neither end clicks, then normalise to a common loudness
  // ceiling; the group's volume sets the level, not the recipe. A loop wraps
  // onto itself already, and a fade would be heard as a dip at each repeat.
  const bool wraps = p.kind == SynthKind::Loop;
  // At 44100 Hz the fades take 88 and 220 samples. Capping each at a quarter of the clip keeps
  // them from meeting in a very short one.
  const size_t fadeIn = wraps ? 0 : std::min(c.n / 4, static_cast<size_t>(0.002f * c.sr));
  const size_t fadeOut = wraps ? 0 : std::min(c.n / 4, static_cast<size_t>(0.005f * c.sr));
  for (size_t i = 0; i < fadeIn; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
  for (size_t i = 0; i < fadeOut; ++i) buf[c.n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
  float peak = 0.0f;
  for (float s : buf) peak = std::max(peak, std::fabs(s));
  // The loudest sample lands at 0.89 of full scale, about 29163. A buffer that is practically
  // silent gets gain 0, which avoids dividing by zero.
  const float gain = peak > 1e-6f ? 0.89f / peak : 0.0f;

  std::vector<int16_t> pcm(c.n);
  for (size_t i = 0; i < c.n; ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(buf[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

}  // namespace Engine
