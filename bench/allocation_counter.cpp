#include "allocation_counter.h"

#include "host/physics/bullet_blocks.h"

#include <DetourAlloc.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_frame{-1};       // the frame watched, -1 for none
std::atomic<long> g_frameNamed{-1};  // the last frame whose number went out with its stacks
// Read once: the environment is no place to look on every allocation.
const bool g_stacks = std::getenv("VORLA_ALLOCATION_STACKS") != nullptr;

// A stack for each allocation while watched, written straight to stderr: backtrace and its
// writer allocate nothing once the unwinder is loaded, and the guard keeps that first load
// from coming back here.
void PrintStack(std::size_t size) {
    thread_local bool inside = false;
    if (inside) return;
    inside = true;
    void* frames[40];
    const int n = backtrace(frames, 40);
    char head[96];
    const long frame = g_frame.load(std::memory_order_relaxed);
    const int length =
        g_frameNamed.exchange(frame) != frame
            ? std::snprintf(head, sizeof head, "frame %ld\nallocation of %zu bytes\n", frame, size)
            : std::snprintf(head, sizeof head, "allocation of %zu bytes\n", size);
    if (length > 0) (void)!write(STDERR_FILENO, head, static_cast<std::size_t>(length));
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    inside = false;
}

void Count(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_stacks && g_frame.load(std::memory_order_relaxed) >= 0) PrintStack(size);
}

void* Counted(std::size_t size) {
    Count(size);
    return std::malloc(size == 0 ? 1 : size);
}

// aligned_alloc wants the size to be a whole number of alignments.
void* CountedAligned(std::size_t size, std::align_val_t align) {
    Count(size);
    auto a = static_cast<std::size_t>(align);
    std::size_t rounded = (size == 0 ? a : (size + a - 1) / a * a);
    return std::aligned_alloc(a, rounded);
}

void* CountedDetour(size_t size, dtAllocHint) {
    return Counted(size);
}

// Detour's hook is set before main, so that nothing it allocates goes uncounted. Bullet's
// memory comes from the physics host's kept blocks, which take fresh ones through operator
// new and so are counted here; naming them keeps them linked into every program with this
// counter.
[[maybe_unused]] const bool g_hooked = [] {
    dtAllocSetCustom(CountedDetour, std::free);
    return vorla::BulletBlocksKept() || true;
}();

}  // namespace

// Every form of new and delete is replaced together: a library that allocates with a form left
// out (std::stable_sort's nothrow buffer, say) would escape the count, and its memory would
// reach a delete it was not made for.
void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Counted(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = CountedAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return CountedAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return CountedAligned(size, align);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace vorla::bench {

long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

void WatchFrame(long frame) {
    g_frame.store(frame, std::memory_order_relaxed);
}

}  // namespace vorla::bench
