/*
 * Pins down how a model's JSON text is read, from both sides. Bad texts must be refused with a
 * message that gives the file, the path to the faulty value and the reason; good ones must fill
 * the description, defaults included. Two helpers wrap a part or a shape in the least text around
 * it that is valid, so that a case shows little beyond what it is about.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/models/model_desc.h"

namespace vorla::models {
namespace {

std::string WithPart(const std::string& part) {
    return R"({"bones": [{"name": "root", "at": [0, 0, 0]}], "parts": [)" + part + "]}";
}

// The text is placed inside the list of shapes, so it can be one shape or several separated by
// commas, as the test of all kinds uses it. Here the part has neither a colour nor a blend, which
// leaves those at their defaults.
std::string WithShape(const std::string& shape) {
    return WithPart(R"({"name": "p", "bone": "root", "shapes": [)" + shape + "]}");
}

TEST(ModelDesc, RefusesBadFilesNamingWhereAndWhy) {
    // A text to refuse and the start of the message it must give.
    struct Case {
        std::string text;
        std::string line;
    };
    // Some texts hold two faults, and then the order of checks is part of what is tested:
    // "simplify" is refused before the empty bone list, and an unknown bone before the empty shape
    // list. Indices in paths count from 0. Limits are relative where they need to be: a box with a
    // smallest side of 0.2 may be rounded by 0.1 at most, so 0.2 is refused.
    const Case cases[] = {
        {"{", "m.json: 1:"},
        {R"({"bones": [], "parts": []})", "m.json: bones: expected a list of at least one bone"},
        {R"({"bones": [{"name": "a", "at": [0, 0, 0]}, {"name": "a", "at": [0, 1, 0]}],
            "parts": []})",
         "m.json: bones[1].name: bone \"a\" is declared twice"},
        {R"({"bones": [{"name": "a", "parent": "b", "at": [0, 0, 0]}], "parts": []})",
         "m.json: bones[0].parent: no bone \"b\" declared before it"},
        {R"({"bones": [{"name": "arm", "at": [0, 0, 0], "mirror": true}], "parts": []})",
         "m.json: bones[0].mirror: a mirrored bone's name ends in \".L\""},
        {R"({"bones": [{"name": "a", "at": [0, 0, 0]}], "parts": [], "colour": 1})",
         "m.json: unknown key \"colour\""},
        {R"({"simplify": 0, "bones": [], "parts": []})",
         "m.json: simplify: expected true or false"},
        {WithPart(R"({"name": "p", "bone": "head", "shapes": []})"),
         "m.json: parts[0].bone: no bone \"head\""},
        {WithPart(R"({"name": "p", "bone": "root", "shapes": []})"),
         "m.json: parts[0].shapes: expected a list of at least one shape"},
        {WithShape(R"({"type": "cone", "at": [0, 0, 0]})"),
         "m.json: parts[0].shapes[0].type: unknown shape \"cone\""},
        {WithShape(R"({"type": "sphere", "at": [0, 0, 0]})"),
         "m.json: parts[0].shapes[0]: a sphere needs \"radius\""},
        {WithShape(R"({"type": "sphere", "at": [0, 0, 0], "radius": -1})"),
         "m.json: parts[0].shapes[0].radius: must be from 0 to 50"},
        {WithShape(R"({"type": "sphere", "at": [0, 1e9, 0], "radius": 1})"),
         "m.json: parts[0].shapes[0].at: must be from -50 to 50"},
        {WithShape(R"({"type": "sphere", "at": [0, 0], "radius": 1})"),
         "m.json: parts[0].shapes[0].at: expected [x, y, z]"},
        {WithShape(R"({"type": "sphere", "at": [0, 0, 0], "radius": 1, "size": [1, 1, 1]})"),
         "m.json: parts[0].shapes[0]: unknown key \"size\" for a sphere"},
        {WithShape(R"({"type": "box", "at": [0, 0, 0], "size": [1, 0.2, 1], "round": 0.2})"),
         "m.json: parts[0].shapes[0].round: is more than half the smallest side"},
        {WithShape(R"({"type": "lathe", "at": [0, 0, 0], "profile": [[0, 0], [1, 1]]})"),
         "m.json: parts[0].shapes[0].profile: expected at least 3 points"},
        {WithShape(R"({"type": "lathe", "at": [0, 0, 0], "profile": [[0, 0], [-1, 1], [0, 1]]})"),
         "m.json: parts[0].shapes[0].profile[1]: must be from 0 to 50"},
        {WithShape(R"({"type": "lathe", "at": [0, 0, 0], "profile": [[0, 0], [0, 1], [0, 2]]})"),
         "m.json: parts[0].shapes[0].profile: the points enclose no area"},
        {WithShape(R"({"type": "sphere", "at": [0, 0, 0], "radius": 1, "color": "red"})"),
         "m.json: parts[0].shapes[0].color: expected a colour \"#rrggbb\""},
        {WithShape(R"({"type": "sphere", "at": [0, 0, 0], "radius": 1, "cut": true})"),
         "m.json: parts[0].shapes: every shape is a cut, so there is nothing to cut from"},
    };
    for (const Case& c : cases) {
        ModelDesc d;
        auto e = ParseModelDesc("m.json", c.text, d);
        // An accepted text ends the test, since there would be no error to read in the next line;
        // a wrong message only fails its own case and the loop goes on.
        ASSERT_TRUE(e) << c.text;
        // Only the beginning is compared, so the unclosed brace fixes the place, "m.json: 1:", and
        // leaves the wording after it free.
        EXPECT_EQ(e->Line().substr(0, c.line.size()), c.line) << c.text;
    }
}

TEST(ModelDesc, ReadsEveryShapeKindWithItsDefaults) {
    ModelDesc d;
    auto e = ParseModelDesc("m.json", WithShape(R"(
        {"type": "sphere", "at": [0, 1, 0], "radius": 0.5, "color": "#ff8000"},
        {"type": "ellipsoid", "at": [0, 0, 0], "radii": [1, 2, 3], "rotate": [0, 90, 0]},
        {"type": "capsule", "from": [0, 0, 0], "to": [0, 1, 0], "radii": [0.2, 0.1]},
        {"type": "box", "at": [0, 0, 0], "size": [1, 1, 1], "round": 0.1, "blend": 0},
        {"type": "torus", "at": [0, 0, 0], "radius": 1, "thickness": 0.1},
        {"type": "lathe", "at": [0, 0, 0], "profile": [[0, 0], [1, 0], [0, 1]]},
        {"type": "extrude", "at": [0, 0, 0], "outline": [[0, 0], [1, 0], [0, 1]], "depth": 0.2,
         "cut": true})"),
                            d);
    ASSERT_FALSE(e) << e->Line();
    ASSERT_EQ(d.parts[0].shapes.size(), 7u);
    const auto& s = d.parts[0].shapes;
    // The green byte is hexadecimal 80, which is 128 of 255.
    EXPECT_FLOAT_EQ(s[0].color.g, 128 / 255.0f);
    EXPECT_EQ(s[1].color, Color::White()) << "a shape without a colour takes the part's";
    // A quarter turn about y swings the z radius of 3 onto the x axis, so the bound is 3 where the
    // unturned shape would reach 1.
    EXPECT_FLOAT_EQ(s[1].hi.x, 3) << "bounds follow the turn";
    // Of the capsule's two radii, the second, 0.1, is stored here.
    EXPECT_FLOAT_EQ(s[2].radius2, 0.1f);
    // A blend of 0 is a real setting and must stay distinct from an absent one, which is kept as a
    // negative number.
    EXPECT_EQ(s[3].blend, 0);
    EXPECT_LT(s[4].blend, 0) << "no blend of its own";
    // A cut is accepted here because the part has other shapes to cut from.
    EXPECT_TRUE(s[6].cut);
    // The text sets no cell, so this is the default.
    EXPECT_FLOAT_EQ(d.cell, 0.045f);
}

}  // namespace
}  // namespace vorla::models
