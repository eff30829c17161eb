// The strict JSON reader: where values are written, what it refuses, and what
// a message quotes of hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Json.h"

using namespace Engine;

namespace {

// Only constructs the document, so it reports what the parser itself refuses, not failures of
// typed reads. A text that parses gives "accepted", which lets a table of expected messages also
// hold texts that must pass.
std::string ErrorOf(std::string_view text, const std::string& file = "f.json") {
  try {
    JsonDocument doc(text, file);
  } catch (const DataError& e) {
    return e.what();
  }
  return "accepted";
}

// Gives the position as "line:column", both counted from 1, so an expectation reads as one short
// string.
std::string At(const JsonDocument& doc, const nlohmann::json& v) {
  const auto p = doc.ValuePos(v);
  return std::to_string(p.line) + ":" + std::to_string(p.col);
}

std::string KeyAt(const JsonDocument& doc, const nlohmann::json& v) {
  const auto p = doc.KeyPos(v);
  return std::to_string(p.line) + ":" + std::to_string(p.col);
}

// Reads go down from the root by member, and the permitted range is given where the number is
// taken: 0.6 lies within 0 to 60.
TEST(JsonTest, UsageExample) {
  JsonDocument doc(R"({"format": 1, "transition": {"inDuration": 0.6}})", "assets/scene.json");
  JsonValue root = doc.Root();
  root.AllowOnly({"format", "transition"});
  EXPECT_FLOAT_EQ(root.Member("transition").Member("inDuration").Float(0, 60), 0.6f);
}

TEST(JsonTest, EveryKeyAndValueKeepsWhereItIsWritten) {
  // Elements of arrays that grow past their first capacity, nested arrays,
  // numbers followed directly by a bracket, and a multi-byte character that
  // counts as one column.
  const std::string text =
      "{\"a\": [1,2,3,4,5,6,7,8,9,10,[11,[12]],13],\n"
      " \"b\": {\"c\": \"\xC3\xA9\", \"d\":true},\n"
      "  \"\xC3\xA9\": [ {\"e\" :null} ]}";
  JsonDocument doc(text, "f.json");
  const nlohmann::json& j = doc.Json();
  EXPECT_EQ(At(doc, j), "1:1");
  EXPECT_EQ(At(doc, j["a"]), "1:7");
  EXPECT_EQ(KeyAt(doc, j["a"]), "1:2");
  EXPECT_EQ(At(doc, j["a"][0]), "1:8");
  // Each one-digit element and its comma take two columns, so index 9 starts at 8 + 2 * 9 = 26.
  // The number 10 is two digits wide, which puts the nested array at 29.
  EXPECT_EQ(At(doc, j["a"][9]), "1:26");
  EXPECT_EQ(At(doc, j["a"][10]), "1:29");
  EXPECT_EQ(At(doc, j["a"][10][1][0]), "1:34");
  EXPECT_EQ(At(doc, j["a"][11]), "1:39");
  EXPECT_EQ(At(doc, j["b"]["c"]), "2:13");
  // The accented character before this key is two bytes but one column. Counting bytes would give
  // 2:19.
  EXPECT_EQ(KeyAt(doc, j["b"]["d"]), "2:18");
  EXPECT_EQ(At(doc, j["b"]["d"]), "2:22");
  EXPECT_EQ(KeyAt(doc, j["\xC3\xA9"]), "3:3");
  EXPECT_EQ(At(doc, j["\xC3\xA9"][0]["e"]), "3:16");
  EXPECT_EQ(At(doc, doc.Nearest("/b/nothing/here")), "2:7") << "the nearest enclosing value";
  // The pointer names the inner array itself, so its own bracket is given and not that of the
  // array around it.
  EXPECT_EQ(At(doc, doc.Nearest("/a/10/1")), "1:33");
  // The array holds 12 elements, so index 99 is past its end; asking must answer false.
  EXPECT_FALSE(doc.Has("/a/99"));

  // A byte order mark takes no column.
  JsonDocument marked("\xEF\xBB\xBF {\"a\": 1}", "f.json");
  EXPECT_EQ(At(marked, marked.Json()), "1:2");
  EXPECT_EQ(At(marked, marked.Json()["a"]), "1:8");
}

// Every position recorded in each shipped data file is where its value (or
// its key) starts in the text.
TEST(JsonTest, EveryPositionInTheShippedFilesStartsItsValue) {
  // Turns a line and column back into a byte offset by walking the text. UTF-8 continuation bytes
  // (10xxxxxx) do not advance the column, as a character counts once. A position that never occurs
  // gives t.size(), which the ASSERT_LT below catches before the text is indexed.
  auto offset = [](std::string_view t, JsonDocument::Pos p) {
    int line = 1, col = 1;
    size_t i = 0;
    for (; i < t.size() && !(line == p.line && col == p.col); ++i) {
      if (t[i] == '\n') {
        ++line;
        col = 1;
      } else if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
        ++col;
      }
    }
    return i;
  };
  int files = 0;
  for (const auto& dir : {std::string(OSTRA_SOURCE_DIR) + "/assets", std::string(OSTRA_SOURCE_DIR) + "/assets/levels"})
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      // Binary mode keeps line endings as they are in the file, so offsets refer to the same bytes
      // the reader is given.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      JsonDocument doc(text, entry.path().string());
      // An explicit stack visits every value in the tree. It holds pointers into doc, which stay
      // valid because doc outlives the loop and is not changed.
      std::vector<const nlohmann::json*> todo{&doc.Json()};
      while (!todo.empty()) {
        const nlohmann::json& v = *todo.back();
        todo.pop_back();
        const size_t at = offset(text, doc.ValuePos(v));
        ASSERT_LT(at, text.size());
        const char c = text[at];
        const bool starts = v.is_object()    ? c == '{'
                            : v.is_array()   ? c == '['
                            : v.is_string()  ? c == '"'
                            : v.is_boolean() ? c == 't' || c == 'f'
                            : v.is_null()    ? c == 'n'
                                             : c == '-' || (c >= '0' && c <= '9');
        EXPECT_TRUE(starts) << v.type_name() << " at " << At(doc, v);
        if (v.is_object())
          for (auto it = v.begin(); it != v.end(); ++it) {
            // A key's position is looked up through the value it belongs to, and must be the
            // opening quote of the key.
            EXPECT_EQ(text[offset(text, doc.KeyPos(it.value()))], '"') << it.key();
            todo.push_back(&it.value());
          }
        else if (v.is_array())
          for (const auto& e : v) todo.push_back(&e);
      }
      ++files;
    }
  // Guards against passing without checking anything, as when the directories hold no JSON files.
  EXPECT_GT(files, 10);
}

