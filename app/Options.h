#pragma once
// The command line of build/bin/ostra.
#include <optional>
#include <string>
#include <vector>

namespace Ostra::App {

struct Options {
  bool headless = false;
  std::string pack;
  std::string level;
  std::string dataDir;
  std::string script;
  std::string trace;
  std::optional<double> seconds;
  std::optional<unsigned long long> seed;
  int screenWidth = 1080, screenHeight = 1920;
  bool screenGiven = false;
  std::optional<float> dpi;  // --dpi: used instead of the display's density (headless: 420)
  std::string screenshot;
  std::string sandbox;
  bool autoplay = false;
  int autoplayLevels = 0;
  double autoplayRandom = 0.0;  // share of autoplay's attempts played by random swipes
  bool help = false;
  bool stats = false;  // --stats: frame figures on standard error (first drawn frame, draw calls)
};

// Thrown for a usage error; the message is printed and the exit status is 2.
struct UsageError {
  std::string message;
};

Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace Ostra::App
