#pragma once
// The widget kinds content may put on scene objects, under the names the scene files use.
#include "core/registry.h"
#include "core/widget_button.h"
#include "core/widget_grid.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_mask.h"
#include "core/widget_rect.h"
#include "core/widget_skeleton.h"
#include "core/widget_text_input.h"

namespace vorla {

inline void RegisterWidgetComponents(ComponentRegistry& registry) {
    registry.Register<WidgetRect>("WidgetRect");
    registry.Register<Image>("Image");
    registry.Register<Label>("Label");
    registry.Register<Button>("Button");
    registry.Register<TextInput>("TextInput");
    registry.Register<ScrollGrid>("ScrollGrid");
    registry.Register<Mask>("Mask");
    registry.Register<SkeletonView>("SkeletonView");
}

}  // namespace vorla
