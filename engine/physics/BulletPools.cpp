#include "engine/physics/BulletPools.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/Poison.h"


namespace Engine::PhysicsDetail::BulletPools {

namespace {

// Each block is preceded by a header that names its class (or holds the
// heap block of a large one); the header keeps the payload 16-aligned.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kAlign = 16;
constexpr uint32_t kLarge = 0xffffffffu;
constexpr uint32_t kMagic = 0x42754c6cu;
struct alignas(kAlign) Header {
  uint32_t sizeClass;
  uint32_t magic;
  void* heapBlock;  // large blocks: what the heap returned
};
static_assert(sizeof(Header) == kHeader);

// Payload sizes, about 1.4 times apart, all multiples of 16.
constexpr std::size_t kClassSizes[] = {16, 32, 48, 64, 96, 128, 176, 256, 352, 512, 704, 1024, 1408, 2048, 2816, 4096};
constexpr std::size_t kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
static_assert(kClassSizes[kClasses - 1] == kLargestPooled);
// A slab holds at least this many blocks and at least kSlabBytes.
constexpr std::size_t kSlabBlocks = 8;
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct State {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
  Stats stats;
};
// Never destroyed: Bullet objects may be freed during static destruction.
State& S() {
  static State* s = new State();
  return *s;
}

std::size_t ClassOf(std::size_t size) {
  std::size_t c = 0;
  while (kClassSizes[c] < size) ++c;
  return c;
}

Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader); }

// Threads a new slab of class c onto its free list (the lock is held).
bool Refill(State& s, std::size_t c) {
  const std::size_t stride = kHeader + kClassSizes[c];
  std::size_t count = kSlabBytes / stride;
  if (count < kSlabBlocks) count = kSlabBlocks;
  char* slab = static_cast<char*>(std::aligned_alloc(kAlign, stride * count));
  if (!slab) return false;
  ++s.stats.heapCalls;
  for (std::size_t i = count; i-- > 0;) {
    auto* h = reinterpret_cast<Header*>(slab + i * stride);
    h->sizeClass = static_cast<uint32_t>(c);
    h->magic = kMagic;
    h->heapBlock = nullptr;
    auto* f = reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(h) + kHeader);
    f->next = s.free[c];
    s.free[c] = f;
    PoisonMemory(reinterpret_cast<char*>(f) + sizeof(FreeBlock), kClassSizes[c] - sizeof(FreeBlock));
  }
  return true;
}

void* AllocateLarge(std::size_t size, std::size_t alignment) {
  const std::size_t align = alignment < kAlign ? kAlign : alignment;
  void* heap = std::malloc(size + align + kHeader);
  if (!heap) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(heap) + kHeader;
  auto* block = reinterpret_cast<char*>((start + align - 1) & ~(static_cast<uintptr_t>(align) - 1));
  Header* h = HeaderOf(block);
  h->sizeClass = kLarge;
  h->magic = kMagic;
  h->heapBlock = heap;
  return block;
}

void* BulletAllocate(size_t size, int alignment) {
  void* p = Allocate(size, alignment > 0 ? static_cast<std::size_t>(alignment) : kAlign);
  if (!p) throw std::bad_alloc();
  return p;
}

void BulletFree(void* block) { Free(block); }

}  // namespace

void Install() {
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(BulletAllocate, BulletFree);
    return true;
  }();
  (void)installed;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  State& s = S();
  if (size > kLargestPooled || alignment > kAlign) {
    void* p = AllocateLarge(size, alignment);
    if (p) {
      std::lock_guard<std::mutex> hold(s.lock);
      ++s.stats.heapCalls;
    }
    return p;
  }
  const std::size_t c = ClassOf(size == 0 ? 1 : size);
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.free[c] && !Refill(s, c)) return nullptr;
  FreeBlock* f = s.free[c];
  UnpoisonMemory(reinterpret_cast<char*>(f) + sizeof(FreeBlock), kClassSizes[c] - sizeof(FreeBlock));
  s.free[c] = f->next;
  ++s.stats.liveBlocks;
  return f;
}

void Free(void* block) {
  if (!block) return;
  Header* h = HeaderOf(block);
  if (h->magic != kMagic) std::abort();  // not a block of this allocator
  if (h->sizeClass == kLarge) {
    std::free(h->heapBlock);
    return;
  }
  State& s = S();
  const std::size_t c = h->sizeClass;
  std::lock_guard<std::mutex> hold(s.lock);
  auto* f = static_cast<FreeBlock*>(block);
  f->next = s.free[c];
  s.free[c] = f;
  --s.stats.liveBlocks;
  // A block given back stays poisoned until it is handed out again, so Bullet
  // reading a freed block is still caught in the sanitizer build.
  PoisonMemory(reinterpret_cast<char*>(f) + sizeof(FreeBlock), kClassSizes[c] - sizeof(FreeBlock));
}

Stats CurrentStats() {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.stats;
}

}  // namespace Engine::PhysicsDetail::BulletPools
