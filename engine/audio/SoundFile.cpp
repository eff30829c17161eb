#include "engine/audio/SoundFile.h"

#include <cctype>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

using nlohmann::json;

// The parsed tree keeps no positions, so errors find theirs again in the text:
// a key is looked up after the position of the object that holds it.
class Locator {
 public:
  Locator(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  [[noreturn]] void Fail(size_t offset, const std::string& message) const {
    size_t row = 1, col = 1;
    for (size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++row;
        col = 1;
      } else {
        ++col;
      }
    }
    throw AudioDataError(std::string(file_) + ":" + std::to_string(row) + ":" + std::to_string(col) + ": " + message);
  }

  // Offset of the first `"key"` followed by a colon at or after `from`; `from` if none.
  size_t Key(std::string_view key, size_t from) const {
    const std::string quoted = "\"" + std::string(key) + "\"";
    for (size_t at = text_.find(quoted, from); at != std::string_view::npos; at = text_.find(quoted, at + 1)) {
      size_t p = at + quoted.size();
      while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
      if (p < text_.size() && text_[p] == ':') return at;
    }
    return from;
  }

  // Offset of the index-th element of the array that starts at or after `from`.
  size_t Element(size_t index, size_t from) const {
    size_t p = text_.find('[', from);
    if (p == std::string_view::npos) return from;
    int depth = 1;
    size_t seen = 0;
    bool wantStart = true;
    for (++p; p < text_.size(); ++p) {
      const char ch = text_[p];
      if (ch == '"') {
        if (depth == 1 && wantStart && seen++ == index) return p;
        wantStart = false;
        for (++p; p < text_.size() && text_[p] != '"'; ++p)
          if (text_[p] == '\\') ++p;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(ch))) continue;
      if (ch == '[' || ch == '{') {
        if (depth == 1 && wantStart && seen++ == index) return p;
        ++depth;
        wantStart = false;
      } else if (ch == ']' || ch == '}') {
        if (--depth == 0) break;
      } else if (ch == ',') {
        if (depth == 1) wantStart = true;
      } else if (depth == 1 && wantStart) {
        if (seen++ == index) return p;
        wantStart = false;
      }
    }
    return from;
  }

 private:
  std::string_view text_;
  std::string_view file_;
};

float PositiveNumber(const Locator& loc, const json& v, size_t at, const char* what, bool zeroAllowed) {
  if (!v.is_number()) loc.Fail(at, std::string(what) + " must be a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < 0.0 || (!zeroAllowed && d == 0.0))
    loc.Fail(at, std::string(what) + (zeroAllowed ? " must not be negative" : " must be greater than 0"));
  return static_cast<float>(d);
}

SynthParams ReadVariation(const Locator& loc, const json& v, size_t at) {
  if (!v.is_object()) loc.Fail(at, "a variation must be an object");
  SynthParams p;
  bool haveKind = false;
  for (auto& [key, value] : v.items()) {
    const size_t keyAt = loc.Key(key, at);
    if (key == "synth") {
      if (!value.is_string()) loc.Fail(keyAt, "synth must be a string");
      auto kind = SynthKindFromName(value.get<std::string>());
      if (!kind)
        loc.Fail(keyAt, "unknown synth \"" + value.get<std::string>() +
                            "\" (swoosh, thud, chime, clang, blade, door, pop, click, tone)");
      p.kind = *kind;
      haveKind = true;
    } else if (key == "duration") {
      p.duration = PositiveNumber(loc, value, keyAt, "duration", false);
      if (p.duration > 5.0f) loc.Fail(keyAt, "duration must be at most 5 seconds");
    } else if (key == "frequency") {
      p.frequency = PositiveNumber(loc, value, keyAt, "frequency", false);
      if (p.frequency > 20000.0f) loc.Fail(keyAt, "frequency must be at most 20000 Hz");
    } else if (key == "seed") {
      if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<long long>() >= 0))
        loc.Fail(keyAt, "seed must be a non-negative integer");
      p.seed = static_cast<uint32_t>(value.get<unsigned long long>());
    } else {
      loc.Fail(keyAt, "unknown key \"" + key + "\" in a variation");
    }
  }
  if (!haveKind) loc.Fail(at, "a variation needs a synth");
  return p;
}

SoundGroup ReadGroup(const Locator& loc, const std::string& name, const json& g, size_t at) {
  if (name.empty()) loc.Fail(at, "a group needs a name");
  if (!g.is_object()) loc.Fail(at, "group \"" + name + "\" must be an object");
  SoundGroup group;
  group.name = name;
  bool haveVariations = false;
  for (auto& [key, value] : g.items()) {
    const size_t keyAt = loc.Key(key, at);
    if (key == "volume") {
      group.volume = PositiveNumber(loc, value, keyAt, "volume", true);
    } else if (key == "pitch") {
      group.pitch = PositiveNumber(loc, value, keyAt, "pitch", false);
    } else if (key == "variations") {
      if (!value.is_array() || value.empty()) loc.Fail(keyAt, "variations must be a non-empty array");
      for (size_t i = 0; i < value.size(); ++i)
        group.variations.push_back(ReadVariation(loc, value[i], loc.Element(i, keyAt)));
      haveVariations = true;
    } else {
      loc.Fail(keyAt, "unknown key \"" + key + "\" in group \"" + name + "\"");
    }
  }
  if (!haveVariations) loc.Fail(at, "group \"" + name + "\" has no variations");
  return group;
}

}  // namespace

std::vector<SoundGroup> ParseSoundFile(std::string_view text, std::string_view fileName) {
  const Locator loc(text, fileName);
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // e.byte is one past the offending character.
    std::string what = e.what();
    if (auto cut = what.find("syntax error"); cut != std::string::npos) what = what.substr(cut);
    loc.Fail(e.byte > 0 ? e.byte - 1 : 0, what);
  } catch (const json::exception& e) {
    // A number too large for a double, which the parser reports without a position.
    std::string what = e.what();
    if (const auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    loc.Fail(0, what);
  }
  if (!root.is_object()) loc.Fail(0, "a sound file must be an object with \"groups\"");
  std::vector<SoundGroup> groups;
  for (auto& [key, value] : root.items()) {
    const size_t keyAt = loc.Key(key, 0);
    if (key != "groups") loc.Fail(keyAt, "unknown key \"" + key + "\"");
    if (!value.is_object()) loc.Fail(keyAt, "groups must be an object of groups by name");
    for (auto& [name, g] : value.items()) groups.push_back(ReadGroup(loc, name, g, loc.Key(name, keyAt)));
  }
  return groups;
}

}  // namespace Engine