// What a reading of the text gives: its outline, or its error.
std::string Outcome(const std::function<JsonDocument()>& read) {
  try {
    return read().Outline();
  } catch (const DataError& e) {
    return std::string("refused: ") + e.what();
  }
}

// Runs the same text through the normal constructor and through the general parser alone. A failed
// ASSERT_EQ leaves only this helper, so a caller that wants to stop has to check for the fatal
// failure itself.
void ExpectBothReadersAgree(const std::string& text, int maxDepth = JsonDocument::kMaxDepth) {
  const std::string quick = Outcome([&] { return JsonDocument(text, "f.json", maxDepth); });
  const std::string general = Outcome([&] { return JsonDocument::WithGeneralParser(text, "f.json", maxDepth); });
  ASSERT_EQ(quick, general) << "text: " << Excerpt(text, 200);
}

std::vector<std::pair<std::string, std::string>> DataFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* dir : {"/assets", "/assets/levels", "/tests/data/broken"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OSTRA_SOURCE_DIR) + dir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files.emplace_back(entry.path().string(),
                         std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
  // directory_iterator gives no fixed order. The mutation test picks files by count and draws from
  // one random sequence, so without sorting its mutations could change with the file system.
  std::sort(files.begin(), files.end());
  return files;
}

// The constructor reads plain text itself and leaves the rest to nlohmann's
// parser; both must give the same values at the same places, and the same
// error for every text either refuses.
TEST(JsonTest, TheQuickReaderAgreesWithTheGeneralParser) {
  // Texts with an embedded NUL are built with an explicit length, since the plain conversion from
  // a literal would stop at the NUL. The last rows sit on both sides of the depth limit of 32,
  // where an object counts as a level too: one object around 31 arrays is 32 deep, around 32
  // arrays 33.
  const std::string cases[] = {
      // numbers: the integer kinds, fractions and exponents through strtod,
      // too long to be sure of, out of range, and not numbers at all
      "[0, -0, 7, -7, 1.5, -1.5e3, 1E+2, 1e-2, 0.1, 2.5e-308, -0.0]",
      "[123456789012345678, -123456789012345678, 1234567890123456789, 18446744073709551615]",
      "[18446744073709551616, -9223372036854775808, -9223372036854775809, 99999999999999999999999]",
      "[1e400]", "[-1e400]", "[1e-400]", "[0.1234567890123456789012345678901234567890123456789012345678901234567890]",
      "[01]", "[-]", "[1.]", "[.5]", "[1e]", "[1e+]", "[+1]", "[-01]", "[1.5.3]", "[0x10]", "[Infinity]", "[NaN]",
      // strings: escapes, UTF-8 well and badly formed, raw control bytes
      R"(["a\nb\t\"q\"\\\/\b\f\r"])", R"(["\u0041\u00e9"])", R"(["\ud83d\ude00"])", R"(["\x"])", R"(["\)",
      "[\"\xC3\xA9\"]", "[\"\xC3\"]", "[\"\xC3(\"]", "[\"\xE0\x80\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xEF\xBF\xBF\"]",
      "[\"\xF0\x9F\x98\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\xC0\xAF\"]", "[\"\xFF\"]",
      "[\"tab\there\"]", "[\"line\nbreak\"]", std::string("[\"nul\0\"]", 8), "[\"open", "\"just a string\"",
      // structure
      "[1,]", "[,1]", "{,}", "{,\"a\":1}", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":}", "{1:2}", "[1 2]", "{}", "[]", "  {  }  ", " ", "", "nul", "nulls",
      "true", "true false", "[true]x", "[true],", "{\"a\":1}}", "[[[]]]", "[[],[[]],{}]", "{\"a\":1,\"a\":2}",
      "{\"a\":{\"b\":1},\"c\":{\"b\":2}}", std::string("[1]\0", 4), "\xEF\xBB\xBF[1]", "\xEF\xBB[1]", "\xEF\xBB\xBF",
      "{\"k\":\r\n\n  [\"\xC3\xA9\xC3\xA9\", {\"\xE2\x82\xAC\": 2}], \"z\"\t: null}",
      std::string(32, '[') + std::string(32, ']'), std::string(33, '[') + std::string(33, ']'),
      "{\"a\":" + std::string(31, '[') + std::string(31, ']') + "}", "{\"a\":" + std::string(32, '[') + std::string(32, ']') + "}",
  };
  for (const std::string& text : cases) ExpectBothReadersAgree(text);
  // A small limit brings the depth check into play on short texts: two levels against a limit of
  // one, then one level against zero.
  ExpectBothReadersAgree("[[1]]", 1);
  ExpectBothReadersAgree("[1]", 0);

  // Every data file, and each mutated at random places with the bytes that
  // matter to a reader.
  const std::string alphabet = std::string("{}[]\",:. \n\t\\/-+eE01239aftnlu\x7f\x80\xC3\xA9\xFF") + std::string(1, '\0');
  // The fixed seed makes a failing mutation come back on the next run of the same build over the
  // same files.
  std::mt19937 random(20261224);
  int quick = 0, files = 0;
  for (const auto& [path, text] : DataFiles()) {
    SCOPED_TRACE(path);
    ExpectBothReadersAgree(text);
    // The files in the broken directory need only give the same outcome from both readers; which
    // reader takes them is left open.
    if (path.find("/tests/data/broken/") == std::string::npos) {
      EXPECT_TRUE(JsonDocument::QuickReaderTakes(text)) << "a shipped file the general parser has to read";
      ++files;
    }
    // Picks the 1st, 9th, 17th shipped file and so on. Broken files do not raise the count, so
    // they go by the value the last shipped file left. An empty text is skipped because the modulo
    // by m.size() below would divide by zero.
    if (text.empty() || files % 8 != 1) continue;  // mutate every eighth file
    for (int i = 0; i < 150; ++i) {
      std::string m = text;
      for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
        const size_t at = random() % m.size();
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 4) {
          case 0: m[at] = c; break;
          case 1: m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), c); break;
          case 2: m.erase(at, 1 + random() % 3); break;
          // Copies up to 11 bytes of the text to another place in it, which can produce repeated
          // keys and misplaced brackets. substr returns a copy, so inserting into m does not
          // disturb the source.
          default: m.insert(at, m.substr(random() % m.size(), random() % 12)); break;
        }
        // An erase can remove the last byte, and the next edit takes a modulo by the size, so the
        // text must not stay empty.
        if (m.empty()) m = "[";
      }
      quick += JsonDocument::QuickReaderTakes(m);
      ExpectBothReadersAgree(m);
      // Stops at the first disagreement; otherwise the loops would go on after the helper's failed
      // assertion.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(files, 100);
  // A mutation the quick reader declines is read by the general parser on both sides and compares
  // equal trivially. This makes sure enough of them really tested the quick reader.
  EXPECT_GT(quick, 100) << "mutations the quick reader took";
}

