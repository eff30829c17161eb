// Writes a generated board's level file for runs of the real binary (the
// instruction counts of scripts/frame-instructions):
//   bench_board_file N DIR           the growth series' N x N board
//   bench_board_file N DIR --plain   the same walls and path, with nothing on
//                                    it but the spawn and the end: every
//                                    other cell is still
// Prints the file's path.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/game/GameScene.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--plain")) {
    std::fprintf(stderr, "usage: bench_board_file N DIR [--plain]\n");
    return 2;
  }
  try {
    const int n = std::stoi(argv[1]);
    std::string path = BenchGame::WriteGeneratedBoard(n, argv[2]);
    if (argc == 4) {
      nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
      for (auto& row : j["rows"]) {
        std::string cells = row.get<std::string>(), out, token;
        auto flush = [&] {
          if (token.empty()) return;
          const bool keep = token == "#" || token == "o" || token == "E" || token[0] == 'S';
          out += (out.empty() ? "" : " ") + (keep ? token : std::string("o"));
          token.clear();
        };
        for (char ch : cells) ch == ' ' ? flush() : void(token += ch);
        flush();
        row = out;
      }
      j["name"] = j["name"].get<std::string>() + " (plain)";
      path = std::string(argv[2]) + "/board-" + std::to_string(n) + "-plain.json";
      std::ofstream(path) << j.dump(1);
    }
    std::printf("%s\n", path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_board_file: %s\n", e.what());
    return 1;
  }
  return 0;
}
