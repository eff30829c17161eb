/*
 * Runs the game binary as a child process on a private X display and hands its output and result
 * back to tests as plain structs. Both runners build a shell command, drain the child's merged
 * output until end of file and then take its exit status; the files the run left behind are read
 * after that. The two probes ask the shell whether the programs a run needs are on the PATH.
 */
#include "tests/support/Windowed.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/platform/PngWriter.h"

namespace TestSupport {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0; }

Shot RunWindowed(const std::string& args, const std::string& pngPath) {
  Shot s;
  // A picture left by an earlier run would otherwise be loaded as this run's when the game exits 0
  // without writing one.
  std::remove(pngPath.c_str());
  // Mesa keeps a few allocations for the life of the process; leak checks of
  // the windowed binary would only report those.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                          std::string(OSTRA_BIN_DIR) + "/ostra " + args + " --screenshot " + pngPath + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.log.append(buf.data(), n);
  const int st = pclose(p);
  const bool exited0 = WIFEXITED(st) && WEXITSTATUS(st) == 0;
  // The PNG is read only after a clean exit, so a failed run keeps its zero size and empty pixels.
  s.ok = exited0 && Engine::ReadPng(pngPath, s.width, s.height, s.rgba);
  return s;
}

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

DrivenRun RunDriven(const std::string& args, const std::string& drive, const std::string& dir) {
  DrivenRun r;
  const std::string trace = dir + "/trace.ndjson", log = dir + "/game.log", script = dir + "/drive.sh";
  // The script's await greps this file, so old lines would satisfy it before the new game has
  // written anything.
  std::remove(trace.c_str());
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before sh reads it. The paths stand in single quotes and so must not hold one; args is left
  // bare for the shell to split. The script exits with the game's status after SIGTERM, or with 3
  // when an await or the window search fails.
  std::ofstream(script) << "set -u\n"
                        << "T='" << trace << "'\n"
                        << "ASAN_OPTIONS=detect_leaks=0 '" << OSTRA_BIN_DIR << "/ostra' " << args
                        << " --trace \"$T\" >'" << log << "' 2>&1 &\n"
                        << "GAME=$!\n"
                        << "finish() { kill -TERM $GAME 2>/dev/null; wait $GAME; s=$?; echo \"game exit $s\"; exit $1; }\n"
                        << "await() {\n"
                        << "  n=0\n"
                        << "  until grep -qF -- \"$1\" \"$T\" 2>/dev/null; do\n"
                        << "    n=$((n+1)); if [ $n -gt 300 ] || ! kill -0 $GAME 2>/dev/null; then\n"
                        << "      echo \"never in the trace: $1\"; finish 3; fi\n"
                        << "    sleep 0.1\n"
                        << "  done\n"
                        << "}\n"
                        << "await '\"ev\"'\n"
                        << "WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ostra$' | head -n 1)\n"
                        << "[ -n \"$WIN\" ] || { echo 'no game window'; finish 3; }\n"
                        << drive << "\n"
                        << "sleep 0.3\n"
                        << "kill -TERM $GAME\n"
                        << "wait $GAME; s=$?\n"
                        << "echo \"game exit $s\"\n"
                        << "exit $s\n";
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + script + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.log.append(buf.data(), n);
  const int st = pclose(p);
  r.ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
  // The game's output went to its own file, so it follows the script's in the log, not interleaved
  // by time.
  std::ifstream gameLog(log);
  for (std::string line; std::getline(gameLog, line);) r.log += line + "\n";
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.trace.push_back(line);
  return r;
}

}  // namespace TestSupport
