/*
 * Defines the slot table and free list, constant-initialised before dynamic initialisers run.
 */
#include "engine/core/Handle.h"

namespace Engine {

constinit std::vector<HandleRegistry::Slot> HandleRegistry::slots_;
constinit std::vector<uint32_t> HandleRegistry::free_;

}  // namespace Engine
