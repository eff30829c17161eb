/*
 * Checks how a map keyed by theme picks the entry for the current theme. Keys are tried in the
 * order they were added, and the first one whose three fields each equal the current value or hold
 * CreateNew wins, however general it is. The lookup returns the stored key object, which then
 * serves to read the value with At. One test fills the map by Set, the other by Load from two
 * parallel lists.
 */
#include "game/themes/ThemeQueryMap.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/themes/ThemeRendererMap.h"

using namespace Halvik::Ostra;
using C = ColorCombinations;
using S = CameraStyle;
using E = EnvironmentStyle;

namespace {

struct NameMap : ThemeQueryMap<std::string> {};

// In the first case both keys fit the current theme, yet index 0 wins although key 1 names all
// three fields exactly. A fallback therefore has to be placed last, or it hides the entries after
// it.
TEST(ThemeQueryMapTest, FirstFittingKeyWinsWithoutRankingBySpecificity) {
  struct Case {
    const char* what;
    std::vector<TriggerKey> keys;
    TriggerKey current;
    int expected;  // index of the key returned, -1 for none
  };
  const Case cases[] = {
      {"wildcard before exact", {{C::Purple, S::CreateNew, E::CreateNew}, {C::Purple, S::TiltedView, E::RoofTop1}},
       {C::Purple, S::TiltedView, E::RoofTop1}, 0},
      {"exact before wildcard", {{C::Purple, S::TiltedView, E::RoofTop1}, {C::Purple, S::CreateNew, E::CreateNew}},
       {C::Purple, S::TiltedView, E::RoofTop1}, 0},
      {"no colour fits", {{C::GreenField, S::CreateNew, E::CreateNew}}, {C::Purple, S::FrontView, E::OpenField1}, -1},
      {"empty map", {}, {C::Purple, S::FrontView, E::OpenField1}, -1},
      {"fallback placed last",
       {{C::LightBlue, S::CreateNew, E::CreateNew}, {C::CreateNew, S::CreateNew, E::CreateNew}},
       {C::Purple, S::FrontView, E::OpenField1}, 1},
      {"camera must fit", {{C::CreateNew, S::TiltedView, E::CreateNew}, {C::CreateNew, S::FrontView, E::CreateNew}},
       {C::Purple, S::FrontView, E::OpenField1}, 1},
      {"environment must fit", {{C::Purple, S::FrontView, E::RoofTop1}, {C::Purple, S::FrontView, E::OpenField1}},
       {C::Purple, S::FrontView, E::OpenField1}, 1},
  };
  for (const Case& c : cases) {
    NameMap map;
    // Keeps the very pointers given to the map, so the result can be compared by identity and not
    // just by equal fields.
    std::vector<TriggerKeyRef> keys;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      keys.push_back(std::make_shared<TriggerKey>(c.keys[i]));
      map.Set(keys.back(), "entry " + std::to_string(i));
    }
    const TriggerKeyRef found = map.GetTargetKeyBasedOnCurrentTheme(c.current);
    // The negative index is dealt with first, since converting -1 to size_t would give a huge
    // index.
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr) << c.what;
    } else {
      EXPECT_EQ(found, keys[static_cast<size_t>(c.expected)]) << c.what << ": the stored key object itself";
    }
  }
}

TEST(ThemeQueryMapTest, LoadedMapsMatchInFileOrderAndKeepTwinKeysApart) {
  // Twin keys are two entries; the first one in the file wins.
  const auto stored = nlohmann::json::parse(R"({
    "keyData": [{"ColorCombinations": "Purple"}, {"ColorCombinations": "Purple"}, {}],
    "valueData": [false, true, true]})");
  ThemeRendererMap map;
  // Fields left out of a stored key are read as CreateNew, so the empty third key fits any theme.
  map.Load(stored);
  ASSERT_EQ(map.Count(), 3u);
  TriggerKeyRef key = map.GetTargetKeyBasedOnCurrentTheme({C::Purple, S::TiltedView, E::RoofTop1});
  ASSERT_NE(key, nullptr);
  // The twins hold false and true, so false shows that the first one was chosen.
  EXPECT_FALSE(map.At(key));
  key = map.GetTargetKeyBasedOnCurrentTheme({C::GreenField, S::TiltedView, E::RoofTop1});
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(map.At(key)) << "the all-any key serves as the fallback";
  // Saving writes the wildcard fields out in full and keeps the order and both twins.
  EXPECT_EQ(map.Save(), nlohmann::json::parse(R"({
    "keyData": [
      {"ColorCombinations": "Purple", "CameraStyle": "CreateNew", "EnvironmentStyle": "CreateNew"},
      {"ColorCombinations": "Purple", "CameraStyle": "CreateNew", "EnvironmentStyle": "CreateNew"},
      {"ColorCombinations": "CreateNew", "CameraStyle": "CreateNew", "EnvironmentStyle": "CreateNew"}],
    "valueData": [false, true, true]})"));
  EXPECT_THROW(map.Load(nlohmann::json::parse(R"({"keyData": [{"CameraStyle": "Sideways"}], "valueData": [true]})")),
               std::invalid_argument);
}

}  // namespace
