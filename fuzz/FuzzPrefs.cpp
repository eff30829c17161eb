// The persistent store's file reader: a damaged file is refused, never a crash;
// values that are no 32-bit integer are dropped and described; whatever it
// accepts writes back to the same values, with nothing dropped.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, int32_t> values;
  std::vector<std::string> dropped;
  if (!Engine::Prefs::Parse(std::string(Fuzz::Text(data, size)), values, &dropped)) return 0;
  std::map<std::string, int32_t> again;
  std::vector<std::string> droppedAgain;
  if (!Engine::Prefs::Parse(Engine::Prefs::Serialize(values), again, &droppedAgain) || again != values ||
      !droppedAgain.empty())
    __builtin_trap();
  return 0;
}
