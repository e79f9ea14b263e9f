/*
 * Takes a made-up legend with its own characters, tags and setting through the path from text to
 * object blueprints, then checks that broken legends are refused. ParseMapLegend must fill the
 * legend before ParseMapText reads a grid with it, and the parsed map then goes to MapProblems for
 * the rules and to MapBlueprint for the objects. The parsers and MapBlueprint return an optional
 * error, so an empty result means success.
 */
#include "host/maps/map_legend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/component.h"
#include "core/fields.h"
#include "host/maps/map_loader.h"
#include "host/maps/map_text.h"
#include "host/physics/bullet_physics.h"

namespace vorla {
namespace {

// Nothing in the loader knows the shipped characters: another legend makes other objects.
const char* kLegend = R"({
  "floor": {"layer": "Ground"},
  "cells": {
    "_": {"kind": "floor"},
    "X": {"kind": "solid", "name": "Hedge", "tag": "Wall", "layer": "Default", "height": 2,
          "encloses": true},
    "@": {"kind": "spawn", "name": "Start", "title": "start", "count": "one",
          "reachableFrom": true, "components": {"Marker": {"kind": 7}}},
    "$": {"kind": "pickup", "name": "Gem", "tag": "Gem", "layer": "Pickup"}
  },
  "level": {"object": "Rules", "component": "Marker",
            "keys": {"kind": {"type": "int", "default": 2, "atLeast": 1, "atMostCellsOf": "$",
                              "cellsAre": "gems"}}}
})";

// Serves both the spawn cell and the level object of kLegend. The test stops at blueprints, before
// any Marker is created.
struct Marker : Component {
    int kind = -1;
    static void Describe(Fields<Marker>& f) { f.Add("kind", &Marker::kind); }
};

TEST(MapLegend, AnotherLegendMakesOtherObjects) {
    auto legend = std::make_shared<MapLegend>();
    auto e = ParseMapLegend("legend.json", kLegend, *legend);
    ASSERT_FALSE(e) << *e;
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    // Must come before MapBlueprint, which leaves out components that the registry does not know.
    registry.Register<Marker>("Marker");
    ContentSettings settings;
    // A blueprint stores a layer as its index in this list, so the gem's "Pickup" is checked as 2.
    settings.layers = {"Default", "Ground", "Pickup"};
    settings.tags = {"Untagged", "Wall", "Gem"};

    MapText map;
    ASSERT_FALSE(ParseMapText("m.map", "kind = 1\n---\nXXXXX\nX@_$X\nXXXXX\n", legend, map));
    EXPECT_TRUE(MapProblems(map).empty());
    Blueprint bp;
    ASSERT_FALSE(MapBlueprint(map, "Map 1", registry, settings, bp));
    std::vector<std::string> names;
    for (const ObjectBlueprint& o : bp.roots)
        names.push_back(o.name);
    // The floor comes first and the level object last, with the numbered cell objects between
    // them. The twelve X cells give four hedges because neighbouring solid cells are joined into
    // blocks.
    const std::vector<std::string> expected = {"Floor",   "Hedge 1", "Hedge 2", "Hedge 3",
                                               "Hedge 4", "Start 1", "Gem 1",   "Rules"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bp.roots[1].tag, "Wall");
    ASSERT_EQ(bp.roots[5].components.size(), 1u);
    EXPECT_EQ(bp.roots[5].components[0].entry->name, "Marker");
    // The blueprint holds this number as a double although the field it fills is an int.
    EXPECT_EQ(std::get<double>(bp.roots[5].components[0].fields[0].values[0]), 7);
    EXPECT_EQ(bp.roots[6].layer, 2);

    // The legend's rules and words: the shipped characters mean nothing here.
    ASSERT_FALSE(ParseMapText("m.map", "kind = 2\n---\nXXXXX\nX@__X\nXXXXX\n", legend, map));
    // Parsing accepts the value; the limit is checked by MapProblems. With no $ in the grid the
    // upper bound is 0, below the lower bound of 1, so no kind could pass.
    ASSERT_EQ(MapProblems(map).size(), 1u);
    EXPECT_EQ(MapProblems(map)[0], "m.map:1: kind 2 must be from 1 to the 0 gems");
    auto bad = ParseMapText("m.map", "speed = 2\n---\nX\n", legend, map);
    ASSERT_TRUE(bad);
    EXPECT_EQ(*bad, "m.map:1: unknown setting \"speed\" (kind, cell)");
    bad = ParseMapText("m.map", "---\nX#X\n", legend, map);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->rfind("m.map:2: unknown cell '#' in column 2", 0), 0u) << *bad;
}

