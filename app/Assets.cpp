/*
 * Finds the assets folder and turns scene.json into checked JSON. The accepted keys are data: a
 * schema whose leaves name a kind of value, plus a few named shapes it can refer to. Loading reads
 * the file, parses it into a document that knows its positions, then walks document and schema
 * together, throwing at the first mismatch. The JSON comes back as written, with no defaults
 * filled in, so each reader supplies its own fallback.
 */
#include "app/Assets.h"

#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/core/DataFile.h"
#include "engine/core/Json.h"
#include "engine/tween/Ease.h"

namespace Ostra::App {

std::string AssetsDir() {
  // An empty variable counts as unset. The null test has to come first, because getenv returns
  // null for a missing name.
  if (const char* env = std::getenv("OSTRA_ASSETS"); env && *env) return env;
  return OSTRA_ASSETS_DIR;
}

namespace {

// Every key scene.json may hold, with the kind of its value; an object is a
// section. A key left out takes the scene's built-in value.
constexpr const char* kSceneSchema = R"({
  "format": "format",
  "transition": { "inDuration": "seconds", "outDuration": "seconds", "inEase": "ease", "outEase": "ease",
                  "colour": "colour" },
  "level": { "completedSound": "sound", "failedSound": "sound", "music": "sound", "colouringBlocks": "bool",
             "passedColour": "colour" },
  "input": { "fingerUpRequired": "bool", "distanceMin": "distance", "useTimeout": "bool", "timeout": "seconds" },
  "player": { "moveSpeed": "travel", "movedSound": "sound" },
  "camera": { "fieldOfView": "angle", "blend": "seconds", "zLimit": "vec2", "deadZone": "vec2",
              "deadZoneCoverSpeed": "speed",
              "rigs": { "Default": "rig", "FrontView": "rig", "TiltedView": "rig", "TiltedZoomedView": "rig",
                        "Victory": "rig" } },
  "light": { "euler": "vec3", "intensity": "number" },
  "screens": {
    "buttonSound": "sound",
    "canvas": { "referenceResolution": "vec2", "sortingOrder": "integer" },
    "safeArea": { "top": "number", "bottom": "number", "side": "number", "notch": "number" },
    "caption": "panel",
    "restartButton": "panel",
    "completed": { "animateIn": "seconds", "animateOut": "seconds", "showDelay": "seconds",
                   "delayToLoadNextLevel": "seconds", "delayForGemContainerToPop": "seconds",
                   "scaleUpGemContainer": "seconds", "scaleDownGemContainer": "seconds", "nextButtonHide": "seconds" },
    "failed": "panel",
    "select": { "animateIn": "seconds", "animateOut": "seconds", "showDelay": "seconds", "pageDuration": "seconds" },
    "settings": "panel",
    "stars": { "firstDelay": "seconds", "interval": "seconds", "pop": "seconds" },
    "hint": { "stroke": "number", "period": "seconds" },
    "saveNotice": { "animateIn": "seconds", "animateOut": "seconds", "showDelay": "seconds", "duration": "seconds" }
  },
  "gems": {
    "collectSound": "sound",
    "bankedSound": "sound",
    "label": { "animateIn": "seconds", "animateOut": "seconds", "showDelay": "seconds",
               "delayBeforeUpdateText": "seconds" },
    "burst": { "count": "count", "lifetime": "seconds", "speedMin": "number", "speedMax": "number",
               "sizeMin": "number", "sizeMax": "number", "drag": "number", "emitDuration": "seconds",
               "collectionForce": "number", "absorbRadius": "number", "fieldDrag": "number" }
  }
})";

// Named shapes used more than once.
constexpr const char* kSceneShapes = R"({
  "rig": { "offset": "vec3", "lookAt": "vec3", "fieldOfView": "angle", "damping": "vec3" },
  "panel": { "animateIn": "seconds", "animateOut": "seconds", "showDelay": "seconds" }
})";

const nlohmann::json& Shapes() {
  // Parsed once, on first use. Handing out the same object each time also matters to CheckValue,
  // which compares iterators taken from two separate calls.
  static const nlohmann::json shapes = nlohmann::json::parse(kSceneShapes);
  return shapes;
}

