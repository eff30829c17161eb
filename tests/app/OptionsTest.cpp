/*
 * Feeds the option parser one long command line and an empty one and reads fields back, then hands
 * it argument lists it must refuse by throwing UsageError.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using namespace Ostra::App;

namespace {

TEST(OptionsTest, ReadsEveryFlag) {
  const Options o = ParseOptions({"--headless", "--pack", "p.json", "--data-dir", "d", "--script", "-", "--trace", "-",
                                  "--seconds", "2.5", "--seed", "9", "--screen", "720x1280", "--dpi", "96.5"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.pack, "p.json");
  EXPECT_EQ(o.script, "-");
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(*o.seed, 9u);
  EXPECT_EQ(o.screenWidth, 720);
  EXPECT_EQ(o.screenHeight, 1280);
  EXPECT_FLOAT_EQ(o.dpi.value_or(0), 96.5f);
  EXPECT_FALSE(ParseOptions({}).dpi) << "no --dpi: the display's own density";
}

TEST(OptionsTest, UsageErrors) {
  // Range counts as well as form: "0x100" is a width of 0 and a height of 100, not a hexadecimal
  // number. The last two lists hold options that may not be combined.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "ten"}, {"--screen", "720"},
      {"--screen", "0x100"}, {"--seed", "-3"}, {"--dpi", "0"}, {"--dpi", "-20"}, {"--pack", "a", "--level", "b"}, {"--headless", "--screenshot", "x.png"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    EXPECT_THROW(ParseOptions(args), UsageError);
  }
}

}  // namespace
