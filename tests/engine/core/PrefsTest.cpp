#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/EngineFixture.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("ostra-prefs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "prefs.json").string();
  }
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string path_;

  // Opens the store afresh (a new run) and returns what it logged.
  struct Logged {
    std::vector<std::string> warnings, errors;
    std::string All() const {
      std::string s;
      for (auto& w : warnings) s += "warning: " + w + "\n";
      for (auto& e : errors) s += "error: " + e + "\n";
      return s;
    }
  };
  template <class F>
  static Logged Logging(F&& f) {
    Logged l;
    const int id = Log::AddObserver([&](LogLevel level, std::string_view t) {
      if (level == LogLevel::Warning) l.warnings.emplace_back(t);
      if (level == LogLevel::Error) l.errors.emplace_back(t);
    });
    f();
    Log::RemoveObserver(id);
    return l;
  }
  Logged Reopen(const std::string& path) {
    return Logging([&] {
      Prefs::Reset();
      Prefs::Open(path);
    });
  }
  Logged Reopen() { return Reopen(path_); }
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST_F(PrefsTest, ValuesSurviveARestart) {
  Prefs::Open(path_);
  EXPECT_EQ(Prefs::GetInt("cli_", 7), 7) << "the default when the key is missing";
  Prefs::SetInt("cli_", 3);
  Prefs::SetInt("GemInAccount", INT32_MAX);
  Prefs::SetInt("neg", INT32_MIN);
  Prefs::Reset();  // the process ends
  Prefs::Open(path_);
  EXPECT_EQ(Prefs::GetInt("cli_"), 3);
  EXPECT_EQ(Prefs::GetInt("GemInAccount"), INT32_MAX);
  EXPECT_EQ(Prefs::GetInt("neg"), INT32_MIN);
  EXPECT_FALSE(fs::exists(path_ + ".tmp")) << "no temporary file left behind";
  Prefs::DeleteAll();
  Prefs::Reset();
  Prefs::Open(path_);
  EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, AFileThatIsNoStoreIsSetAsideWithAWarning) {
  const std::string deep(1 << 19, '[');
  const std::string damaged[] = {"{\"format\":1,\"values\":{\"cli_\":", "not json", "{\"format\":2,\"values\":{}}",
                                 "[1,2]", "{\"format\":1,\"values\":[]}", "{\"values\":{\"cli_\":1}}", deep,
                                 "{\"format\":1,\"values\":{\"cli_\":1}",
                                 "{\"format\":1,\"values\":{\"cli_\":1}," + std::string(2 << 20, ' ') + "}"};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteText(path_, text);
    const Logged l = Reopen();
    EXPECT_TRUE(Prefs::All().empty());
    ASSERT_EQ(l.warnings.size(), 1u) << l.All();
    EXPECT_TRUE(l.errors.empty()) << l.All();
    EXPECT_NE(l.warnings[0].find("set aside as " + path_ + ".damaged"), std::string::npos) << l.warnings[0];
    EXPECT_EQ(ReadText(path_ + ".damaged"), text) << "the damaged file is kept whole for inspection";
    EXPECT_FALSE(fs::exists(path_));
    // The store works again afterwards.
    Prefs::SetInt("cli_", 1);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("cli_"), 1);
    EXPECT_FALSE(Prefs::Unsaved());
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
}

