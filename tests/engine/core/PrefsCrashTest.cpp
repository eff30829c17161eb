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
      // The writer: two keys per step, as progress is stored (index, then
      // number). Each step n writes a = n, then b = 7n, resuming after the
      // last complete step.
      Prefs::Reset();
      Log::SetEcho(false);
      Prefs::Open(path);
      for (int n = Prefs::GetInt("b", 0) / 7 + 1;; ++n) {
        Prefs::SetInt("a", n);
        Prefs::SetInt("b", 7 * n);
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
    if (!Prefs::HasKey("a")) {
      ASSERT_EQ(lastIndex, -1) << "round " << round << ": stored values vanished";
      continue;
    }
    const int a = Prefs::GetInt("a");
    const int b = Prefs::GetInt("b", 0);
    // Either step a is complete, or its first write landed and b is the last
    // complete step's: one of the writer's states, never a mix.
    ASSERT_TRUE(b == 7 * a || b == 7 * (a - 1)) << "round " << round << ": a=" << a << " b=" << b;
    ASSERT_GE(a, lastIndex) << "round " << round << ": progress went back";
    ASSERT_GE(b, lastNumber) << "round " << round << ": progress went back";
    lastIndex = a;
    lastNumber = b;
  }
  EXPECT_EQ(killedMidRun, 500);
  EXPECT_GT(lastIndex, 0) << "the writer never got a write through";
  fs::remove_all(dir);
}

}  // namespace
