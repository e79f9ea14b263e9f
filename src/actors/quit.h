#pragma once
// The back key at the top level leaves the game.
#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class Quit : public Component {
public:
    static void Describe(Fields<Quit>&) {}
    void Tick() override;
};

}  // namespace vorla
