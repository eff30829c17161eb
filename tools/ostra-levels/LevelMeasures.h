#pragma once
// The designer's measures of loaded levels: par, stops and traps, the kinds
// each level needs, how often random swipes win, and what the camera shows
// of it (game/solver/Measures.h and Visibility.h say how each is judged).
//
//   RegisterGameClasses();
//   LevelCollection pack = LevelLoader(catalogue).LoadPack(".../pack.json");
//   std::vector<LevelReport> reports;
//   for (auto& level : pack.LevelList) reports.push_back(MeasureLevel(*level));
//   for (const std::string& p : PackProblems(reports)) ADD_FAILURE() << p;
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/LevelData.h"
#include "game/solver/Measures.h"
#include "game/solver/Visibility.h"

namespace Halvik::Ostra::Tools {

struct LevelReport {
  std::string file, name;
  int columns = 0, rows = 0;
  BoardMeasures measures;
  std::map<char, int> cellsByCode;  // hazard cells by level code, and the enemies as 'M'
  std::optional<Visibility> view;   // when looked at
};

// With look, the level is built in a level scene of its own, headless, as
// the game builds it from its file (level.File, with the shipped catalogue,
// scene and themes), and looked at; this resets the engine's process state
// before and after. Throws std::runtime_error when the scene cannot be built.
LevelReport MeasureLevel(const LevelData& level, bool look = true);

// The share of random players who win within kRandomSwipesPerPar times the
// par in the game itself, hazards timed as the game times them: `games`
// games in the level scene, headless, each from a fresh build. Once the
// player stands still a random player waits a random moment (0.15 to 0.6 s
// of game time), then swipes in a random direction; a swipe that does
// nothing (the player does not set off, and no enemy in front dies) is not
// counted and another is drawn. Throws as MeasureLevel does.
struct PlayedShare {
  int games = 0, won = 0;
  int stuck = 0;  // games that ended where no swipe moved the player
  double Share() const { return games ? static_cast<double>(won) / games : 0.0; }
};
PlayedShare PlayRandomGames(const LevelData& level, int games, uint64_t seed);

// What a pack must not have, one line per problem ("12 Forge: cell 3,4 hidden
// (seen 12 %, TiltedView, Static)"): an open cell or the end hidden from some
// camera, a kind first met on a level that does not need it or together with
// another new kind, a level with no route or a gem on none. Empty when there
// is none.
std::vector<std::string> PackProblems(const std::vector<LevelReport>& levels);

}  // namespace Halvik::Ostra::Tools
