#pragma once
// Reads level files and level packs against the template catalogue. The game,
// the headless runner and the level tool all load through here. A refused file
// throws LevelFileError with one "FILE:ROW:COL: message" (grid row and cell
// from 1 for errors in the grid, the JSON line and column otherwise) and
// changes nothing; warnings travel with the loaded data.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/LevelData.h"
#include "game/flow/LevelFileError.h"
#include "game/flow/TemplateCatalogue.h"

namespace Halvik::Ostra {

class LevelLoader {
 public:
  explicit LevelLoader(const TemplateCatalogue& catalogue) : catalogue_(catalogue) {}

  std::shared_ptr<LevelData> LoadLevel(const std::string& path) const;
  std::shared_ptr<LevelData> ParseLevel(std::string_view text, const std::string& file) const;
  // Entries are paths relative to the pack file.
  LevelCollection LoadPack(const std::string& path) const;
  LevelCollection ParsePack(std::string_view text, const std::string& file) const;
  // A file holding "levels" is a pack; anything else is read as a level.
  static bool LooksLikePack(std::string_view text);

  // The largest board a level may hold. A phone shows a few dozen columns at
  // most, and the benchmarks' 200 x 200 board fits; beyond these a level is
  // refused before its grid is built.
  static constexpr int kMaxColumns = 512;
  static constexpr int kMaxRows = 512;
  static constexpr int kMaxCells = 65536;      // columns x rows
  static constexpr int kMaxRowLength = 4096;  // characters of one row's string

  struct DefaultCode {
    char code;
    const char* templateName;
    const char* className;
  };
  // The codes every level knows; '.' is the empty cell.
  static const std::vector<DefaultCode>& DefaultCodes();

 private:
  const TemplateCatalogue& catalogue_;
};

}  // namespace Halvik::Ostra
