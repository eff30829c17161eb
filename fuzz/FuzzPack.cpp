// Level packs: entries are resolved next to the pack; the pack text itself
// must load or be refused cleanly.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Halvik::Ostra::TemplateCatalogue& catalogue = Fuzz::ShippedCatalogue();
  Halvik::Ostra::LevelLoader loader(catalogue);
  try {
    auto pack = loader.ParsePack(Fuzz::Text(data, size), Fuzz::AssetsDir() + "/levels/fuzz-pack.json");
    (void)pack;
  } catch (const Halvik::Ostra::LevelFileError&) {
  }
  return 0;
}
