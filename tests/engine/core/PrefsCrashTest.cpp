// Kills a writer process at random moments while it stores progress, and
// checks after each kill that the store loads and holds the values of one
// complete write: never a torn or empty file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/support/EngineFixture.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PrefsCrashTest : public TestSupport::EngineTest {};

TEST_F(PrefsCrashTest, AKilledWriterLeavesTheOldOrTheNewValues) {
  const fs::path dir = fs::temp_directory_path() / ("ostra-prefs-crash-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.json").string();
  std::mt19937 rng(1234);
  int lastIndex = -1, lastNumber = -1;
  int killedMidRun = 0;
  for (int round = 0; round < 500; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer: progress as the game stores it, index then number.
      Prefs::Reset();
      Log::SetEcho(false);
      Prefs::Open(path);
      for (int i = Prefs::GetInt("cli_", 0);; ++i) {
        Prefs::SetInt("cli_", i + 1);
        Prefs::SetInt("cln_", i + 2);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    killedMidRun += WIFSIGNALED(status);

    std::vector<std::string> warnings;
    const int id = Log::AddObserver([&](LogLevel l, std::string_view t) {
      if (l != LogLevel::Info) warnings.emplace_back(t);
    });
    Prefs::Reset();
    Prefs::Open(path);
    Log::RemoveObserver(id);
    ASSERT_TRUE(warnings.empty()) << "round " << round << ": " << warnings[0];
    if (!Prefs::HasKey("cli_")) {
      ASSERT_EQ(lastIndex, -1) << "round " << round << ": stored values vanished";
      continue;
    }
    const int index = Prefs::GetInt("cli_");
    const int number = Prefs::GetInt("cln_", index);
    // Each write stores the whole store as the writer had it: the number is
    // the index's partner (index + 1) or one write behind or ahead of it.
    ASSERT_LE(std::abs(number - index), 1) << "round " << round << ": " << index << "/" << number;
    ASSERT_GE(index, lastIndex) << "round " << round << ": progress went back";
    ASSERT_GE(number, lastNumber) << "round " << round << ": progress went back";
    lastIndex = index;
    lastNumber = number;
  }
  EXPECT_EQ(killedMidRun, 500);
  EXPECT_GT(lastIndex, 0) << "the writer never got a write through";
  fs::remove_all(dir);
}

}  // namespace
