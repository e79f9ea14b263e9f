#pragma once
// Spins its object about the object's own up axis, clockwise seen from above.
#include "core/component.h"
#include "core/fields.h"

namespace vorla {

class Rotator : public Component {
public:
    float rotationSpeed = 0;  // degrees per second

    static void Describe(Fields<Rotator>& f) { f.Add("rotationSpeed", &Rotator::rotationSpeed); }
    void Tick() override;
};

}  // namespace vorla
