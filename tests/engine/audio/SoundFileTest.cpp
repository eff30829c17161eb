// Reading sound files: what a designer writes, and how a mistake is reported.
#include <filesystem>

#include "engine/audio/Audio.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Feeds JSON text to the group loader and checks both outcomes: groups that can be looked up by
// name, or an AudioDataError whose text starts with the place of the mistake. The name passed
// beside the text is what the error reports as its file, so no real file is needed. Loads add up
// within a test, which the replacement check relies on.
class SoundFileTest : public TestSupport::EngineTest {};

TEST_F(SoundFileTest, GroupsTakeDefaultsAndReplaceOnesOfTheSameName) {
  Audio::LoadGroupsFromText(R"({"groups": {
      "Click": {"variations": [{"synth": "click"}]},
      "Swoosh": {"volume": 0.4, "pitch": 1.2, "variations": [
          {"synth": "swoosh", "duration": 0.3, "frequency": 800, "seed": 5}, {"synth": "swoosh"}]}}})",
                            "a.json");
  const SoundGroup* click = Audio::FindGroup("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_FLOAT_EQ(click->volume, 1.0f);
  EXPECT_FLOAT_EQ(click->pitch, 1.0f);
  const SoundGroup* swoosh = Audio::FindGroup("Swoosh");
  ASSERT_NE(swoosh, nullptr);
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(swoosh->variations.size(), 2u);
  EXPECT_FLOAT_EQ(swoosh->volume, 0.4f);
  EXPECT_FLOAT_EQ(swoosh->pitch, 1.2f);
  EXPECT_EQ(swoosh->variations[0].kind, SynthKind::Swoosh);
  EXPECT_FLOAT_EQ(swoosh->variations[0].duration, 0.3f);
  EXPECT_FLOAT_EQ(swoosh->variations[0].frequency, 800.0f);
  EXPECT_EQ(swoosh->variations[0].seed, 5u);

  Audio::LoadGroupsFromText(R"({"groups": {"Click": {"volume": 0.2, "variations": [{"synth": "pop"}]}}})", "b.json");
  // Click is looked up again instead of read through the earlier pointer, so the check does not
  // depend on that pointer outliving the replacement.
  EXPECT_FLOAT_EQ(Audio::FindGroup("Click")->volume, 0.2f);
  EXPECT_EQ(Audio::FindGroup("Click")->variations[0].kind, SynthKind::Pop);
  EXPECT_TRUE(Audio::HasGroup("Swoosh")) << "groups of other names stay";
}

TEST_F(SoundFileTest, MistakesAreRefusedWithTheirPlace) {
  struct Case {
    const char* text;
    // Columns count from 1 and mostly point at the opening quote of the offending key: in the
    // empty variations case, two spaces, "A", a colon, a space and a brace fill columns 1 to 8,
    // giving 2:9. A number too large even for a double is reported at the number itself, 1:29,
    // while 1e300, too large only for a float, is reported at its key, 1:19.
    const char* where;    // FILE:ROW:COL
    const char* message;  // part of the message
  } cases[] = {
      {"{\"groups\": {\n  \"A\": {\"variations\": [{\"synth\": \"tone\"}],}\n}}", "s.json:2:", "syntax error"},
      {"[1, 2]", "s.json:1:1", "must be an object"},
      {"{}", "s.json:1:1", "must be an object with \"groups\""},
      {"{\"group\": {}}", "s.json:1:2", "unknown key \"group\""},
      {"{\"groups\": {\n  \"A\": {\"volume\": 1}\n}}", "s.json:2:3", "has no variations"},
      {"{\"groups\": {\n  \"A\": {\"variations\": []}\n}}", "s.json:2:9", "non-empty"},
      {"{\"groups\": {\n  \"A\": {\"volume\": -1, \"variations\": [{\"synth\": \"tone\"}]}\n}}", "s.json:2:9",
       "must not be negative"},
      {"{\"groups\": {\n  \"A\": {\"pitch\": 0, \"variations\": [{\"synth\": \"tone\"}]}\n}}", "s.json:2:9",
       "greater than 0"},
      {"{\"groups\": {\"A\": {\"variations\": [\n  {\"synth\": \"tone\"},\n  {\"synth\": \"flute\"}]}}}",
       "s.json:3:4", "unknown synth \"flute\""},
      {"{\"groups\": {\"A\": {\"variations\": [\n  {\"duration\": 1}]}}}", "s.json:2:3", "needs a synth"},
      {"{\"groups\": {\"A\": {\"variations\": [{\"synth\": \"tone\",\n \"duraton\": 1}]}}}", "s.json:2:2",
       "unknown key \"duraton\""},
      {"{\"groups\": {\"A\": {\"variations\": [{\"synth\": \"tone\", \"duration\": 9}]}}}", "s.json:1:52",
       "at most 5 seconds"},
      {"{\"groups\": {\"A\": {\"variations\": [{\"synth\": \"tone\", \"seed\": -3}]}}}", "s.json:1:52",
       "non-negative integer"},
      {"{\"groups\": {\"A\": {\"pitch\": 1e300, \"variations\": [{\"synth\": \"tone\"}]}}}", "s.json:1:19",
       "pitch must be at most 3.4e38"},
      {"{\"groups\": {\"A\": {\"volume\": 1e999, \"variations\": [{\"synth\": \"tone\"}]}}}", "s.json:1:29",
       "number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Audio::LoadGroupsFromText(c.text, "s.json");
      // Reached only when the load did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const AudioDataError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // the first case uses that to leave its column open.
      EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    // Groups are not cleared between cases, so one left behind by a refused file would show here.
    EXPECT_TRUE(Audio::GroupNames().empty()) << "a refused file adds nothing";
  }
}

TEST_F(SoundFileTest, AMissingFileIsRefused) {
  const std::string path = (std::filesystem::temp_directory_path() / "ostra-no-such-sounds.json").string();
  EXPECT_THROW(Audio::LoadGroups(path), AudioDataError);
}

}  // namespace
