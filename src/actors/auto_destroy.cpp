#include "actors/auto_destroy.h"

#include "core/engine.h"
#include "core/pool.h"

namespace vorla {

void AutoDestroy::OnActivated() {
    // A respawn always starts a fresh two seconds.
    CancelInvoke("OnDespawn");
    Invoke("OnDespawn", 2.0, [this] { OnDespawn(); });
}

void AutoDestroy::OnDespawn() {
    // The pools find an item's pool themselves; PoolName names it for the content's sake.
    Engine::Get().Service<ObjectPools>().Despawn(&Object());
}

}  // namespace vorla
