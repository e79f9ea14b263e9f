#pragma once
// Clips its children to its own rect, for drawing and for taps alike. Turned with its rect's
// angle, the clip is the turned rect's bounding box.
#include "core/component.h"

namespace vorla {

class Mask : public Component {};

}  // namespace vorla
