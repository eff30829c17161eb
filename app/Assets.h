#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Ostra::App {
// The assets folder: $OSTRA_ASSETS when set, else the one the build was made from.
std::string AssetsDir();

// The level scene's tunables (assets/scene.json), read strictly: an unknown
// key, a value of the wrong kind or range, an unknown ease or sound group name
// is refused with Engine::DataError "FILE:ROW:COL: message". Every key the
// scene reads is listed, with its kind, in the schema in Assets.cpp; a key
// left out takes the scene's built-in value.
nlohmann::json ParseSceneTunables(std::string_view text, const std::string& file);
nlohmann::json LoadSceneTunables(const std::string& path);
}  // namespace Ostra::App
