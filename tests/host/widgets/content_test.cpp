/*
 * Boots a scene from JSON and checks that its widgets come out usable: field values bound, a
 * listener attached from code, and both a tap and the Back key reaching it. RuntimeWidgets joins
 * the running scenes to a widget layer, which needs a window size before it can place anything.
 * The drawer is a null one, so only layout and input are exercised.
 */
#include <gtest/gtest.h>

#include "core/widget_button.h"
#include "core/widget_components.h"
#include "core/widget_label.h"
#include "host/scene/runtime_fixture.h"
#include "host/widgets/runtime_widgets.h"

namespace vorla {
namespace {

// A screen as the main scene gives it: widgets and their values from content, the handler
// attached in code, the tap made through the layer over the running scenes.
TEST(WidgetContent, SceneWidgetsBindAndTakeTaps) {
    testing::RuntimeFixture f;
    // Registered before Make, because the scene names these component types.
    RegisterWidgetComponents(f.registry);
    f.Make({{"Main", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Play", "components": [
            {"type": "WidgetRect", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                              "pivot": [0.5, 1], "size": [300, 100],
                                              "offset": [0, -40]}},
            {"type": "Image", "fields": {"sprite": "button", "color": "#66cc44"}},
            {"type": "Button", "fields": {"back": true}},
            {"type": "Label", "fields": {"text": "PLAY", "fontSize": 48, "outlineWidth": 3}}]}
    ]}]})"}});
    NullWidgetDrawer drawer;
    RuntimeWidgets widgets(*f.rt, drawer);
    WidgetLayer& layer = widgets.Layer();
    layer.SetWindow({1080, 1920});
    f.Frames(1);
    SceneObject* play = f.rt->Scenes().back()->Roots().front()->FindChild("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetComponent<Label>()->text, "PLAY");
    int clicks = 0;
    play->GetComponent<Button>()->AddListener([&] { ++clicks; });
    ASSERT_EQ(&f.rt->Service<Widgets>(), &layer) << "the game reaches the layer as a service";

    layer.Refresh();
    ScreenBox box;
    ASSERT_TRUE(layer.BoxOf(*play, box));
    // The 1080 x 1920 window is twice 540 x 960. Across, (540 - 300) / 2 = 120, doubled to 240;
    // the bottom edge is (960 - 40) * 2 = 1840.
    EXPECT_FLOAT_EQ(box.min.x, 240);
    EXPECT_FLOAT_EQ(box.max.y, 1840);
    EXPECT_TRUE(layer.Tap(*play));
    EXPECT_TRUE(layer.Key(NavKey::Back));
    // One click from the tap and one from Back, which the button answers through its back field.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace vorla
