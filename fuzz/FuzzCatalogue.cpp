// The template catalogue: loaded or refused, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelFileError.h"
#include "game/flow/TemplateCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto catalogue = Halvik::Ostra::TemplateCatalogue::Parse(Fuzz::Text(data, size), "templates.json");
    (void)catalogue;
  } catch (const Halvik::Ostra::LevelFileError&) {
  }
  return 0;
}
