#include "host/widgets/runtime_widgets.h"

namespace vorla {

RuntimeWidgets::RuntimeWidgets(Runtime& runtime, WidgetDrawer& drawer)
    : layer_([&runtime](std::vector<SceneObject*>& out) {
          CollectSceneRoots(runtime.Scenes(), out);
      }) {
    runtime.AddService<Widgets>(&layer_);
    runtime.hooks.Add(FramePhase::Render, [this, &drawer] { drawer.Draw(layer_.Refresh()); });
}

}  // namespace vorla
