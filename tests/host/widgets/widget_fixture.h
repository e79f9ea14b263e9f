#pragma once
// Widgets on plain scene objects, with no runtime: the layout and the taps need nothing else.
#include <memory>
#include <string>
#include <vector>

#include "core/scene_object.h"
#include "core/widget_rect.h"
#include "host/widgets/widget_layer.h"

namespace vorla::testing {

struct WidgetFixture {
    std::vector<std::unique_ptr<SceneObject>> owned;
    std::vector<SceneObject*> roots;
    WidgetLayer layer{[this](std::vector<SceneObject*>& out) { out = roots; }};

    explicit WidgetFixture(Vec2 window = {540, 960}) { layer.SetWindow(window); }

    // A widget with a fixed-size rect whose top-left corner is at `at` in its parent.
    SceneObject* Add(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size) {
        owned.push_back(std::make_unique<SceneObject>(name));
        SceneObject* o = owned.back().get();
        if (parent != nullptr) {
            o->SetParent(parent);
        } else {
            roots.push_back(o);
        }
        auto* r = o->AddComponent<WidgetRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 0};
        r->offset = at;
        r->size = size;
        return o;
    }
    template <class C>
    C* With(SceneObject* o) {
        return o->AddComponent<C>();
    }
    Box BoxOf(SceneObject* o) {
        layer.Refresh();
        ScreenBox b;
        EXPECT_TRUE(layer.BoxOf(*o, b)) << o->name;
        return {b.min, b.max};
    }
};

}  // namespace vorla::testing