TEST(MapLegend, ABadLegendIsRefusedWithWhereAndWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string level = R"("level": {"object": "L", "component": "C", "keys": {}})";
    // A legend needs a reachableFrom cell, so the cases built on this one fail for the fault they
    // add and not for lacking it.
    const std::string start =
        R"("S": {"kind": "spawn", "name": "S", "title": "s", "count": "one", "reachableFrom": true})";
    auto legend = [&](const std::string& cells, const std::string& rest = "") {
        return R"({"floor": {"layer": "Ground"}, "cells": {)" + cells + "}, " +
               (rest.empty() ? level : rest) + "}";
    };
    // An error gives the path of keys to the fault, and a cell's character is part of it: the
    // field colour in cell "." reads cells...colour. A key of several characters defines each of
    // them, so XS clashes with the S that start already gives.
    const Case cases[] = {
        {"{", "l.json: 1:1: invalid JSON"},
        {"[]", "l.json: expected a JSON object"},
        {legend(start + R"(, "#": {"kind": "wall"})"),
         "l.json: cells.#.kind: unknown kind \"wall\" (floor, solid, decoration, spawn, pickup, "
         "teleport)"},
        {legend(start + R"(, "#": {"kind": "solid", "name": "W", "layer": "Default"})"),
         "l.json: cells.#: missing \"height\""},
        {legend(start + R"(, "XS": {"kind": "floor"})"), "l.json: cells.XS: 'S' is given twice"},
        {legend(start + R"(, " ": {"kind": "floor"})"),
         "l.json: cells. : cells are printable characters other than the space"},
        {legend(start + R"(, ".": {"kind": "floor", "colour": 1})"),
         "l.json: cells...colour: unknown field"},
        {legend(R"("S": {"kind": "spawn", "name": "S"})"),
         "l.json: cells: no cell is \"reachableFrom\": true (where walks start)"},
        {legend(start, R"("level": {"object": "L", "component": "C", "keys": {"cell": {}}})"),
         "l.json: level.keys.cell: \"cell\" is the map's own key"},
        {legend(start, R"("level": {"object": "L", "component": "C",
                          "keys": {"T": {"type": "int", "default": 1.5}}})"),
         "l.json: level.keys.T.default: the default is not a value of its type"},
        {legend(start, R"("level": {"object": "L", "component": "C",
                          "keys": {"T": {"type": "int", "default": 1, "atLeast": 1,
                                         "atMostCellsOf": "Q", "cellsAre": "q"}}})"),
         "l.json: level.keys.T.atMostCellsOf: 'Q' is not a cell of the legend"},
    };
    for (const auto& c : cases) {
        MapLegend out;
        auto e = ParseMapLegend("l.json", c.text, out);
        ASSERT_TRUE(e) << c.text;
        // rfind from position 0 matches only at the very start, so each case fixes the beginning
        // of the message and leaves the rest open.
        EXPECT_EQ(e->rfind(c.error, 0), 0u) << *e;
    }
    MapLegend out;
    auto e = LoadMapLegend("/nonexistent/legend.json", out);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, "/nonexistent/legend.json: cannot read the map legend");
}

}  // namespace
}  // namespace vorla
