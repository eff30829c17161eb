#include "tools/ostra-levels/LevelTool.h"

#include <filesystem>
#include <ostream>

#include "game/flow/LevelLoader.h"

namespace Halvik::Ostra::Tools {

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: ostra-levels [--catalogue FILE] check FILE...\n"
    "       ostra-levels [--catalogue FILE] show FILE\n"
    "  check  loads each level file or pack; exit 0 when all load, 2 otherwise\n"
    "  show   prints a level's board: one glyph per kind of block, facings as arrows, * for a gem\n";

// The catalogue beside or above the file, as assets/ holds it, else the shipped one.
std::string FindCatalogue(const std::string& file) {
  std::error_code ec;
  for (fs::path dir = fs::absolute(file, ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    for (const fs::path& candidate : {dir / "templates.json", dir / "assets" / "templates.json"})
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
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

char GlyphOf(const std::string& className) {
  for (auto& g : kGlyphs)
    if (Engine::Classes::IsA(className, g.className)) return g.glyph;
  return '?';
}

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
      if (!cell) {
        line += ".   ";
        continue;
      }
      // Each cell takes four columns: glyph, arrow, gem, space.
      int width = 1;
      line += GlyphOf(cell->Block()->className);
      if (cell->FacingDirection() != Direction::None) {
        line += Arrow(cell->FacingDirection());
        ++width;
      }
      if (cell->HasGem) {
        line += '*';
        ++width;
      }
      line.append(static_cast<size_t>(4 - width), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
  out << "# obstacle  o path  S spawn  E end  D diamond  . empty (an obstacle)  * gem\n";
}

struct Loaded {
  std::vector<std::shared_ptr<LevelData>> levels;
  std::vector<std::string> warnings;
};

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

int RunLevelTool(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = argsIn;
  std::string catalogueFile;
  if (args.size() >= 2 && args[0] == "--catalogue") {
    catalogueFile = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  const std::vector<std::string> files(args.begin() + 1, args.end());
  if ((command != "check" && command != "show") || files.empty() || (command == "show" && files.size() != 1)) {
    err << kUsage;
    return 2;
  }

  int status = 0;
  for (const std::string& file : files) {
    try {
      const TemplateCatalogue catalogue = TemplateCatalogue::Load(catalogueFile.empty() ? FindCatalogue(file) : catalogueFile);
      const LevelLoader loader(catalogue);
      Loaded loaded = Load(loader, file);
      for (auto& w : loaded.warnings) err << w << "\n";
      if (command == "show") {
        for (size_t i = 0; i < loaded.levels.size(); ++i) {
          if (i) out << "\n";
          Show(*loaded.levels[i], out);
        }
      } else {
        out << file << ": ok, " << loaded.levels.size() << (loaded.levels.size() == 1 ? " level" : " levels") << "\n";
      }
    } catch (const LevelFileError& e) {
      err << e.what() << "\n";
      status = 2;
    }
  }
  return status;
}

}  // namespace Halvik::Ostra::Tools
