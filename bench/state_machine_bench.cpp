// State changes happen every frame for every actor; they must not touch the heap.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "entity/entity_states.h"
#include "entity/state_machine.h"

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
    // Starting in a gives the first revert in the loop a state to go back to from b.
    machine.SetCurrentState(&a);
    // Read after the setup above, so whatever that allocates stays out of the count.
    long before = bench::Allocations();
    for (auto _ : state) {
        machine.ChangeState(&b);
        machine.RevertToPreviousState();
        machine.Update();
        benchmark::DoNotOptimize(machine);
        benchmark::ClobberMemory();
    }
    // Each pass counts as two changes, to b and back: 10 allocations over 1000 passes would report
    // 0.005 per change.
    state.counters["allocs_per_change"] = static_cast<double>(bench::Allocations() - before) /
                                          static_cast<double>(state.iterations() * 2);
    benchmark::DoNotOptimize(a.entered + b.entered);
}
BENCHMARK(BM_StateChange);

}  // namespace
}  // namespace vorla
