#pragma once
// Puts the widget layer into a running engine: the game finds it as its Widgets service, and
// each frame lays the loaded scenes' widgets out and hands them to the drawer (which draws
// nothing when headless) in the render step.
#include "host/scene/runtime.h"
#include "host/widgets/widget_drawer.h"
#include "host/widgets/widget_layer.h"

namespace vorla {

class RuntimeWidgets {
public:
    // Lives as long as the runtime runs frames; the drawer lives at least as long.
    RuntimeWidgets(Runtime& runtime, WidgetDrawer& drawer);
    WidgetLayer& Layer() { return layer_; }

private:
    WidgetLayer layer_;
};

}  // namespace vorla
