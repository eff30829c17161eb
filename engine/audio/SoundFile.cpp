/*
 * Turns the JSON text of a sound file into a list of sound groups, or throws at the first mistake.
 * ParseSoundFile walks the root, ReadGroup reads each named group and ReadVariation each clip in
 * it, with PositiveNumber checking the numeric fields apart from the seed. The checks rely on Fail
 * and FailKey not returning, as the lines after them use the value at once. Groups go back to the
 * caller together, so a failure hands over none of them.
 */
#include "engine/audio/SoundFile.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Json.h"

namespace Engine {

namespace {

// A member's mistakes point at its key, an element's at the element.
float PositiveNumber(const JsonValue& v, const char* what, bool zeroAllowed) {
  // Read as a double first, so the limits are tested before narrowing: 1e39 fits a double but not
  // a float and is refused.
  if (!v.Raw().is_number()) v.FailKey(std::string(what) + " must be a number");
  const double d = v.Raw().get<double>();
  if (!std::isfinite(d) || d < 0.0 || (!zeroAllowed && d == 0.0))
    v.FailKey(std::string(what) + (zeroAllowed ? " must not be negative" : " must be greater than 0"));
  // Beyond a float it would be played as infinity.
  if (d > std::numeric_limits<float>::max()) v.FailKey(std::string(what) + " must be at most 3.4e38");
  return static_cast<float>(d);
}

SynthParams ReadVariation(const JsonValue& v) {
  if (!v.Raw().is_object()) v.Fail("a variation must be an object");
  SynthParams p;
  bool haveKind = false;
  // Music loops run longer than effects.
  const nlohmann::json* synth = v.Raw().contains("synth") ? &v.Raw()["synth"] : nullptr;
  const bool loop = synth && synth->is_string() && synth->get<std::string>() == "loop";
  const float longest = loop ? 30.0f : 5.0f;
  for (auto& [key, value] : v.Members()) {
    if (key == "synth") {
      if (!value.Raw().is_string()) value.FailKey("synth must be a string");
      auto kind = SynthKindFromName(value.Raw().get<std::string>());
      // The names in this message are typed by hand and must be kept in step with the table in
      // Synth.cpp.
      if (!kind)
        value.FailKey("unknown synth " + Quoted(value.Raw().get<std::string>()) +
                      " (swoosh, thud, chime, clang, blade, door, pop, click, tone, fall, loop)");
      p.kind = *kind;
      haveKind = true;
    } else if (key == "duration") {
      p.duration = PositiveNumber(value, "duration", false);
      if (p.duration > longest)
        value.FailKey(loop ? "a loop's duration must be at most 30 seconds" : "duration must be at most 5 seconds");
    } else if (key == "frequency") {
      p.frequency = PositiveNumber(value, "frequency", false);
      // This stays below 22050 Hz, half the 44100 Hz at which Audio renders clips.
      if (p.frequency > 20000.0f) value.FailKey("frequency must be at most 20000 Hz");
    } else if (key == "seed") {
      const nlohmann::json& n = value.Raw();
      // Whole numbers from 0 to 4294967295 pass. The JSON library stores 1.0 as a floating-point
      // number, so that is refused too.
      if (!n.is_number_integer() || (!n.is_number_unsigned() && n.get<long long>() < 0) ||
          n.get<unsigned long long>() > UINT32_MAX)
        value.FailKey("seed must be a non-negative integer");
      p.seed = static_cast<uint32_t>(n.get<unsigned long long>());
    } else {
      value.FailKey("unknown key " + Quoted(key) + " in a variation");
    }
  }
  // Duration, frequency and seed may be left out and keep their SynthParams defaults, but the kind
  // has none to fall back on.
  if (!haveKind) v.Fail("a variation needs a synth");
  return p;
}

SoundGroup ReadGroup(const std::string& name, const JsonValue& g) {
  if (name.empty()) g.FailKey("a group needs a name");
  if (!g.Raw().is_object()) g.FailKey("group " + Quoted(name) + " must be an object");
  SoundGroup group;
  group.name = name;
  bool haveVariations = false;
  for (auto& [key, value] : g.Members()) {
    if (key == "volume") {
      // Zero is a valid, silent volume, while a pitch of zero is refused because a playback rate
      // must be positive.
      group.volume = PositiveNumber(value, "volume", true);
    } else if (key == "pitch") {
      group.pitch = PositiveNumber(value, "pitch", false);
    } else if (key == "variations") {
      // An empty array is caught here, where the message can point into the file; AddGroup would
      // refuse it without a position.
      if (!value.Raw().is_array() || value.Raw().empty()) value.FailKey("variations must be a non-empty array");
      for (const JsonValue& v : value.Elements()) group.variations.push_back(ReadVariation(v));
      haveVariations = true;
    } else {
      value.FailKey("unknown key " + Quoted(key) + " in group " + Quoted(name));
    }
  }
  if (!haveVariations) g.FailKey("group " + Quoted(name) + " has no variations");
  return group;
}

}  // namespace

std::vector<SoundGroup> ParseSoundFile(std::string_view text, std::string_view fileName) {
  const JsonDocument doc(text, std::string(fileName));
  const JsonValue root = doc.Root();
  if (!root.Raw().is_object()) root.Fail("a sound file must be an object with \"groups\"");
  std::vector<SoundGroup> groups;
  for (auto& [key, value] : root.Members()) {
    if (key != "groups") value.FailKey("unknown key " + Quoted(key));
    if (!value.Raw().is_object()) value.FailKey("groups must be an object of groups by name");
    for (auto& [name, g] : value.Members()) groups.push_back(ReadGroup(name, g));
  }
  // Without it every sound name elsewhere would go unchecked and unheard.
  if (!root.Find("groups")) root.Fail("a sound file must be an object with \"groups\"");
  return groups;
}

}  // namespace Engine
