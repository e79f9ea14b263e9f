#include "audio/return_when_silent.h"

#include "core/audio.h"
#include "core/engine.h"
#include "core/pool.h"

namespace vorla {

void ReturnWhenSilent::OnActivated() {
    spawnedFrame_ = Engine::Get().FrameCount();
}

void ReturnWhenSilent::Tick() {
    // The spawner plays its clip in the frame of the spawn, maybe after this Tick: the check
    // waits a frame so the item never goes back before its sound began.
    if (Engine::Get().FrameCount() <= spawnedFrame_) return;
    auto* source = Object().GetComponent<AudioSource>();
    if (source != nullptr && source->IsPlaying()) return;
    ObjectPools& pools = Engine::Get().Service<ObjectPools>();
    if (pools.IsSpawned(&Object())) pools.Despawn(&Object());
}

}  // namespace vorla
