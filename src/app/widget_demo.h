#pragma once
// Screens made of every kind of widget, for the demo sheet, the drawing tests and the
// benchmarks: a HUD bar, a shop-sized grid, a popup and a catalogue of the sprites.
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/scene_object.h"

namespace vorla {

struct DemoScreen {
    std::vector<std::unique_ptr<SceneObject>> owned;
    std::vector<SceneObject*> roots;

    SceneObject* Make(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                      Vec2 pivot, Vec2 size, Vec2 offset);
    // A fixed-size widget placed by its centre relative to an anchor point.
    SceneObject* At(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 centre,
                    Vec2 size) {
        return Make(name, parent, anchor, anchor, {0.5f, 0.5f}, size, centre);
    }
    SceneObject* Find(const std::string& name) const;
};

// The in-match bar: gold, clock, settings, hider icons, and the ready text if asked.
void AddDemoHud(DemoScreen& s, bool withReady);
// A shop page: tabs and a grid of `items` priced skins with icons and labels.
void AddDemoShop(DemoScreen& s, int items);
// The win popup over a dimmed screen.
void AddDemoPopup(DemoScreen& s, bool landscape);
// The lucky wheel, turned by `angle` degrees.
void AddDemoWheel(DemoScreen& s, float angle);
// Every named icon large and at 48 and 32 units, to judge them up close.
void AddDemoIcons(DemoScreen& s, const std::vector<std::string>& names);
// Every icon, the button looks, labels, outlined numbers and fills.
void AddDemoCatalogue(DemoScreen& s, bool landscape);

}  // namespace vorla
