#pragma once
// Counts heap allocations made through operator new in this process.
#include <cstddef>

namespace Bench {
size_t AllocationCount();
}
