#pragma once
// A running count of this benchmark program's heap allocations: every operator new, and
// every allocation Bullet and Detour make through their own allocator hooks.
namespace vorla::bench {

long Allocations();

}  // namespace vorla::bench
