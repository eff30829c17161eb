#pragma once
// Reads what OpenAL Soft's wave-file backend wrote: RIFF/WAVE, PCM 16-bit or
// float 32-bit (plain or extensible format), any channel count; returns the
// first channel as floats in [-1, 1].
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

struct WaveData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // first channel
};

inline bool ReadWave(const std::string& path, WaveData& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &bytes[at], 2); return v; };
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &bytes[at], 4); return v; };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(&bytes[8], "WAVE", 4)) {
    error = "not a RIFF/WAVE file (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  int format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(&bytes[at], 4);
    size_t size = u32(at + 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      format = u16(body);
      out.channels = u16(body + 2);
      out.sampleRate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
      if (format == 0xFFFE) format = u16(body + 24);  // the sub-format GUID starts with the plain code
    } else if (id == "data") {
      // The writer fixes the sizes when the device closes; trust the file length if it did not.
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      if (out.channels <= 0 || (bits != 16 && bits != 32)) {
        error = "unsupported layout";
        return false;
      }
      const size_t frame = static_cast<size_t>(out.channels) * static_cast<size_t>(bits / 8);
      for (size_t f = body; f + frame <= body + size; f += frame) {
        if (format == 1 && bits == 16) {
          int16_t s;
          std::memcpy(&s, &bytes[f], 2);
          out.samples.push_back(static_cast<float>(s) / 32768.0f);
        } else if (format == 3 && bits == 32) {
          float s;
          std::memcpy(&s, &bytes[f], 4);
          out.samples.push_back(s);
        } else {
          error = "unsupported sample format " + std::to_string(format);
          return false;
        }
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}

}  // namespace TestSupport
