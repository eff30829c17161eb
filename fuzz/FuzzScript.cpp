// Input scripts: parsed or refused with FILE:LINE: message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

// Feeds the bytes to the script parser under the name fuzz.txt; a ScriptError whose message lacks
// that prefix traps, and other exceptions escape uncaught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto steps = Ostra::App::ParseScript(std::string(Fuzz::Text(data, size)), "fuzz.txt");
    (void)steps;
  } catch (const Ostra::App::ScriptError& e) {
    if (e.message.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
  }
  return 0;
}