TEST(JsonTest, MalformedTextIsRefusedAtItsPlace) {
  // In the last case the object is level 1 and its opening text takes 6 columns, so the 32nd
  // bracket is level 33 and stands at column 6 + 32 = 38.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\": [1, 2,]}", "f.json:1:13: malformed JSON: syntax error while parsing value"},
      {"{\"a\":\n  1e99999}", "f.json:2:3: malformed JSON: number overflow parsing '1e99999'"},
      {"{\"a\": 1,\n \"a\": 2}", "f.json:2:2: malformed JSON: duplicate key \"a\""},
      {"", "f.json:1:1: malformed JSON: syntax error while parsing value - unexpected end of input"},
      {std::string(32, '[') + std::string(32, ']'), "accepted"},
      {std::string(33, '[') + std::string(33, ']'), "f.json:1:33: malformed JSON: nesting deeper than 32 levels"},
      {"{\"a\": " + std::string(40, '['), "f.json:1:38: malformed JSON: nesting deeper than 32 levels"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // rfind with position 0 tests for a prefix: the expected text covers the place and the start
    // of the message, and the parser's further wording may follow.
    EXPECT_EQ(ErrorOf(text).rfind(expected, 0), 0u) << ErrorOf(text);
  }
}

TEST(JsonTest, HostileInputEndsInOneShortMessage) {
  // 100,000 nested brackets: refused at the 33rd, without recursion.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ErrorOf(deep), "f.json:1:33: malformed JSON: nesting deeper than 32 levels");
  // A megabyte-long token that is no JSON, and one with binary bytes: the
  // message quotes a short excerpt.
  const std::string longToken = "[" + std::string(1 << 20, 'x') + "]";
  const std::string e1 = ErrorOf(longToken);
  EXPECT_LT(e1.size(), 200u) << e1.substr(0, 300);
  EXPECT_NE(e1.find("malformed JSON"), std::string::npos) << e1;
  const std::string binary = std::string("[\"ab\x01\xff") + std::string(1 << 20, 'y');
  const std::string e2 = ErrorOf(binary);
  EXPECT_LT(e2.size(), 300u) << e2.substr(0, 400);
  EXPECT_EQ(e2.find('\x01'), std::string::npos) << "control bytes are escaped";
  EXPECT_EQ(e2.find('\xff'), std::string::npos);
}

