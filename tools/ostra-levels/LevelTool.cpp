/*
 * Implements the ostra-levels command line: it loads level files or packs and checks, prints,
 * solves, measures or plays them. RunLevelTool strips the options, then takes each file through
 * the same path of finding a catalogue, loading, and handing the levels to the command's printer.
 * Results go to one stream, and warnings and errors to the other. Counts of unsolved levels and
 * the problem lines gather across files and decide the summary and, for the former, the exit
 * status.
 */
#include "tools/ostra-levels/LevelTool.h"

#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>
#include <cstdlib>
#include <stdexcept>

#include "game/flow/LevelLoader.h"
#include "game/solver/Solver.h"
#include "tools/ostra-levels/LevelMeasures.h"

#include <nlohmann/json.hpp>

namespace Halvik::Ostra::Tools {

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: ostra-levels [--catalogue FILE] check FILE...\n"
    "       ostra-levels [--catalogue FILE] show FILE\n"
    "       ostra-levels [--catalogue FILE] solve FILE\n"
    "       ostra-levels [--catalogue FILE] stats [--json] [--no-view] FILE...\n"
    "       ostra-levels [--catalogue FILE] random [--games N] [--seed S] FILE...\n"
    "  check  loads each level file or pack; exit 0 when all load, 2 otherwise\n"
    "  show   prints a level's board: one glyph per kind of block, facings as arrows, * for a gem\n"
    "  solve  prints the fewest swipes from spawn to end, hazards crossed, and whether every gem\n"
    "         lies on a winning route; exit 0 when every level is solvable with every gem, 1 otherwise\n"
    "  stats  per level: par, stop cells, traps, gems, the share of random players who win within\n"
    "         3x par, the playable cells the camera hides (E: the end among them), the kinds of block\n"
    "         the level needs (+) or not (-), and hazards by kind (a table for a pack), then what a\n"
    "         pack must not have; --json: the same as JSON, --no-view: without building the level to\n"
    "         look at it (fast)\n"
    "  random plays N random players (200) in the game itself, headless, with the hazards' timing,\n"
    "         and prints the share who win within 3x par beside the static rules' figure\n";

// The catalogue beside or above the file, as assets/ holds it, else the shipped one.
std::string FindCatalogue(const std::string& file) {
  // The error_code overloads keep a bad path from throwing. If the absolute path cannot be formed
  // it comes back empty, the loop does not run, and the shipped catalogue is used.
  std::error_code ec;
  // For /a/b/pack.json this tries /a/b/templates.json, /a/b/assets/templates.json, then the same
  // two under /a and under the root. The nearest one wins.
  for (fs::path dir = fs::absolute(file, ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    for (const fs::path& candidate : {dir / "templates.json", dir / "assets" / "templates.json"})
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
    // The parent of the root is the root itself, so without this the loop would not end.
    if (dir == dir.root_path()) break;
  }
  return std::string(OSTRA_ASSETS_DIR) + "/templates.json";
}

struct Glyph {
  const char* className;
  char glyph;
};
// Most specific first: a kind shows as the first class it is.
const Glyph kGlyphs[] = {
    {"PlayerSpawnBlock", 'S'}, {"EndBlock", 'E'},         {"DiamondBlock", 'D'},    {"HammerBlock", 'H'},
    {"ObstacleBlock", '#'},    {"ProximitySpikeBlock", 'P'}, {"TimedSpikeBlock", 'T'}, {"SawBladeContainersBlock", 'B'},
    {"SawBladePathBlock", '-'}, {"ItemBlock", 'K'},        {"LockedDoorBlock", 'L'}, {"EnemySpawnBlock", 'M'},
    {"PathBlock", 'o'},
};

// The scan stops at the first entry the class is or derives from, so a derived class must stand
// before its base in the table. A class that matches no entry shows as '?'.
char GlyphOf(const std::string& className) {
  for (auto& g : kGlyphs)
    if (Engine::Classes::IsA(className, g.className)) return g.glyph;
  return '?';
}

// Gives a string because an arrow takes several bytes in UTF-8 and does not fit one char.
const char* Arrow(Direction d) {
  switch (d) {
    case Direction::Up: return "\u2191";
    case Direction::Right: return "\u2192";
    case Direction::Down: return "\u2193";
    case Direction::Left: return "\u2190";
    default: return " ";
  }
}

void Show(const LevelData& level, std::ostream& out) {
  const BlockGrid& g = level.BlockContainers();
  out << (level.Name.empty() ? level.File : level.Name) << " (" << g.Columns() << " x " << g.Rows() << ")\n";
  for (int r = 0; r < g.Rows(); ++r) {
    std::string line;
    for (int c = 0; c < g.Columns(); ++c) {
      const auto& cell = g.At(c, r);
      // A cell without a container has no block to ask, so it is drawn here as a dot with the same
      // four-column width as the others.
      if (!cell) {
        line += ".   ";
        continue;
      }
      // Each cell takes four columns: glyph, arrow, gem, space.
      int width = 1;
      line += GlyphOf(cell->Block()->className);
      if (cell->FacingDirection() != Direction::None) {
        // width counts screen columns, not bytes: the arrow adds several bytes to line but takes
        // one column, so the string's length could not serve for the padding.
        line += Arrow(cell->FacingDirection());
        ++width;
      }
      if (cell->HasGem) {
        line += '*';
        ++width;
      }
      // The glyph, arrow and gem make width 3 at the most, so the count stays at 1 or more. A
      // facing block with a gem gets one space, a bare one gets three.
      line.append(static_cast<size_t>(4 - width), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
  out << "# obstacle  o path  S spawn  E end  D diamond  . empty (an obstacle)  * gem\n";
}

std::string LevelTitle(const LevelData& level) { return level.Name.empty() ? level.File : level.Name; }

// One swipe of a plan: "Up      2,5 -> 2,1  4 cells  crosses P T  takes the key".
std::string StepText(const PlanStep& s) {
  // Columns and rows count from 0 on the board and from 1 in the text, so a step from column 1,
  // row 4 reads "2,5". setw holds for one field only, but std::left stays in force until
  // std::right undoes it.
  std::ostringstream o;
  o << std::left << std::setw(6) << DirectionName(s.direction) << std::right << " " << s.fromColumn + 1 << ","
    << s.fromRow + 1 << " -> " << s.toColumn + 1 << "," << s.toRow + 1 << "  " << s.cells
    << (s.cells == 1 ? " cell" : " cells");
  if (!s.hazards.empty()) {
    o << "  crosses";
    for (Hazard h : s.hazards) o << " " << HazardCode(h);
  }
  if (s.picksKey) o << "  takes the key";
  if (s.killsEnemy) o << "  stabs an enemy";
  return o.str();
}

// Stricter than having a route: a level whose end can be reached still counts as unsolved when a
// gem lies on no winning route.
bool Solved(const Solution& s) { return s.solvable && s.AllGemsReachable(); }

void PrintSolution(const LevelData& level, const Solution& sol, std::ostream& out) {
  out << LevelTitle(level) << "\n";
  // Without a route there is no plan to list, and the gem lines would say nothing useful.
  if (!sol.solvable) {
    out << "  no route from the spawn to the end\n";
    return;
  }
  for (size_t i = 0; i < sol.plan.size(); ++i) out << "  " << std::setw(2) << i + 1 << ". " << StepText(sol.plan[i]) << "\n";
  out << "  " << sol.plan.size() << (sol.plan.size() == 1 ? " swipe" : " swipes") << "\n";
  if (sol.AllGemsReachable()) {
    out << "  every gem (" << sol.gems << ") lies on a winning route\n";
  } else {
    out << "  " << sol.unreachableGems.size() << " of " << sol.gems << " gems lie on no winning route:";
    for (auto [c, r] : sol.unreachableGems) out << " " << c + 1 << "," << r + 1;
    out << "\n";
  }
}

// Takes a share from 0 to 1 and keeps one decimal: 0.125 has the value 12.5 and prints as "12.5%".
std::string Percent(double share) {
  std::ostringstream o;
  o << std::fixed << std::setprecision(1) << share * 100.0 << "%";
  return o.str();
}

// "H+ K-": each kind the level holds, + when it needs it, - when not.
std::string Needs(const BoardMeasures& m) {
  std::string s;
  for (const KindNeed& k : m.kinds) s += (s.empty() ? "" : " ") + std::string(1, k.code) + (k.needed ? "+" : "-");
  return s.empty() ? "-" : s;
}

// Hidden cells: "0", "2", "2 E" when the end is among them; "?" when not looked at.
std::string Hidden(const LevelReport& r) {
  if (!r.view) return "?";
  std::string s = std::to_string(r.view->hidden.size());
  if (!r.view->EndSeen()) s += " E";
  return s;
}

// unsolved is added to and not reset, so one counter can run over several files, while the row
// number starts again at 1 with each call.
void PrintStats(const std::vector<LevelReport>& reports, std::ostream& out, int& unsolved) {
  out << "  #  name                    size   par  stops  traps  gems  random  hidden  needs        hazards (M enemies)\n";
  int number = 0;
  for (const LevelReport& r : reports) {
    const Solution& sol = r.measures.solution;
    std::string hazards;
    // The map runs in order of the codes, which would put M before P and T. Enemies are skipped
    // here and added last, so P 3, T 2 and M 1 print as "P3 T2 M1".
    for (auto [code, n] : r.cellsByCode)
      if (code != 'M') hazards += (hazards.empty() ? "" : " ") + std::string(1, code) + std::to_string(n);
    if (r.cellsByCode.count('M')) hazards += (hazards.empty() ? "M" : " M") + std::to_string(r.cellsByCode.at('M'));
    std::ostringstream size, gems;
    size << r.columns << "x" << r.rows;
    gems << sol.gemsOnWinningRoutes << "/" << sol.gems;
    // setw only sets a least width, so the name is also cut to 22 to keep the columns after it in
    // place. Text columns switch to left alignment and back, because the alignment stays in force
    // across fields.
    out << std::setw(3) << ++number << "  " << std::left << std::setw(22) << (r.name.empty() ? r.file : r.name).substr(0, 22)
        << "  " << std::setw(5) << size.str() << std::right << std::setw(5) << (sol.solvable ? std::to_string(sol.Par()) : "-")
        << std::setw(7) << sol.stopCells << std::setw(7) << sol.traps << std::setw(6) << gems.str() << std::setw(8)
        << (sol.solvable ? Percent(r.measures.randomWin) : "-") << std::setw(8) << Hidden(r) << "  " << std::left
        << std::setw(11) << Needs(r.measures) << std::right << "  " << (hazards.empty() ? "-" : hazards) << "\n";
    if (!(sol.solvable && sol.AllGemsReachable())) ++unsolved;
  }
}

// Builds one level's entry for --json. Unlike the table it keeps randomWin as a raw share, and a
// level without a route gets a null par where the table shows a dash.
nlohmann::json ReportJson(const LevelReport& r) {
  const Solution& sol = r.measures.solution;
  nlohmann::json j{{"file", r.file},
                   {"name", r.name},
                   {"columns", r.columns},
                   {"rows", r.rows},
                   {"par", sol.solvable ? nlohmann::json(sol.Par()) : nlohmann::json()},
                   {"stops", sol.stopCells},
                   {"traps", sol.traps},
                   {"gems", sol.gems},
                   {"gemsOnWinningRoutes", sol.gemsOnWinningRoutes},
                   {"randomWin", r.measures.randomWin},
                   {"cells", nlohmann::json::object()},
                   {"kinds", nlohmann::json::object()}};
  for (auto [code, n] : r.cellsByCode) j["cells"][std::string(1, code)] = n;
  // A negative parWalledUp means that no route is left once the kind is walled up; it becomes null
  // so that a reader cannot take it for a number of swipes.
  for (const KindNeed& k : r.measures.kinds)
    j["kinds"][std::string(1, k.code)] = {{"cells", k.cells},
                                          {"parWalledUp", k.parWalledUp < 0 ? nlohmann::json() : nlohmann::json(k.parWalledUp)},
                                          {"needed", k.needed}};
  // The "view" key is left out altogether when the level was not looked at, which tells --no-view
  // apart from a level with nothing hidden.
  if (r.view) {
    nlohmann::json hidden = nlohmann::json::array(), seen = nlohmann::json::array();
    // Three plain values in braces become a JSON array, [column, row, share], while the braced
    // name and value pairs for the hidden cells become an object. Both count columns and rows from
    // 1.
    for (const CellSight& s : r.view->sights) seen.push_back({s.column + 1, s.row + 1, s.seen});
    for (const CellSight& s : r.view->hidden)
      hidden.push_back({{"column", s.column + 1}, {"row", s.row + 1}, {"seen", s.seen}, {"where", s.where}});
    j["view"] = {{"cells", r.view->cells},
                 {"placements", r.view->placements},
                 {"endSeen", r.view->end.seen},
                 {"endWhere", r.view->end.where},
                 {"hidden", hidden},
                 {"seen", seen}};
  }
  return j;
}

struct Loaded {
  std::vector<std::shared_ptr<LevelData>> levels;
  std::vector<std::string> warnings;
};

// The file is read once and its text decides which parser gets it. A single level comes back as a
// list of one, so the commands need not know which kind of file it was.
Loaded Load(const LevelLoader& loader, const std::string& file) {
  const std::string text = ReadTextFile(file);
  Loaded l;
  if (LevelLoader::LooksLikePack(text)) {
    LevelCollection pack = loader.ParsePack(text, file);
    l.levels = pack.LevelList;
    l.warnings = pack.Warnings;
  } else {
    l.levels.push_back(loader.ParseLevel(text, file));
    l.warnings = l.levels.back()->Warnings;
  }
  return l;
}

}  // namespace

// Returns 0 when all went well, 1 when solve or stats met a level that is not solvable with every
// gem, and 2 for wrong usage or a file that failed. Options are recognised by position:
// --catalogue comes before the command, and those of stats and random come before the first file.
// Later ones are taken as file names.
int RunLevelTool(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = argsIn;
  std::string catalogueFile;
  if (args.size() >= 2 && args[0] == "--catalogue") {
    catalogueFile = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  // Help that was asked for is a result and exits 0; a call without arguments is an error, so the
  // same text goes to err and the exit status is 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  std::vector<std::string> files(args.begin() + 1, args.end());
  bool json = false, look = true;
  // One comparison serves both flags: --json picks json and stores true, --no-view picks look and
  // stores false. They may come in either order.
  while (command == "stats" && !files.empty() && (files[0] == "--json" || files[0] == "--no-view")) {
    (files[0] == "--json" ? json : look) = files[0] == "--json";
    files.erase(files.begin());
  }
  long games = 200, seed = 1;
  // Each option is used up together with its value, so two entries must be left before files[1] is
  // read.
  while (command == "random" && files.size() >= 2 && (files[0] == "--games" || files[0] == "--seed")) {
    char* end = nullptr;
    const long v = std::strtol(files[1].c_str(), &end, 10);
    // Refuses text with no digits, text with a tail such as "20x", and numbers out of range. The
    // upper bound also catches the value strtol returns on overflow, and it lets games fit the int
    // it is cast to later.
    if (end == files[1].c_str() || *end || v < (files[0] == "--games" ? 1 : 0) || v > 1000000) {
      err << "ostra-levels: " << files[0] << " takes a whole number from " << (files[0] == "--games" ? 1 : 0)
          << " to 1000000, not \"" << files[1] << "\"\n";
      return 2;
    }
    (files[0] == "--games" ? games : seed) = v;
    files.erase(files.begin(), files.begin() + 2);
  }
  const bool known = command == "check" || command == "show" || command == "solve" || command == "stats" || command == "random";
  // show and solve take exactly one file, the other commands one or more.
  if (!known || files.empty() || ((command == "show" || command == "solve") && files.size() != 1)) {
    err << kUsage;
    return 2;
  }

  int status = 0, unsolved = 0;
  size_t levelsSeen = 0;
  std::vector<std::string> problems;  // each file's own, as a pack of its own
  nlohmann::json jsonLevels = nlohmann::json::array();
  // The try block lies inside the loop, so a file that fails sets the status to 2 and the rest are
  // still handled.
  for (const std::string& file : files) {
    try {
      // Without --catalogue the search is made anew for each file, as files from different folders
      // may have different catalogues beside them.
      const TemplateCatalogue catalogue = TemplateCatalogue::Load(catalogueFile.empty() ? FindCatalogue(file) : catalogueFile);
      const LevelLoader loader(catalogue);
      Loaded loaded = Load(loader, file);
      for (auto& w : loaded.warnings) err << w << "\n";
      if (command == "show") {
        for (size_t i = 0; i < loaded.levels.size(); ++i) {
          if (i) out << "\n";
          Show(*loaded.levels[i], out);
        }
      } else if (command == "solve") {
        for (size_t i = 0; i < loaded.levels.size(); ++i) {
          if (i) out << "\n";
          const Solution sol = Solve(SolverBoard::FromLevel(*loaded.levels[i]));
          PrintSolution(*loaded.levels[i], sol, out);
          if (!Solved(sol)) ++unsolved;
        }
      } else if (command == "random") {
        if (files.size() > 1) out << file << "\n";
        // The static figure comes from MeasureBoard's rules and the played one from games run in
        // the engine. A level without a route is not played: it shows a dash for par, 0 games and
        // 0.0% played. This command leaves unsolved alone, so such a level does not change the
        // exit status.
        out << "  #  name                     par  static  played  games  stuck\n";
        int number = 0;
        for (const auto& level : loaded.levels) {
          const BoardMeasures m = MeasureBoard(SolverBoard::FromLevel(*level));
          // Every level starts from the same seed, so its games do not depend on which levels were
          // played before it.
          const PlayedShare played = PlayRandomGames(*level, static_cast<int>(games), static_cast<uint64_t>(seed));
          out << std::setw(3) << ++number << "  " << std::left << std::setw(22) << LevelTitle(*level).substr(0, 22)
              << std::right << std::setw(6) << (m.solution.solvable ? std::to_string(m.solution.Par()) : "-") << std::setw(8)
              << Percent(m.randomWin) << std::setw(8) << Percent(played.Share()) << std::setw(7) << played.games
              << std::setw(7) << played.stuck << "\n";
        }
      } else if (command == "stats") {
        std::vector<LevelReport> these;
        // All levels of the file are measured before anything is printed, so a throw from one of
        // them leaves no half table and adds nothing to the JSON or the counts.
        for (const auto& level : loaded.levels) these.push_back(MeasureLevel(*level, look));
        if (json) {
          // Entries are only gathered here, because the output has to be one JSON document over
          // all files.
          for (const LevelReport& r : these) jsonLevels.push_back(ReportJson(r));
          // Keeps the count that PrintStats makes in the other branch, so the exit status is the
          // same with and without --json.
          for (const LevelReport& r : these) unsolved += !(r.measures.solution.solvable && r.measures.solution.AllGemsReachable());
        } else {
          if (files.size() > 1) out << file << "\n";
          PrintStats(these, out, unsolved);
        }
        levelsSeen += these.size();
        // PackProblems tracks which kinds have been met, so a call per file makes every file start
        // with none met. The file's name goes in front only when there are several to tell apart.
        for (const std::string& p : PackProblems(these)) problems.push_back(files.size() > 1 ? file + ": " + p : p);
      } else {
        // For check, loading is the whole test: this line is reached only when nothing above has
        // thrown.
        out << file << ": ok, " << loaded.levels.size() << (loaded.levels.size() == 1 ? " level" : " levels") << "\n";
      }
    } catch (const LevelFileError& e) {
      // This message is printed as it stands, while the other runtime errors below get the file's
      // name in front.
      err << e.what() << "\n";
      status = 2;
    } catch (const std::runtime_error& e) {
      err << file << ": " << e.what() << "\n";
      status = 2;
    }
  }
  // Printed even when some files failed; their messages went to err, so out still holds one whole
  // JSON document.
  if (command == "stats" && json) {
    out << nlohmann::json{{"levels", jsonLevels}, {"problems", problems}}.dump(1) << "\n";
  } else if (command == "stats") {
    const size_t n = levelsSeen;
    out << n << (n == 1 ? " level, " : " levels, ")
        << (unsolved ? std::to_string(unsolved) + " not solvable with every gem" : "all solvable with every gem") << "\n";
    for (const std::string& p : problems) out << "  " << p << "\n";
  }
  // A failed file outranks an unsolved level, so 2 is not overwritten by 1. The problem lines are
  // only reported and do not change the status.
  if (status == 0 && unsolved) status = 1;
  return status;
}

}  // namespace Halvik::Ostra::Tools
