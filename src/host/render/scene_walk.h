#pragma once
// Fills a frame's render list from the active objects of the running scenes.
#include "host/render/render_list.h"

namespace vorla {
class Runtime;
}

namespace vorla::render {

// In the hunt view, renderers hidden outside the player's cone are left out when their
// object stands outside it, with their blob shadows; the bots' cones are left out too.
void FillRenderList(const Runtime& runtime, bool hunt, RenderList& list);

}  // namespace vorla::render
