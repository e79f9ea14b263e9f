#include "allocation_counter.h"

#include <DetourAlloc.h>
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

void* Counted(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedBullet(size_t size) {
    return Counted(size);
}
void* CountedDetour(size_t size, dtAllocHint) {
    return Counted(size);
}

// The libraries' hooks are set before main, so that nothing they allocate goes uncounted.
[[maybe_unused]] const bool g_hooked = [] {
    btAlignedAllocSetCustom(CountedBullet, std::free);
    dtAllocSetCustom(CountedDetour, std::free);
    return true;
}();

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vorla::bench {

long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace vorla::bench
