#pragma once
// A running count of this benchmark program's heap allocations: every operator new (Bullet's
// fresh blocks among them), and every allocation Detour makes through its allocator hook.
namespace vorla::bench {

long Allocations();

// With VORLA_ALLOCATION_STACKS set in the environment, every allocation made while a frame is
// watched prints its size and stack to stderr, after the frame's number (addresses;
// addr2line -f -C -e names them). A negative frame watches none.
void WatchFrame(long frame);

}  // namespace vorla::bench
