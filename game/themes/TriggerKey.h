#pragma once
// A theme key: one value per dimension, CreateNew meaning any value. Keys have
// no equality of their own; maps hold them by shared pointer and so compare
// them by identity, and two keys with equal fields are two entries.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/themes/ThemeStyles.h"

namespace Halvik::Ostra {

class TriggerKey {
 public:
  ::ColorCombinations ColorCombinations = ::ColorCombinations::CreateNew;
  Ostra::CameraStyle CameraStyle = Ostra::CameraStyle::CreateNew;
  Ostra::EnvironmentStyle EnvironmentStyle = Ostra::EnvironmentStyle::CreateNew;

  // "(Purple, TiltedView, RoofTop1)": colours, camera, environment.
  std::string ToString() const;
};

using TriggerKeyRef = std::shared_ptr<TriggerKey>;

// Stored as {"ColorCombinations": "Purple", "CameraStyle": "TiltedView",
// "EnvironmentStyle": "RoofTop1"}; an absent dimension is CreateNew, an
// unknown name throws std::invalid_argument.
void to_json(nlohmann::json& j, const TriggerKey& k);
void from_json(const nlohmann::json& j, TriggerKey& k);

}  // namespace Halvik::Ostra

namespace nlohmann {
// Map keys load as fresh key objects.
template <>
struct adl_serializer<Halvik::Ostra::TriggerKeyRef> {
  static void to_json(json& j, const Halvik::Ostra::TriggerKeyRef& k);
  static void from_json(const json& j, Halvik::Ostra::TriggerKeyRef& k);
};
}  // namespace nlohmann
