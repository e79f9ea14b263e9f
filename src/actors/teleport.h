#pragma once
// One pad of a pair. The player's character stepping onto a pad arrives at the paired pad;
// both pads stay inert until the character has stepped off them, so it never bounces back.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"

namespace vorla {

class Teleport : public Component {
public:
    static void Describe(Fields<Teleport>& f) { f.Add("Target", &Teleport::Target); }

    bool IsEnableTele = true;
    Ref<Teleport> Target;

    void OnActivated() override { IsEnableTele = true; }
    void OnTouchBegin(Collider& other) override;
    void OnTouchEnd(Collider& other) override;
};

}  // namespace vorla
