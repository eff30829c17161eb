#pragma once
// Where scene objects and components are stored. Outside a build they come
// from the heap. While a Scope is open (a board being built) they come from
// the arena: large chunks filled one block after the next, so that a cell's
// object, its transform and its components lie together in creation order,
// which is the order the frame, the pools and the teardown walk them, and
// making one costs a bump of a pointer instead of a walk of the heap's lists.
//
// A block is freed as any other (its object is destroyed when the game says
// so); a chunk is reused once every block in it is freed, which for a board
// is when it is unloaded. Emptied chunks are kept, up to a bound, for the
// next board: a restart fills the same number again without asking the
// system for memory. Single-threaded, as the scene is.
#include <cstddef>
#include <cstdint>

namespace Engine {

class ObjectArena {
 public:
  // Opens (or, with on = false, closes) the arena for what is made until it
  // ends; scopes nest, the innermost wins.
  class Scope {
   public:
    explicit Scope(bool on = true);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    bool was_;
  };

  // A block of n bytes, 16-aligned: from the arena while a scope is open,
  // from the heap otherwise. Throws std::bad_alloc as operator new does.
  static void* Allocate(size_t n);
  // Frees a block of Allocate, wherever it came from.
  static void Free(void* p) noexcept;

  // Chunks holding live blocks, and chunks kept empty for reuse.
  static size_t ChunksInUse();
  static size_t SpareChunks();
};

}  // namespace Engine