TEST(JsonTest, ExcerptsAreShortAndEscaped) {
  EXPECT_EQ(Excerpt("Purple"), "Purple");
  // Quotes and backslashes get a backslash, while control bytes and bytes outside ASCII become \x
  // and two hex digits. Escaping works by byte, so the one accented character gives two escapes.
  EXPECT_EQ(Excerpt("a\"b\\c\n\x01\xC3\xA9"), "a\\\"b\\\\c\\x0a\\x01\\xc3\\xa9");
  EXPECT_EQ(Excerpt(std::string(1000, 'z'), 5), "zzzzz...");
  EXPECT_EQ(Quoted("x"), "\"x\"");
  EXPECT_EQ(Brief(nlohmann::json::array({1, "two", true})), "[1, \"two\", true]");
  // The limit counts characters of the written text, not elements: "[7, 7, 7, " is exactly 10, and
  // the dots come on top.
  EXPECT_EQ(Brief(nlohmann::json(std::vector<int>(1000, 7)), 10), "[7, 7, 7, ...");
}

enum class Colour { Red, Blue };
// Names match exactly, including case. An empty result is what makes Named report an unknown
// colour.
std::optional<Colour> ColourFromName(std::string_view s) {
  if (s == "Red") return Colour::Red;
  if (s == "Blue") return Colour::Blue;
  return std::nullopt;
}

