#include "actors/auto_destroy.h"

#include "core/engine.h"
#include "core/pool.h"

namespace vorla {

void AutoDestroy::OnActivated() {
    // Every spawn schedules its own return; one still pending from an earlier spawn stays.
    Invoke("OnDespawn", 2.0, [this] { OnDespawn(); });
}

void AutoDestroy::OnDespawn() {
    Engine::Get().Service<ObjectPools>().Despawn(PoolName, &Object());
}

}  // namespace vorla
