// Level files: anything fed to the loader is either loaded or refused with a
// LevelFileError; nothing else may escape, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Halvik::Ostra::TemplateCatalogue& catalogue = Fuzz::ShippedCatalogue();
  Halvik::Ostra::LevelLoader loader(catalogue);
  try {
    auto level = loader.ParseLevel(Fuzz::Text(data, size), "fuzz.json");
    (void)level;
  } catch (const Halvik::Ostra::LevelFileError&) {
  }
  return 0;
}
