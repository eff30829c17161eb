// The persistent store's file reader: a damaged file is refused, never a crash,
// and whatever it accepts writes back to the same values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, int32_t> values;
  if (!Engine::Prefs::Parse(std::string(Fuzz::Text(data, size)), values)) return 0;
  std::map<std::string, int32_t> again;
  if (!Engine::Prefs::Parse(Engine::Prefs::Serialize(values), again) || again != values) __builtin_trap();
  return 0;
}
