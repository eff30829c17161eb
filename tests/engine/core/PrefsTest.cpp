#include <filesystem>
#include <fstream>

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
};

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

TEST_F(PrefsTest, ADamagedFileIsSetAsideWithAWarning) {
  const char* damaged[] = {"{\"format\":1,\"values\":{\"cli_\":", "not json", "{\"format\":2,\"values\":{}}",
                           "{\"format\":1,\"values\":{\"cli_\":99999999999}}", "{\"format\":1,\"values\":{\"cli_\":\"3\"}}"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    { std::ofstream(path_) << text; }
    std::vector<std::string> warnings;
    int id = Log::AddObserver([&](LogLevel l, std::string_view t) {
      if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
    Prefs::Reset();
    Prefs::Open(path_);
    Log::RemoveObserver(id);
    EXPECT_TRUE(Prefs::All().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(fs::exists(path_ + ".damaged") || fs::exists(path_ + ".damaged.1"));
    // The store works again afterwards.
    Prefs::SetInt("cli_", 1);
    Prefs::Reset();
    Prefs::Open(path_);
    EXPECT_EQ(Prefs::GetInt("cli_"), 1);
    for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  }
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

}  // namespace
