// State changes happen every frame for every actor; they must not touch the heap.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "entity/entity_states.h"
#include "entity/state_machine.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of this benchmark program, so a counter can show that a state
// change makes none.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vorla {
namespace {

struct Owner {};

class Counting final : public State<Owner> {
public:
    void Enter(Owner*) override { ++entered; }
    void Execute(Owner*) override {}
    void Exit(Owner*) override {}
    long entered = 0;
};

void BM_StateChange(benchmark::State& state) {
    Owner owner;
    Counting a;
    Counting b;
    StateMachine<Owner> machine(&owner);
    machine.SetCurrentState(&a);
    long before = g_allocations.load();
    for (auto _ : state) {
        machine.ChangeState(&b);
        machine.RevertToPreviousState();
        machine.Update();
        benchmark::DoNotOptimize(machine);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_change"] = static_cast<double>(g_allocations.load() - before) /
                                          static_cast<double>(state.iterations() * 2);
    benchmark::DoNotOptimize(a.entered + b.entered);
}
BENCHMARK(BM_StateChange);

}  // namespace
}  // namespace vorla