TEST(JsonTest, TypedReadsFailAtTheValueOrItsKey) {
  const std::string text =
      "{\"n\": 5, \"s\": \"x\", \"c\": \"Blue\", \"v\": [1, 2],\n"
      " \"o\": {\"k\": 1, \"extra\": 2}}";
  JsonDocument doc(text, "f.json");
  JsonValue root = doc.Root();
  EXPECT_EQ(root.Member("c").Named(ColourFromName, "colour", "Red, Blue"), Colour::Blue);
  EXPECT_EQ(root.Member("n").Integer(0, 9), 5);
  // The first two arguments bound the number of elements, the last two the value of each.
  EXPECT_EQ(root.Member("v").Floats(2, 2, 0, 9), (std::vector<float>{1, 2}));
  // The return type is spelled out because both returns are C strings otherwise: e.what() would
  // then point into an exception that is gone once the handler ends. As std::string the text is
  // copied first.
  auto fails = [](auto read) -> std::string {
    try {
      read();
    } catch (const DataError& e) {
      return e.what();
    }
    return "accepted";
  };
  // A wrong value is reported where the value starts, an unknown key at the key itself (2:16), and
  // a missing member at the object that lacks it (2:7), as it has no place of its own. An array
  // element is named with its index, as in "v[1]".
  const std::pair<std::string, std::string> cases[] = {
      {fails([&] { root.Member("n").Number(0, 1); }), "f.json:1:7: \"n\" must be a number from 0 to 1, not 5"},
      {fails([&] { root.Member("s").Bool(); }), "f.json:1:15: \"s\" must be true or false, not \"x\""},
      {fails([&] { root.Member("o").String(); }), "f.json:2:7: \"o\" must be a string, not an object"},
      {fails([&] { root.Member("s").Named(ColourFromName, "colour", "Red, Blue"); }),
       "f.json:1:15: \"s\": unknown colour \"x\" (Red, Blue)"},
      {fails([&] { root.Member("v").Floats(3, 3, 0, 9); }), "f.json:1:38: \"v\" must hold 3 values, not 2"},
      {fails([&] { root.Member("v").Floats(2, 2, 0, 1.5f); }), "f.json:1:42: \"v[1]\" must be a number from 0 to 1.5, not 2"},
      {fails([&] { root.Member("o").Floats(2, 2, 0, 1); }), "f.json:2:7: \"o\" must be an array, not an object"},
      {fails([&] { root.Member("o").AllowOnly({"k"}); }),
       "f.json:2:16: unknown key \"extra\" in \"o\" (it takes k)"},
      {fails([&] { root.Member("o").Member("missing"); }), "f.json:2:7: \"o\" is missing \"missing\""},
      {fails([&] { root.Member("n").Integer(0, 4); }), "f.json:1:7: \"n\" must be a whole number from 0 to 4, not 5"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

}  // namespace