// Bound for values with no natural limit; 1e6 is exact in a float, so the casts below lose
// nothing.
constexpr double kBig = 1e6;

// Declared ahead because sections and values check each other recursively.
void CheckValue(const Engine::JsonValue& v, const nlohmann::json& shape);

void CheckSection(const Engine::JsonValue& v, const nlohmann::json& shape) {
  std::vector<std::string> keys;
  for (auto it = shape.begin(); it != shape.end(); ++it) keys.push_back(it.key());
  // Must run before the loop: once unknown keys are refused, shape.at(key) below finds every
  // member. Only members present in the file are visited, so a missing key passes.
  v.AllowOnly(keys);
  for (auto& [key, member] : v.Members()) CheckValue(member, shape.at(key));
}

void CheckValue(const Engine::JsonValue& v, const nlohmann::json& shape) {
  if (shape.is_object()) return CheckSection(v, shape);
  const std::string kind = shape.get<std::string>();
  // Named shapes are tried before the plain kinds. For example, "Default" under "rigs" has the
  // kind "rig", which is found here and checked as a section, whose "offset" then comes back as
  // "vec3" and needs three numbers. A new kind needs a branch below or an entry in kSceneShapes.
  if (auto named = Shapes().find(kind); named != Shapes().end()) return CheckSection(v, *named);
  if (kind == "format") {
    if (v.Raw() != 1) v.Fail("\"format\" must be the integer 1, not " + Engine::Brief(v.Raw()));
  } else if (kind == "seconds") {
    v.Number(0, 3600);
  } else if (kind == "distance" || kind == "speed") {
    v.Number(0, kBig);
  } else if (kind == "travel") {
    // A slide lasts its length over this speed, so none is no slide at all.
    v.Number(0.001, kBig);
  } else if (kind == "angle") {
    // Stays inside 0 to 180 degrees, since a perspective view's tan(angle / 2) is zero at one end
    // and unbounded at the other.
    v.Number(1, 179);
  } else if (kind == "number") {
    v.Number(-kBig, kBig);
  } else if (kind == "integer") {
    v.Integer(-100000, 100000);
  } else if (kind == "count") {
    v.Integer(0, 100000);
  } else if (kind == "bool") {
    v.Bool();
  } else if (kind == "ease") {
    // The same lookup the scene uses later, so a name accepted here also resolves there.
    v.Named(Engine::EaseFromName, "ease", Engine::EaseNameList());
  } else if (kind == "sound") {
    const std::string name = v.String();
    // With no sound groups loaded, only the string type is checked. RegisterGameScenes therefore
    // loads sounds.json before the scene's tunables.
    if (!Engine::Audio::GroupNames().empty() && !Engine::Audio::HasGroup(name))
      v.Fail("\"" + v.Name() + "\": no sound group " + Engine::Quoted(name) + " in sounds.json");
  } else if (kind == "colour") {
    // Alpha may be left out: TunableColour reads [1, 0.7, 0.4] as having alpha 1.
    v.Floats(3, 4, 0, 1);
  } else if (kind == "vec2") {
    v.Floats(2, 2, static_cast<float>(-kBig), static_cast<float>(kBig));
  } else if (kind == "vec3") {
    v.Floats(3, 3, static_cast<float>(-kBig), static_cast<float>(kBig));
  }
}

}  // namespace

nlohmann::json ParseSceneTunables(std::string_view text, const std::string& file) {
  static const nlohmann::json schema = nlohmann::json::parse(kSceneSchema);
  Engine::JsonDocument doc(text, file);
  // Throws on bad content, so the return below is reached only with a document that matched the
  // schema.
  CheckValue(doc.Root(), schema);
  return doc.Json();
}

nlohmann::json LoadSceneTunables(const std::string& path) {
  const Engine::DataFile::Result file = Engine::DataFile::Read(path);
  // An unreadable file has no position to report, so 1:1 stands in, and callers get the same error
  // type as for bad content.
  if (!file) throw Engine::DataError(path, 1, 1, "cannot read the file: " + file.error);
  return ParseSceneTunables(file.text, path);
}

}  // namespace Ostra::App
