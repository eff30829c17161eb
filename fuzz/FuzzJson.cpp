// JSON text: the data files' quick reader and nlohmann's parser, which reads
// whatever the quick reader leaves, agree on every input: the same values of
// the same kinds at the same places, or the same refusal, word for word.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Reading(const std::function<Engine::JsonDocument()>& read) {
  try {
    return read().Outline();
  } catch (const Engine::DataError& e) {
    return std::string("refused: ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = Fuzz::Text(data, size);
  const std::string quick = Reading([&] { return Engine::JsonDocument(text, "fuzz.json"); });
  const std::string general = Reading([&] { return Engine::JsonDocument::WithGeneralParser(text, "fuzz.json"); });
  if (quick != general) Fuzz::Fail("the quick reader and the general parser disagree", quick.substr(0, 400).c_str());
  return 0;
}
