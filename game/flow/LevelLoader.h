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
