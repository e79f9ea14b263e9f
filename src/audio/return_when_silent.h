#pragma once
// Sits on the pooled "SoundSource" items: once the item's audio source has fallen silent, the
// item goes back to its pool, ready for the next effect that finds the main source busy.
#include <cstdint>

#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class ReturnWhenSilent : public Component {
public:
    static void Describe(Fields<ReturnWhenSilent>&) {}
    void OnActivated() override;
    void Tick() override;

private:
    int64_t spawnedFrame_ = 0;
};

}  // namespace vorla
