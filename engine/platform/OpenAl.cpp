/*
 * Fills a table of OpenAL function pointers once and hands out the same table afterwards. In a
 * browser build the pointers are addresses of linked functions; elsewhere they are looked up by
 * name in a library opened at run time. The outcome, good or bad, is kept in a function-local
 * static.
 */
#include "engine/platform/OpenAl.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace Engine {

namespace {

#ifdef __EMSCRIPTEN__
bool Load(OpenAlApi& api, std::string&) {
#define OSTRA_OPENAL_LINKED(name) api.name = &::name;
  OSTRA_OPENAL_FUNCTIONS(OSTRA_OPENAL_LINKED)
#undef OSTRA_OPENAL_LINKED
  return true;
}
#else
constexpr const char* kLibrary = "libopenal.so.1";

bool Load(OpenAlApi& api, std::string& error) {
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror may return null, in which case the library name stands in for the reason.
    const char* why = ::dlerror();
    error = std::string("cannot load OpenAL: ") + (why ? why : kLibrary);
    return false;
  }
  // A library without one of them is not used at all.
#define OSTRA_OPENAL_FOUND(name)                                                  \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name));     \
  if (!api.name) {                                                              \
    error = std::string("cannot load OpenAL: ") + kLibrary + " has no " #name;  \
    ::dlclose(library);                                                         \
    return false;                                                               \
  }
  OSTRA_OPENAL_FUNCTIONS(OSTRA_OPENAL_FOUND)
#undef OSTRA_OPENAL_FOUND
  return true;
}
#endif

struct Loaded {
  OpenAlApi api;
  std::string error;
  bool ok = false;
  Loaded() { ok = Load(api, error); }
};

}  // namespace

const OpenAlApi* OpenAl(std::string* error) {
  // Initialised by the first call, even with several threads calling. A failure is remembered too:
  // later calls do not retry, they report the same reason.
  static const Loaded loaded;
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace Engine