// One value that is no 32-bit integer costs that value only.
TEST_F(PrefsTest, AValueThatIsNoIntegerIsDroppedAndTheRestKept) {
  const std::string bad[] = {"\"5\"", "5.5", "null", "true", "[1]", "{\"a\":1}", "1e3",
                       "2147483648", "-2147483649", "99999999999", "18446744073709551615",
                       // beyond what a double holds: valid JSON the parser itself refuses
                       "1e400", "-1e400", "1" + std::string(400, '0')};
  for (const std::string& value : bad) {
    SCOPED_TRACE(value);
    const std::string text = std::string("{\"format\":1,\"values\":{\"GemInAccount\":120,\"cli_\":") + value +
                             ",\"cln_\":4,\"fm_\":-2147483648}}";
    WriteText(path_, text);
    const Logged l = Reopen();
    EXPECT_EQ(Prefs::All(), (std::map<std::string, int32_t>{{"GemInAccount", 120}, {"cln_", 4}, {"fm_", INT32_MIN}}));
    ASSERT_EQ(l.warnings.size(), 1u) << l.All();
    EXPECT_TRUE(l.errors.empty()) << l.All();
    EXPECT_NE(l.warnings[0].find("\"cli_\""), std::string::npos) << l.warnings[0];
    EXPECT_NE(l.warnings[0].find("copied to " + path_ + ".damaged"), std::string::npos) << l.warnings[0];
    EXPECT_EQ(ReadText(path_ + ".damaged"), text) << "the file as it was is kept for inspection";
    // The store itself now holds what could be read, and loads without a word.
    const Logged again = Reopen();
    EXPECT_TRUE(again.warnings.empty()) << again.All();
    EXPECT_EQ(Prefs::All().size(), 3u);
    EXPECT_EQ(Prefs::GetInt("GemInAccount"), 120);
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
}

// A store that can be read, but not as it was written: every value read is
// kept, the file as it was is copied aside, and one warning says what.
TEST_F(PrefsTest, AKeyGivenTwiceOrTextAfterTheStoreCostsNoValue) {
  const struct {
    std::string text, says;
    std::map<std::string, int32_t> kept;
  } cases[] = {
      {"{\"format\":1,\"values\":{\"cli_\":1,\"GemInAccount\":9,\"cli_\":2}}", "\"cli_\" given twice",
       {{"cli_", 2}, {"GemInAccount", 9}}},
      {"{\"format\":1,\"values\":{\"cli_\":1,\"GemInAccount\":9}}\n{\"format\":1,\"valu", "text after the store",
       {{"cli_", 1}, {"GemInAccount", 9}}},
      {"\xef\xbb\xbf{\"format\":1,\"values\":{\"GemInAccount\":9}} x", "text after the store", {{"GemInAccount", 9}}},
      // a number-like text inside a string is a string, not a number
      {"{\"format\":1,\"values\":{\"a\\\"1e400\":1,\"s\":\"1e400\",\"GemInAccount\":9}}", "\"s\": \"1e400\"",
       {{"a\"1e400", 1}, {"GemInAccount", 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(path_, c.text);
    const Logged l = Reopen();
    EXPECT_EQ(Prefs::All(), c.kept);
    ASSERT_EQ(l.warnings.size(), 1u) << l.All();
    EXPECT_NE(l.warnings[0].find(c.says), std::string::npos) << l.warnings[0];
    EXPECT_EQ(ReadText(path_ + ".damaged"), c.text);
    EXPECT_TRUE(Reopen().warnings.empty()) << "the store was written back clean";
    EXPECT_EQ(Prefs::All(), c.kept);
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
  // Blank lines after the store are no damage.
  WriteText(path_, "{\"format\":1,\"values\":{\"cli_\":1}}\n\n  \n");
  EXPECT_TRUE(Reopen().warnings.empty());
  EXPECT_FALSE(fs::exists(path_ + ".damaged"));
}

// A store that is a symbolic link (into a synced folder, say) is written
// where the link points; the link stays a link.
TEST_F(PrefsTest, AStoreThatIsALinkIsWrittenThroughIt) {
  fs::create_directories(dir_ / "synced");
  WriteText(dir_ / "synced" / "real.json", "{\"format\":1,\"values\":{\"cli_\":4}}");
  fs::create_symlink("synced/real.json", path_);
  Reopen();
  EXPECT_EQ(Prefs::GetInt("cli_"), 4);
  Prefs::SetInt("cli_", 5);
  EXPECT_TRUE(fs::is_symlink(path_));
  Reopen((dir_ / "synced" / "real.json").string());
  EXPECT_EQ(Prefs::GetInt("cli_"), 5);
  EXPECT_FALSE(fs::exists(dir_ / "synced" / "real.json.tmp"));
}

// A file out of reach is not damage: it is neither moved nor written over.
TEST_F(PrefsTest, AFileThatCannotBeReadIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<bool()> intact;
  };
  const std::string text = "{\"format\":1,\"values\":{\"cli_\":7}}";
  std::vector<Case> cases = {
      {"a folder in its place", [&] { fs::create_directories(fs::path(path_) / "inside"); },
       [&] { return fs::is_directory(fs::path(path_) / "inside"); }},
      {"a FIFO in its place (would block a plain read)", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); },
       [&] { return fs::is_fifo(path_); }},
  };
  // Permissions stop a user but not root, who reads anything.
  if (::geteuid() != 0)
    cases.push_back({"no read permission", [&] {
                       WriteText(path_, text);
                       fs::permissions(path_, fs::perms::none);
                     },
                     [&] {
                       fs::permissions(path_, fs::perms::owner_read);
                       return ReadText(path_) == text;
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const Logged l = Reopen();
    ASSERT_EQ(l.errors.size(), 1u) << l.All();
    EXPECT_NE(l.errors[0].find("cannot be read"), std::string::npos) << l.errors[0];
    EXPECT_EQ(l.errors[0].find("damaged"), std::string::npos) << l.errors[0];
    EXPECT_TRUE(Prefs::Unsaved());
    Prefs::SetInt("cli_", 1);
    Prefs::DeleteAll();
    EXPECT_FALSE(fs::exists(path_ + ".damaged"));
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_TRUE(c.intact()) << "the file is as it was";
    Prefs::Reset();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// When a damaged file cannot be set aside, the message says so and the file
// is kept as it is (it would be lost under the next write). The name here is
// so long that its set-aside name is refused, for root too.
TEST_F(PrefsTest, ADamagedFileThatCannotBeSetAsideIsLeftAloneAndSaysSo) {
  const std::string path = (dir_ / std::string(250, 'p')).string();
  for (const std::string text : {"not json", "{\"format\":1,\"values\":{\"cli_\":\"3\",\"cln_\":4}}"}) {
    SCOPED_TRACE(text);
    WriteText(path, text);
    const Logged l = Reopen(path);
    ASSERT_EQ(l.errors.size(), 1u) << l.All();
    EXPECT_TRUE(l.warnings.empty()) << l.All();
    EXPECT_NE(l.errors[0].find("could not be"), std::string::npos) << l.errors[0];
    EXPECT_EQ(l.errors[0].find("was set aside"), std::string::npos) << l.errors[0];
    EXPECT_TRUE(Prefs::Unsaved());
    EXPECT_EQ(Prefs::GetInt("cln_", -1), text[0] == '{' ? 4 : -1) << "what could be read is used";
    Prefs::SetInt("GemInAccount", 3);
    EXPECT_EQ(ReadText(path), text) << "nothing is written over it";
  }
}

// A folder where the temporary file must be made stops every write, for root
// too (permissions would not).
TEST_F(PrefsTest, AFailingWriteIsLoggedOnceKeepsTheOldFileAndIsTriedAgain) {
  Prefs::Open(path_);
  Prefs::SetInt("cli_", 3);
  const std::string before = ReadText(path_);
  fs::create_directories(path_ + ".tmp");
  const Logged failing = Logging([] {
    for (int i = 0; i < 10; ++i) Prefs::SetInt("GemInAccount", i);
    Prefs::DeleteKey("cli_");
    Prefs::Flush();
  });
  ASSERT_EQ(failing.errors.size(), 1u) << failing.All();
  EXPECT_NE(failing.errors[0].find(path_ + ".tmp"), std::string::npos) << failing.errors[0];
  EXPECT_TRUE(Prefs::Unsaved());
  EXPECT_NE(Prefs::UnsavedReason().find("Is a directory"), std::string::npos) << Prefs::UnsavedReason();
  EXPECT_EQ(ReadText(path_), before) << "the old file stays whole";
  EXPECT_EQ(Prefs::GetInt("GemInAccount"), 9) << "the values in memory go on";

  fs::remove(path_ + ".tmp");
  Prefs::Flush();  // the disk allows again: everything held in memory goes out
  EXPECT_FALSE(Prefs::Unsaved());
  Reopen();
  EXPECT_EQ(Prefs::All(), (std::map<std::string, int32_t>{{"GemInAccount", 9}}));

  // A new outage is a new message; writes resume with the next change.
  fs::create_directories(path_ + ".tmp");
  EXPECT_EQ(Logging([] { Prefs::SetInt("fm_", 1); }).errors.size(), 1u);
  fs::remove(path_ + ".tmp");
  Prefs::SetInt("fm_", 2);
  EXPECT_FALSE(Prefs::Unsaved());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("fm_"), 2);
}

// A full disk: the temporary file leads to /dev/full, where every write fails
// with "No space left on device" (for root too).
TEST_F(PrefsTest, AFullDiskKeepsTheOldFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system to stand for a full disk";
  Prefs::Open(path_);
  Prefs::SetInt("cli_", 3);
  const std::string before = ReadText(path_);
  fs::create_symlink("/dev/full", path_ + ".tmp");
  const Logged l = Logging([] { Prefs::SetInt("cli_", 4); });
  ASSERT_EQ(l.errors.size(), 1u) << l.All();
  EXPECT_NE(l.errors[0].find("No space left on device"), std::string::npos) << l.errors[0];
  EXPECT_EQ(ReadText(path_), before);
  EXPECT_TRUE(Prefs::Unsaved());
  Prefs::SetInt("cln_", 5);  // the failed write's leftovers are gone: this one lands
  EXPECT_FALSE(Prefs::Unsaved());
  Reopen();
  EXPECT_EQ(Prefs::All(), (std::map<std::string, int32_t>{{"cli_", 4}, {"cln_", 5}}));
}

TEST_F(PrefsTest, AValueOutsideItsRangeGivesTheDefaultWithOneWarning) {
  Prefs::Open(path_);
  Prefs::SetInt("fm_", 99);
  Prefs::SetInt("GemInAccount", -100);
  Prefs::SetInt("cli_", 2);
  const Logged l = Logging([] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Prefs::GetIntInRange("fm_", 2, 0, 3), 2);
      EXPECT_EQ(Prefs::GetIntInRange("GemInAccount", 0, 0, INT32_MAX), 0);
      EXPECT_EQ(Prefs::GetIntInRange("cli_", 0, 0, 2), 2) << "both ends are in range";
      EXPECT_EQ(Prefs::GetIntInRange("missing", 7, 0, 3), 7);
    }
  });
  ASSERT_EQ(l.warnings.size(), 2u) << l.All();
  EXPECT_NE(l.warnings[0].find("\"fm_\" is 99, outside 0 to 3; 2 is used"), std::string::npos) << l.warnings[0];
  EXPECT_EQ(Prefs::GetInt("GemInAccount"), -100) << "reading changes nothing";
  // A value written again is judged afresh.
  Prefs::SetInt("fm_", 7);
  EXPECT_EQ(Logging([] { Prefs::GetIntInRange("fm_", 2, 0, 3); }).warnings.size(), 1u);
}

TEST_F(PrefsTest, WritesAreTraced) {
  std::string trace;
  Trace::CaptureTo(&trace);
  Prefs::Open(path_);
  Prefs::SetInt("fm_", 2);
  Prefs::DeleteAll();
  EXPECT_NE(trace.find("\"ev\":\"prefs_set\",\"key\":\"fm_\",\"value\":2"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\"ev\":\"prefs_clear\""), std::string::npos) << trace;
}

// What a frame changes reaches the disk once, at the frame's end: during the
// frame the file is still the one before it; a value set to what the store
// already holds is not written at all; and a write that fails at the frame's
// end is told and tried again as any other.
class FrameWriter : public Component {
 public:
  std::function<void()> update, late;
  void Update() override {
    if (update) update();
  }
  void LateUpdate() override {
    if (late) late();
  }
};

TEST_F(PrefsTest, AFramesChangesLandTogetherAtItsEnd) {
  Prefs::Open(path_);
  Prefs::SetInt("cli_", 1);  // outside a frame: at once
  Prefs::SetInt("fm_", 2);
  const std::string before = ReadText(path_);
  ASSERT_NE(before.find("\"cli_\": 1"), std::string::npos) << before;
  auto inode = [this] {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 ? st.st_ino : 0;
  };

  auto* w = GameObject::Create("writer")->AddComponent<FrameWriter>();
  std::string during;
  w->update = [] {
    Prefs::SetInt("cli_", 2);
    Prefs::SetInt("cln_", 3);
    Prefs::DeleteKey("fm_");
  };
  w->late = [&] { during = ReadText(path_); };
  Frames(1);
  EXPECT_EQ(during, before) << "nothing is written before the frame ends";
  Reopen();
  EXPECT_EQ(Prefs::All(), (std::map<std::string, int32_t>{{"cli_", 2}, {"cln_", 3}}));

  // The same values again: the file is not replaced.
  Prefs::Open(path_);
  w = GameObject::Create("again")->AddComponent<FrameWriter>();
  w->update = [] {
    Prefs::SetInt("cli_", 2);
    Prefs::SetInt("cln_", 3);
  };
  const auto kept = inode();
  Frames(1);
  EXPECT_EQ(inode(), kept) << "an unchanged store is not written";

  // A write refused at the frame's end: told once, the old file kept, and
  // the values go out with the next write the disk allows.
  fs::create_directories(path_ + ".tmp");
  w->update = [] { Prefs::SetInt("GemInAccount", 7); };
  const Logged refused = Logging([] { Frames(3); });
  EXPECT_EQ(refused.errors.size(), 1u) << refused.All();
  EXPECT_TRUE(Prefs::Unsaved());
  fs::remove(path_ + ".tmp");
  Frames(1);
  EXPECT_FALSE(Prefs::Unsaved()) << "the same value is written again while the last write failed";
  Reopen();
  EXPECT_EQ(Prefs::GetInt("GemInAccount"), 7);
}

}  // namespace

// A platform that makes commits durable itself (a browser) sees each one once
// the file holds it; a commit it cannot make durable counts as a failed write,
// which the game shows, and the next one that it can clears it.
TEST_F(PrefsTest, TheCommitHookSeesEveryWrittenCommitAndCanFailIt) {
  std::vector<std::string> seen;
  std::string refusal;
  struct Unhook {
    ~Unhook() { Prefs::SetCommitHook(nullptr); }
  } unhook;
  Prefs::SetCommitHook([&](const std::string& path, std::string& error) {
    seen.push_back(ReadText(path));
    if (refusal.empty()) return true;
    error = refusal;
    return false;
  });
  Prefs::Open(path_);
  Prefs::SetInt("cli_", 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("\"cli_\": 3"), std::string::npos) << "the hook runs after the file is written: " << seen[0];

  refusal = "this browser does not keep the game's data (QuotaExceededError)";
  const Logged l = Logging([] {
    Prefs::SetInt("cli_", 4);
    Prefs::SetInt("cli_", 5);
  });
  EXPECT_EQ(l.errors.size(), 1u) << l.All();
  EXPECT_TRUE(Prefs::Unsaved());
  EXPECT_EQ(Prefs::UnsavedReason(), refusal);

  refusal.clear();
  Prefs::Flush();
  EXPECT_FALSE(Prefs::Unsaved());
  EXPECT_EQ(seen.size(), 4u);
  Prefs::Reset();
  Prefs::Open(path_);
  Prefs::DeleteAll();
  EXPECT_EQ(seen.size(), 5u) << "the hook belongs to the platform and outlives a reset of the store";
}
