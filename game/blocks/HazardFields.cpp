/*
 * Converts eases and animation curves between JSON and engine values, reporting unusable input as
 * a FieldError that names the accepted form.
 */
#include "game/blocks/HazardFields.h"

#include "engine/core/Json.h"

namespace Halvik::Ostra::Blocks {

Engine::Ease ParseEase(const nlohmann::json& v) {
  // Needs a string: get_ref throws the JSON library's own type error otherwise, which is why
  // EaseField calls Require first.
  const std::string& name = v.get_ref<const std::string&>();
  if (std::optional<Engine::Ease> e = Engine::EaseFromName(name)) return *e;
  throw Engine::FieldError(Engine::Quoted(name) + " is no ease (" + Engine::EaseNameList() + ")");
}

Engine::AnimationCurve ParseCurve(const nlohmann::json& v) {
  auto keys = v.find("keys");
  if (keys == v.end() || !keys->is_array() || keys->empty())
    throw Engine::FieldError("a curve needs \"keys\": [[time, value, inTangent, outTangent], ...]");
  Engine::AnimationCurve curve;
  for (const auto& k : *keys) {
    if (!k.is_array() || k.size() < 2 || k.size() > 4)
      throw Engine::FieldError("a curve key is [time, value] or [time, value, inTangent, outTangent], not " + Engine::Brief(k));
    for (const auto& x : k)
      if (!x.is_number()) throw Engine::FieldError("a curve key holds numbers, not " + Engine::Brief(k));
    // Left-out tangents stay zero: [0.5, 2] becomes time 0.5, value 2 with both tangents 0, and a
    // third number sets only inTangent.
    Engine::Keyframe f{k[0].get<float>(), k[1].get<float>(), 0.0f, 0.0f};
    if (k.size() > 2) f.inTangent = k[2].get<float>();
    if (k.size() > 3) f.outTangent = k[3].get<float>();
    curve.AddKey(f);
  }
  return curve;
}

// Writes all four numbers of a key, even zero tangents, in the order ParseCurve reads them.
nlohmann::json WriteCurve(const Engine::AnimationCurve& c) {
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& k : c.Keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return {{"keys", keys}};
}

}  // namespace Halvik::Ostra::Blocks
