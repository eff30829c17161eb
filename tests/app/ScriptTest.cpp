/*
 * Exercises the two stages an input script goes through. ParseScript turns the text into steps
 * with absolute times and rejects malformed lines; CheckScript then takes those steps and asks the
 * callbacks in ScriptNames whether the press and debug names exist. Both report a failure by
 * throwing ScriptError, whose message starts with the script's name and the line number, so the
 * tests compare message text.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

using namespace Ostra::App;

namespace {

TEST(ScriptTest, ParsesEveryStepWithAbsoluteAndRelativeTimes) {
  const auto steps = ParseScript(
      "# a comment\n"
      "0.5 swipe Up\n"
      "\n"
      "+0.25 key Left   # trailing comment\n"
      "2 drag 10 20 30 40 0.2\n"
      "3 tap 5 6\n"
      "+1 press NextButton\n"
      "5 debug LevelNumber=3\n"
      "5 debug NextLevel\n"
      "9 end\n",
      "s.txt");
  // Ten lines give eight steps, as the comment line and the blank line make none.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Swipe);
  EXPECT_EQ(steps[0].name, "Up");
  // A time with a plus sign counts from the step before it: 0.5 + 0.25 here, and 3 + 1 for the
  // press step below.
  EXPECT_DOUBLE_EQ(steps[1].time, 0.75);
  EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Drag);
  EXPECT_FLOAT_EQ(steps[2].to.y, 40.0f);
  EXPECT_DOUBLE_EQ(steps[2].duration, 0.2);
  EXPECT_DOUBLE_EQ(steps[4].time, 4.0);
  // hasValue tells "LevelNumber=3" from a bare "NextLevel".
  EXPECT_TRUE(steps[5].hasValue);
  EXPECT_EQ(steps[5].value, "3");
  EXPECT_FALSE(steps[6].hasValue);
  EXPECT_EQ(steps[7].kind, ScriptStep::Kind::End);
}

TEST(ScriptTest, MalformedLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 swipe Sideways\n", "s.txt:1: unknown direction"},
      {"\n\nsoon swipe Up\n", "s.txt:3: \"soon\" is not a time"},
      {"-1 swipe Up\n", "s.txt:1: \"-1\" is not a time"},
      {"1 jump\n", "s.txt:1: unknown command \"jump\""},
      {"1\n", "s.txt:1: a step needs a time and a command"},
      {"1 drag 1 2 3\n", "s.txt:1: drag takes X0 Y0 X1 Y1 SECONDS"},
      {"1 drag 1 2 3 4 x\n", "s.txt:1: \"x\" is not a number"},
      {"1 key Q\n", "s.txt:1: unknown key \"Q\""},
      {"1 tap 1\n", "s.txt:1: tap takes X Y"},
      {"1 debug LevelNumber=\n", "s.txt:1: debug LevelNumber= needs a value"},
      {"1 end now\n", "s.txt:1: end takes nothing"},
      {"1 swipe Up\n2 swipe\n", "s.txt:2: swipe takes one direction"},
      {"1 press Next-Button\n", "s.txt:1: press needs a button name, not \"Next-Button\""},
      {"1 debug =3\n", "s.txt:1: debug needs an option name"},
      {"1 debug Level.Number=3\n", "s.txt:1: debug needs an option name, not \"Level.Number\""},
      // Tokens are quoted as a short excerpt, bytes that are no printable ASCII escaped.
      {"\x01\xff\"\\ swipe Up\n", "s.txt:1: \"\\x01\\xff\\\"\\\\\" is not a time"},
      {"1 swipe UpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUp\n",
       "s.txt:1: unknown direction \"UpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUpUp...\" (Up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseScript(c.text, "s.txt");
      // FAIL returns from the test, so the cases after an accepted one are not run.
      FAIL() << "accepted";
    } catch (const ScriptError& e) {
      // rfind with position 0 matches only at the start, so an expected text may stop before the
      // message does, as the one ending in "(Up" does.
      EXPECT_EQ(e.message.rfind(c.expected, 0), 0u) << e.message;
    }
  }
}

TEST(ScriptTest, PressAndDebugStepsAreCheckedAgainstTheSceneAndTheFirstLineThatFailsIsNamed) {
  std::vector<std::string> asked;
  ScriptNames names;
  // A callback returns an empty string to accept a name, or the reason that ends the message. Each
  // call is also recorded, so the order of the questions can be checked.
  names.press = [&](const std::string& b) -> std::string {
    asked.push_back("press " + b);
    return b == "Ok" ? "" : "no such button";
  };
  names.debug = [&](const std::string& n, const std::string& v, bool h) -> std::string {
    asked.push_back("debug " + n + (h ? "=" + v : ""));
    return n == "Fine" ? "" : "not here";
  };
  // The message quotes the first 40 characters of a value and then "...", so neither the rest of
  // the 5000 nor the control byte at the end shows up.
  const std::string longValue = std::string(5000, 'x') + "\x01";
  const struct {
    std::string text;
    std::string expected;  // "" when the script passes
  } cases[] = {
      {"1 press Ok\n2 debug Fine=3\n3 debug Fine\n4 swipe Up\n5 end\n", ""},
      {"1 swipe Up\n2 press Nope\n3 debug Bad\n", "s.txt:2: press Nope: no such button"},
      {"# first\n1 debug Fine\n+1 debug Bad=7\n", "s.txt:3: debug Bad=7: not here"},
      {"1 debug Bad=" + longValue + "\n", "s.txt:1: debug Bad=" + std::string(40, 'x') + "...: not here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto steps = ParseScript(c.text, "s.txt");
    try {
      CheckScript(steps, "s.txt", names);
      // Reached only when nothing was thrown, which is right just for the case that expects no
      // message.
      EXPECT_EQ(c.expected, "") << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.message, c.expected);
    }
  }
  // These three come from the first case, which asks in script order and passes "=3" on only where
  // the step has a value.
  EXPECT_EQ(asked.front(), "press Ok");
  EXPECT_EQ(asked[1], "debug Fine=3");
  EXPECT_EQ(asked[2], "debug Fine");
  // Standard input is named as the parser names it; checks not set pass every name.
  const auto steps = ParseScript("1 press Nope\n", "<stdin>");
  try {
    CheckScript(steps, "-", names);
    // Unlike FAIL, this does not return, so the last check still runs.
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message, "<stdin>:1: press Nope: no such button");
  }
  EXPECT_NO_THROW(CheckScript(ParseScript("1 press Nope\n2 debug Bad\n", "s.txt"), "s.txt", ScriptNames{}));
}

}  // namespace
