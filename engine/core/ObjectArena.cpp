#include "engine/core/ObjectArena.h"

#include <cstdlib>
#include <new>

#include "engine/core/Poison.h"

namespace Engine {

namespace {

// Every block, arena or heap, sits behind a header naming its chunk (none
// for the heap) and its size, so Free needs no search.
struct Chunk;
struct alignas(16) Header {
  Chunk* chunk;
  size_t bytes;  // header included
};
static_assert(sizeof(Header) == 16);

// A 256 KiB chunk holds about 500 objects of a board; a 100 x 100 board
// takes some eighty.
constexpr size_t kChunkBytes = 256 * 1024;
// Larger blocks (none of the engine's objects come near) go to the heap.
constexpr size_t kLargestBlock = 8 * 1024;
// What is kept empty for the next board.
constexpr size_t kSpareLimit = 128;

struct alignas(16) Chunk {
  size_t used;  // bytes from the chunk's start, this header included
  size_t live;  // blocks not yet freed
};

// Plain data, made before anything runs and never destroyed: objects freed
// while the program exits still find it, and no call pays for a first-use test.
struct State {
  Chunk* current;  // the chunk being filled
  Chunk* spares[kSpareLimit];
  size_t spareCount;
  size_t chunks;  // every chunk made and not returned to the system
  bool open;
};
constinit State state{};

char* Base(Chunk* c) { return reinterpret_cast<char*>(c); }

Chunk* NewChunk(State& s) {
  Chunk* c;
  if (s.spareCount > 0) {
    c = s.spares[--s.spareCount];
  } else {
    void* raw = std::malloc(kChunkBytes);
    if (!raw) throw std::bad_alloc();
    c = static_cast<Chunk*>(raw);
    ++s.chunks;
    PoisonMemory(Base(c) + sizeof(Chunk), kChunkBytes - sizeof(Chunk));
  }
  c->used = sizeof(Chunk);
  c->live = 0;
  return c;
}

// c holds no live block any more.
void Recycle(State& s, Chunk* c) {
  c->used = sizeof(Chunk);
  if (c == s.current) return;
  if (s.spareCount < kSpareLimit) {
    s.spares[s.spareCount++] = c;
    return;
  }
  --s.chunks;
  UnpoisonMemory(c, kChunkBytes);
  std::free(c);
}

}  // namespace

ObjectArena::Scope::Scope(bool on) : was_(state.open) { state.open = on; }

ObjectArena::Scope::~Scope() { state.open = was_; }

void* ObjectArena::Allocate(size_t n) {
  State& s = state;
  const size_t bytes = sizeof(Header) + ((n + 15) & ~size_t{15});
  char* at;
  Chunk* chunk = nullptr;
  if (s.open && bytes <= kLargestBlock) {
    if (!s.current || s.current->used + bytes > kChunkBytes) {
      // A filled chunk goes its way: Recycle takes it back when its last
      // block is freed (at once, when that has happened already).
      if (s.current && s.current->live == 0)
        s.current->used = sizeof(Chunk);
      else
        s.current = NewChunk(s);
    }
    chunk = s.current;
    at = Base(chunk) + chunk->used;
    chunk->used += bytes;
    ++chunk->live;
    UnpoisonMemory(at, bytes);
  } else {
    at = static_cast<char*>(::operator new(bytes));
  }
  *reinterpret_cast<Header*>(at) = {chunk, bytes};
  return at + sizeof(Header);
}

void ObjectArena::Free(void* p) noexcept {
  if (!p) return;
  char* at = static_cast<char*>(p) - sizeof(Header);
  const Header h = *reinterpret_cast<Header*>(at);
  if (!h.chunk) {
    ::operator delete(at);
    return;
  }
  PoisonMemory(at, h.bytes);
  if (--h.chunk->live == 0) Recycle(state, h.chunk);
}

size_t ObjectArena::ChunksInUse() { return state.chunks - state.spareCount; }

size_t ObjectArena::SpareChunks() { return state.spareCount; }

}  // namespace Engine
