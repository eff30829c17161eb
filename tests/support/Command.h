#pragma once
// Runs a shell command and keeps what it printed on standard output, for the
// tests that drive the real binaries.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace TestSupport {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it did not start or a signal ended it
  std::string out;
};

inline CommandResult RunCommand(const std::string& cmd) {
  CommandResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The game binary of this build tree with ARGS.
inline CommandResult RunOstra(const std::string& args) { return RunCommand(std::string(OSTRA_BIN_DIR) + "/ostra " + args); }

}  // namespace TestSupport
