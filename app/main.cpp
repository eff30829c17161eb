/*
 * Parses the command line and hands the options to Run, whose result is the exit status; a usage
 * error exits with 2, help with 0.
 */
#include <iostream>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  using namespace Ostra::App;
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    std::cerr << "ostra: " << e.message << "\n" << UsageText();
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  return Run(options);
}
