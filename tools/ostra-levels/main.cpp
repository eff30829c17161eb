/*
 * Passes the arguments to RunLevelTool, whose result becomes the exit status.
 */
#include <iostream>

#include "tools/ostra-levels/LevelTool.h"

int main(int argc, char** argv) {
  // Starting at argv + 1 leaves out the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  return Halvik::Ostra::Tools::RunLevelTool(args, std::cout, std::cerr);
}
