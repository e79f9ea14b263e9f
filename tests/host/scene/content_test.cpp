/*
 * Checks ContentLibrary from JSON text to live objects. Text goes in through AddScene or
 * AddTemplate, is stored under a name, and Build turns the stored form into SceneObjects with
 * bound components. Bad values and bad structure must be refused when the text is added, while
 * object references that lead nowhere must fail in Build. ContentTest supplies the component
 * types, tags and layers for this; LoadDirectoryTest adds a temporary folder so that LoadDirectory
 * can be run on whole sets of files. Failures are mostly compared as one line built from file,
 * place and reason.
 */
#include "host/scene/content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/registry.h"
#include "core/scene_object.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Content binds an enum by its number and refuses the enumerator's name, so the order here
// matters: the value 2 in the good scene below must come out as Sleepy.
enum class Mood { Calm, Angry, Sleepy };

// Counts host callbacks, because Build must hand back objects no callback has seen.
class Target : public Component {
public:
    int hits = 0;
    int callbacks = 0;
    // Only hits is described, so content can set it, while callbacks stays out of reach of the
    // JSON and changes solely through the two overrides.
    static void Describe(Fields<Target>& f) { f.Add("hits", &Target::hits); }
    void OnCreate() override { ++callbacks; }
    void OnActivated() override { ++callbacks; }
};

// One field of every kind content can bind, alone and in arrays.
class Everything : public Component {
public:
    float TimeLoad = 0;
    int Count = 9;  // not zero, so an unset field that gets overwritten shows
    bool Flag = false;
    std::string Label;
    Vec2 Size;
    Vec3 Offset;
    Color Tint;
    Ref<SceneObject> Other;
    // Written in content as the path of an object, yet it binds to the Target component on that
    // object. It can therefore fail in two ways: no object at the path, or an object without a
    // Target.
    Ref<Target> Aim;
    // Holds a template's name rather than a pointer, so Build can fill it without the template
    // being loaded.
    TemplateRef Spawn;
    Mood mood = Mood::Calm;
    std::vector<int> Items;
    std::vector<std::string> Names;
    std::vector<Color> Palette;
    std::vector<Ref<SceneObject>> Links;
    std::vector<Ref<Target>> Aims;
    std::vector<TemplateRef> Spawns;
    int callbacks = 0;

    // The strings are the exact keys the JSON must use, including the lower-case "mood". A member
    // that is not added here, such as callbacks, cannot be bound, so a new kind of field needs
    // both a member and a line below.
    static void Describe(Fields<Everything>& f) {
        f.Add("TimeLoad", &Everything::TimeLoad);
        f.Add("Count", &Everything::Count);
        f.Add("Flag", &Everything::Flag);
        f.Add("Label", &Everything::Label);
        f.Add("Size", &Everything::Size);
        f.Add("Offset", &Everything::Offset);
        f.Add("Tint", &Everything::Tint);
        f.Add("Other", &Everything::Other);
        f.Add("Aim", &Everything::Aim);
        f.Add("Spawn", &Everything::Spawn);
        f.Add("mood", &Everything::mood);
        f.Add("Items", &Everything::Items);
        f.Add("Names", &Everything::Names);
        f.Add("Palette", &Everything::Palette);
        f.Add("Links", &Everything::Links);
        f.Add("Aims", &Everything::Aims);
        f.Add("Spawns", &Everything::Spawns);
    }
    void OnCreate() override { ++callbacks; }
    void OnActivated() override { ++callbacks; }
};

// A scene with one object "A" whose Everything has the given fields.
std::string OneObject(const std::string& fields) {
    // The caller's text is pasted in unescaped between the braces of "fields", so it has to be
    // bare JSON pairs such as "Count": 3, with commas between them and no outer braces. The bad
    // field then sits at objects[0].components[0].fields.
    return R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {)" +
           fields + "}}]}]}";
}

// One refused input and the place it must be blamed on. What text and where hold depends on the
// test: bare fields with a path below "fields", a whole file with a path from its top, or a whole
// file with a line:column position.
struct ErrorCase {
    std::string text;
    std::string where;
    std::string reason;  // the start of the reason
};

// Mirrors the layout of an error's Line(). With a place it gives "s.json: objects[0].name:
// reason"; an empty where drops its colon too and gives "s.json: reason", as for a fault of the
// file as a whole.
std::string ExpectedLine(const std::string& file, const std::string& where,
                         const std::string& reason) {
    return file + ": " + (where.empty() ? "" : where + ": ") + reason;
}

// googletest makes a new fixture object for each test, so scenes and templates added in one test
// are gone in the next. Inside a test the loops share one library, which matters wherever a name
// is expected to be missing.
class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        registry.Register<Everything>("Everything");
        registry.Register<Target>("Target");
        // Names outside these two lists are refused, which is why "Boss" and "Sky" serve as bad
        // values below. A layer's position is its number on the object, so "Ground" becomes 1 and
        // reordering the list would break the checks on layer.
        lib.MutableSettings().tags = {"Untagged", "Enemy"};
        lib.MutableSettings().layers = {"Default", "Ground"};
    }
    // Must stay above lib, because members are constructed in declaration order and lib takes the
    // registry in its initializer. The types are registered later, in the constructor body, so
    // these tests also rely on the library seeing registrations made after it was built.
    ComponentRegistry registry;
    ContentLibrary lib{registry};
};

// Splices each bad value into one Everything component and expects AddScene itself to refuse it,
// before anything is built. For arrays the place must include the index of the bad element,
// counted from 0.
TEST_F(ContentTest, ValueOfTheWrongKindNamesFileFieldAndReason) {
    // The reasons may be just the beginning of the real message, as with "expected a colour",
    // because they are matched as substrings. -2147483649 is one below the smallest 32-bit int and
    // tests the lower limit inside an array, while 3000000000 tests the upper one on a plain
    // field.
    const std::vector<ErrorCase> cases = {
        {R"("TimeLoad": "1.5")", "TimeLoad", "expected a number, got a string"},
        {R"("TimeLoad": true)", "TimeLoad", "expected a number, got a bool"},
        {R"("Count": "3")", "Count", "expected a whole number, got a string"},
        {R"("Count": 2.5)", "Count", "expected a whole number, got a number"},
        // Out of an int's range the conversion would be undefined.
        {R"("Count": 3000000000)", "Count",
         "expected a whole number from -2147483648 to 2147483647"},
        {R"("Items": [1, -2147483649])", "Items[1]",
         "expected a whole number from -2147483648 to 2147483647"},
        {R"("mood": "Angry")", "mood", "expected a whole number, got a string"},
        {R"("Flag": 1)", "Flag", "expected true or false, got a number"},
        {R"("Label": 5)", "Label", "expected a string, got a number"},
        {R"("Label": null)", "Label", "expected a string, got null"},
        {R"("Size": [1, 2, 3])", "Size", "expected [x, y], got an array"},
        {R"("Offset": [1, 2])", "Offset", "expected [x, y, z], got an array"},
        {R"("Offset": [1, "2", 3])", "Offset", "expected [x, y, z], got an array"},
        {R"("Offset": {"x": 1, "y": 2, "z": 3})", "Offset", "expected [x, y, z], got an object"},
        {R"("Tint": "#12345")", "Tint", "expected a colour"},
        {R"("Tint": "#1234567")", "Tint", "expected a colour"},
        {R"("Tint": "#12345g")", "Tint", "expected a colour"},
        {R"("Tint": "#-12345")", "Tint", "expected a colour"},
        {R"("Tint": "ff0000")", "Tint", "expected a colour"},
        {R"("Tint": "red")", "Tint", "expected a colour"},
        {R"("Tint": [1, 0])", "Tint", "expected a colour"},
        {R"("Tint": [1, 0, 0, 1, 0])", "Tint", "expected a colour"},
        {R"("Tint": [1, "0", 0])", "Tint", "expected a colour"},
        {R"("Tint": 16711680)", "Tint", "expected a colour"},
        {R"("Other": 5)", "Other", "expected an object path or null, got a number"},
        {R"("Aim": {})", "Aim", "expected an object path or null, got an object"},
        {R"("Spawn": 3)", "Spawn", "expected a template name or null, got a number"},
        {R"("Items": 3)", "Items", "expected an array, got a number"},
        {R"("Items": [1, 2, 2.5])", "Items[2]", "expected a whole number, got a number"},
        {R"("Names": ["a", 1])", "Names[1]", "expected a string, got a number"},
        {R"("Palette": ["#ffffff", "white"])", "Palette[1]", "expected a colour"},
        {R"("Links": [null, 7])", "Links[1]", "expected an object path or null, got a number"},
        {R"("Aims": "A")", "Aims", "expected an array, got a string"},
        {R"("Spawns": [false])", "Spawns[0]", "expected a template name or null, got a bool"},
        // A good field before the bad one must not hide it.
        {R"("TimeLoad": 1, "Label": [])", "Label", "expected a string, got an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = lib.AddScene("S", "s.json", OneObject(c.text));
        // A true result means an error was returned. ASSERT leaves the test here if there was
        // none, so the lines below do not read through an empty result.
        ASSERT_TRUE(e);
        EXPECT_THAT(e->Line(),
                    HasSubstr(ExpectedLine("s.json", "objects[0].components[0].fields." + c.where,
                                           c.reason)));
        // Holds on each pass because no case in this loop is accepted, so nothing is ever stored
        // under "S". Adding a valid case to the list would break this check for the ones after it.
        EXPECT_EQ(lib.Scene("S"), nullptr);
    }
}

// Covers faults in the objects and components around the field values. Here where is the full path
// from the top of the file, so nested cases spell out each step, as in
// objects[0].children[1].components[0].fields.Items[2].
TEST_F(ContentTest, BadStructureNamesFilePathAndReason) {
    const std::vector<ErrorCase> cases = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "objects[0].components[0].type", "unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"fields": {}}]}]})",
         "objects[0].components[0].type", "every component needs a type name"},
        // Field names are exact: a wrong case is an unknown field.
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "fields": {"Hits": 1}}]}]})",
         "objects[0].components[0].fields.Hits", "Target has no field \"Hits\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "field": {}}]}]})",
         "objects[0].components[0].field", "unknown key"},
        {R"({"objects": [{"name": "A", "components": {"type": "Target"}}]})",
         "objects[0].components", "expected an array"},
        {R"({"objects": [{"name": "A", "colour": "red"}]})", "objects[0].colour", "unknown key"},
        {R"({"objects": [{"name": "A"}, {"tag": "Enemy"}]})", "objects[1].name",
         "every object needs a non-empty name"},
        {R"({"objects": [{"name": ""}]})", "objects[0].name",
         "every object needs a non-empty name"},
        {R"({"objects": [{"name": 5}]})", "objects[0].name", "every object needs a non-empty name"},
        {R"({"objects": [{"name": "A/B"}]})", "objects[0].name",
         "an object name may not contain '/'"},
        {R"({"objects": [{"name": "A", "tag": "Boss"}]})", "objects[0].tag",
         "unknown tag \"Boss\""},
        {R"({"objects": [{"name": "A", "layer": "Sky"}]})", "objects[0].layer",
         "unknown layer \"Sky\""},
        {R"({"objects": [{"name": "A", "layer": 1}]})", "objects[0].layer",
         "expected a layer name"},
        {R"({"objects": [{"name": "A", "active": 1}]})", "objects[0].active", "expected a bool"},
        {R"({"objects": [{"name": "A", "scale": [1, 1]}]})", "objects[0].scale",
         "expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C", "components": [
            {"type": "Everything", "fields": {"Items": [1, 2, "3"]}}]}]}]})",
         "objects[0].children[1].components[0].fields.Items[2]",
         "expected a whole number, got a string"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"tag": "Enemy"}]}]}]})",
         "objects[0].children[0].children[0].name", "every object needs a non-empty name"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "layer": "Sky"}]}]})",
         "objects[0].children[0].layer", "unknown layer \"Sky\""},
        {R"({"objects": ["A"]})", "objects[0]", "expected an object, got a string"},
        {R"({"objects": [], "settings": {}})", "settings", "unknown key"},
        {R"({"objects": {}})", "", "a scene file is an object with an array \"objects\""},
        {R"([])", "", "a scene file is an object with an array \"objects\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = lib.AddScene("S", "s.json", c.text);
        ASSERT_TRUE(e);
        // The last two cases have an empty where, so ExpectedLine yields "s.json: a scene file is
        // an object..." with the reason directly after the file name.
        EXPECT_THAT(e->Line(), HasSubstr(ExpectedLine("s.json", c.where, c.reason)));
        EXPECT_EQ(lib.Scene("S"), nullptr);
    }
}

TEST_F(ContentTest, SyntaxErrorIsReportedAsLineAndColumn) {
    const std::vector<ErrorCase> cases = {
        {R"({"objects": [,]})", "1:14", "invalid JSON: syntax error"},
        {"{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "3:18",
         "invalid JSON: syntax error"},
        {"{\"objects\": []}\n\n  x", "3:3", "invalid JSON: syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = lib.AddScene("S", "s.json", c.text);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->file, "s.json");
        // Compared exactly, field by field, since a substring match on the whole line would let a
        // position of 11:14 pass for 1:14.
        EXPECT_EQ(e->where, c.where);
        EXPECT_THAT(e->reason, ::testing::StartsWith(c.reason));
        // The position is ours; nlohmann's own prefix would repeat it.
        EXPECT_THAT(e->reason, ::testing::Not(HasSubstr("json.exception")));
    }
}

TEST_F(ContentTest, RefusedFileLeavesTheEarlierVersionInPlace) {
    ASSERT_FALSE(lib.AddScene("S", "s.json", R"({"objects": [{"name": "Old"}]})"));
    // Fails on the tag, after a name that is fine by itself. The new version must not be stored
    // partly: the lookup below has to find "Old", not "New" and not nothing.
    ASSERT_TRUE(lib.AddScene("S", "s.json", R"({"objects": [{"name": "New", "tag": "Boss"}]})"));
    ASSERT_NE(lib.Scene("S"), nullptr);
    EXPECT_EQ(lib.Scene("S")->roots.at(0).name, "Old");
}

// A has children B and B/C (C carries a Target); D is a second root.
const char* kRefScene = R"({"objects": [
    {"name": "A", "components": [{"type": "Everything", "fields": {%s}}],
     "children": [{"name": "B", "children": [{"name": "C", "components": [{"type": "Target"}]}]}]},
    {"name": "D"}
]})";

// Puts the caller's pairs in place of the two characters %s, by plain text replacement rather than
// printf formatting. The fields belong to A's Everything component, so A is the object the
// references start from.
std::string RefScene(const std::string& fields) {
    std::string text = kRefScene;
    return text.replace(text.find("%s"), 2, fields);
}

// The text is well formed and each value has the right kind, so AddScene accepts it and the fault
// shows up only in Build, once the paths are looked up. In the last case the index is 2 because
// the null before "D" is a valid entry and still counts.
TEST_F(ContentTest, ReferenceThatDoesNotResolveFailsBuildWithItsPath) {
    const std::vector<ErrorCase> cases = {
        {R"("Other": "Nope")", "Other", "no object at path \"Nope\""},
        {R"("Other": "A/Nope")", "Other", "no object at path \"A/Nope\""},
        {R"("Other": "A/B/C/Deeper")", "Other", "no object at path \"A/B/C/Deeper\""},
        // Scene paths start at a root, so a child is not found by its name alone.
        {R"("Other": "B")", "Other", "no object at path \"B\""},
        {R"("Other": "D/B")", "Other", "no object at path \"D/B\""},
        // "." means the root only in a template.
        {R"("Other": ".")", "Other", "no object at path \".\""},
        {R"("Aim": "A/B")", "Aim", "object \"A/B\" has no Target"},
        {R"("Aim": "A")", "Aim", "object \"A\" has no Target"},
        {R"("Links": ["D", "E"])", "Links[1]", "no object at path \"E\""},
        {R"("Aims": ["A/B/C", null, "D"])", "Aims[2]", "object \"D\" has no Target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each pass replaces the scene stored by the pass before, so Build works on the current
        // case.
        ASSERT_FALSE(lib.AddScene("S", "s.json", RefScene(c.text)));
        BuiltObjects out;
        auto e = lib.Build(*lib.Scene("S"), out);
        ASSERT_TRUE(e);
        EXPECT_THAT(e->Line(),
                    HasSubstr(ExpectedLine("s.json", "objects[0].components[0].fields." + c.where,
                                           c.reason)));
        // A failed Build must hand out nothing, neither objects nor roots, even though most of the
        // scene could have been made before the bad reference was met.
        EXPECT_TRUE(out.owned.empty());
        EXPECT_TRUE(out.roots.empty());
    }
}

// Sets each field kind once and reads it back from the built objects. No template named "Bullet"
// is loaded, yet Build succeeds: it copies template names without looking them up, and the check
// that they exist shows up in LoadDirectory.
TEST_F(ContentTest, GoodSceneBindsEveryKind) {
    // References run forwards (to D, to a descendant) and backwards (D to A's child).
    ASSERT_FALSE(lib.AddScene("S", "s.json", R"({"objects": [
        {"name": "A", "tag": "Enemy", "layer": "Ground", "active": false,
         "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 3, 4],
         "components": [{"type": "Everything", "fields": {
            "TimeLoad": 1.5, "Count": -3, "Flag": true, "Label": "hi", "Size": [1, 2],
            "Offset": [4, 5, 6], "Tint": "#ff8000", "Other": "D", "Aim": "A/B/C",
            "Spawn": "Bullet", "mood": 2, "Items": [4, 5, 6], "Names": [],
            "Palette": ["#0000ff80", [0.5, 0.25, 1], [0, 0, 0, 0.5], "#FFffFF"],
            "Links": ["A/B", null, "", "A"], "Aims": ["A/B/C", null],
            "Spawns": ["Bullet", null]}}],
         "children": [{"name": "B", "children": [
            {"name": "C", "components": [{"type": "Target", "fields": {"hits": 7}}]}]}]},
        {"name": "D", "components": [{"type": "Everything", "fields": {
            "Other": "A/B", "TimeLoad": 2, "Aim": null, "Spawn": null}}]}
    ]})"));
    BuiltObjects built;
    ASSERT_FALSE(lib.Build(*lib.Scene("S"), built));
    ASSERT_EQ(built.roots.size(), 2u);
    // A, B, C and D: owned holds children as well as roots, while roots has just A and D.
    EXPECT_EQ(built.owned.size(), 4u);
    SceneObject* a = built.roots[0];
    SceneObject* d = built.roots[1];
    ASSERT_EQ(a->name, "A");
    ASSERT_EQ(d->name, "D");
    SceneObject* b = a->FindChild("B");
    // FindChild starts below the object it is called on, so C is "B/C" here but "A/B/C" in the
    // scene text, where paths start at a root.
    SceneObject* c = a->FindChild("B/C");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    auto* target = c->GetComponent<Target>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->hits, 7);

    EXPECT_EQ(a->tag, "Enemy");
    // The layer name has become its position in the settings: "Ground" is second in the list,
    // hence 1.
    EXPECT_EQ(a->layer, 1);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    // B's own flag is still on; it is inactive because its parent A is. Content must not push A's
    // "active": false down into the children's own flags.
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_EQ(a->LocalPosition(), Vec3(1, 2, 3));
    // The three numbers in the file are angles passed to Quat::Euler in the same order, not
    // quaternion components.
    EXPECT_EQ(a->LocalRotation(), Quat::Euler(0, 90, 0));
    EXPECT_EQ(a->LocalScale(), Vec3(2, 3, 4));
    // D gives no tag, layer, active or scale, so this and the next three checks pin the defaults:
    // "Untagged", layer 0, active, and scale one rather than zero.
    EXPECT_EQ(d->tag, "Untagged");
    EXPECT_EQ(d->layer, 0);
    EXPECT_TRUE(d->ActiveInHierarchy());
    EXPECT_EQ(d->LocalScale(), Vec3::One());

    auto* e = a->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->TimeLoad, 1.5f);
    EXPECT_EQ(e->Count, -3);
    EXPECT_TRUE(e->Flag);
    EXPECT_EQ(e->Label, "hi");
    EXPECT_EQ(e->Size, Vec2(1, 2));
    EXPECT_EQ(e->Offset, Vec3(4, 5, 6));
    // "#ff8000" splits into ff, 80 and 00, that is 255, 128 and 0, each divided by 255. With no
    // fourth pair the alpha is 1.
    EXPECT_EQ(e->Tint, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(e->Other.get(), d);
    EXPECT_EQ(e->Aim.get(), target);
    EXPECT_EQ(e->Spawn, TemplateRef{"Bullet"});
    EXPECT_EQ(e->mood, Mood::Sleepy);
    EXPECT_EQ(e->Items, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(e->Names.empty());
    // Covers the four accepted spellings: eight hex digits, where the last pair 80 gives alpha
    // 128/255, three numbers with alpha 1, four numbers with their own alpha, and hex digits in
    // mixed case.
    EXPECT_EQ(e->Palette,
              (std::vector<Color>{Color(0, 0, 1, 128 / 255.0f), Color(0.5f, 0.25f, 1, 1),
                                  Color(0, 0, 0, 0.5f), Color(1, 1, 1, 1)}));
    ASSERT_EQ(e->Links.size(), 4u);
    EXPECT_EQ(e->Links[0].get(), b);
    EXPECT_EQ(e->Links[1].get(), nullptr);
    // An empty string counts as no reference, just like null, instead of failing as an unknown
    // path. Both keep their slot, so "A" stays at index 3.
    EXPECT_EQ(e->Links[2].get(), nullptr);
    EXPECT_EQ(e->Links[3].get(), a);
    ASSERT_EQ(e->Aims.size(), 2u);
    EXPECT_EQ(e->Aims[0].get(), target);
    EXPECT_EQ(e->Aims[1].get(), nullptr);
    EXPECT_EQ(e->Spawns, (std::vector<TemplateRef>{{"Bullet"}, {}}));

    auto* de = d->GetComponent<Everything>();
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->Other.get(), b);
    EXPECT_FLOAT_EQ(de->TimeLoad, 2);
    EXPECT_EQ(de->Aim.get(), nullptr);
    EXPECT_TRUE(de->Spawn.Empty());
    EXPECT_EQ(de->Count, 9);
}

// Builds one stored scene twice and looks at the second result, so anything shared with the first
// build or used up by it would show.
TEST_F(ContentTest, BuildMakesFreshUnregisteredObjectsWithoutCallbacks) {
    ASSERT_FALSE(lib.AddScene("S", "s.json", RefScene(R"("Other": "D", "Aim": "A/B/C")")));
    BuiltObjects first;
    BuiltObjects second;
    ASSERT_FALSE(lib.Build(*lib.Scene("S"), first));
    ASSERT_FALSE(lib.Build(*lib.Scene("S"), second));
    ASSERT_EQ(first.owned.size(), 4u);
    ASSERT_EQ(second.owned.size(), 4u);
    // Parents come before their children in `owned`.
    EXPECT_EQ(second.owned[0].get(), second.roots[0]);
    EXPECT_EQ(second.owned[1]->name, "B");
    // C comes before D, so the order goes down through A's whole subtree before the next root: A,
    // B, C, D. The checks below use owned[2] as C.
    EXPECT_EQ(second.owned[2]->name, "C");
    EXPECT_EQ(second.owned[3].get(), second.roots[1]);

    auto* e = second.roots[0]->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(&e->Object(), second.roots[0]);
    EXPECT_EQ(e->Other.get(), second.roots[1]);
    EXPECT_EQ(e->Aim.get(), second.owned[2]->GetComponent<Target>());
    // D exists once in each build. A reference that led into the first build's objects would have
    // the right name but the wrong owner, and would dangle once those objects were freed.
    EXPECT_NE(e->Other.get(), first.roots[1]);

    for (const auto& o : second.owned)
        EXPECT_EQ(o->GetScene(), nullptr) << o->name;
    EXPECT_EQ(e->callbacks, 0);
    EXPECT_EQ(second.owned[2]->GetComponent<Target>()->callbacks, 0);
}

// Inside a template the root is written "." and other paths leave its name out, so the barrel is
// "Gun/Barrel" and not "Turret/Gun/Barrel".
TEST_F(ContentTest, TemplatePathsStartBelowItsRoot) {
    ASSERT_FALSE(lib.AddTemplate("Turret", "turret.json", R"({"name": "Turret",
        "components": [{"type": "Everything", "fields": {
            "Other": ".", "Aim": "Gun/Barrel", "Links": [".", "Gun", "", null]}}],
        "children": [{"name": "Gun", "children": [{"name": "Barrel",
            "components": [{"type": "Target"}]}]}]})"));
    ASSERT_NE(lib.Template("Turret"), nullptr);
    // Scenes and templates are looked up separately, so a template's name must not turn up as a
    // scene.
    EXPECT_EQ(lib.Scene("Turret"), nullptr);
    BuiltObjects built;
    ASSERT_FALSE(lib.Build(*lib.Template("Turret"), built));
    ASSERT_EQ(built.roots.size(), 1u);
    SceneObject* root = built.roots[0];
    auto* e = root->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Other.get(), root);
    EXPECT_EQ(e->Aim.get(), root->FindChild("Gun/Barrel")->GetComponent<Target>());
    ASSERT_EQ(e->Links.size(), 4u);
    EXPECT_EQ(e->Links[0].get(), root);
    EXPECT_EQ(e->Links[1].get(), root->FindChild("Gun"));
    EXPECT_EQ(e->Links[2].get(), nullptr);
    EXPECT_EQ(e->Links[3].get(), nullptr);
}

TEST_F(ContentTest, BadTemplateNamesFilePathAndReason) {
    struct Case {
        std::string text;
        std::string line;
    };
    // A template file is one object rather than a list, so error paths begin with "object" where a
    // scene's begin with "objects[0]".
    const std::vector<Case> cases = {
        {R"([{"name": "T"}])", "t.json: object: expected an object, got an array"},
        {R"({"name": "T", "children": [{"name": "C", "tag": "Boss"}]})",
         "t.json: object.children[0].tag: unknown tag \"Boss\""},
        {R"({"components": []})", "t.json: object.name: every object needs a non-empty name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = lib.AddTemplate("T", "t.json", c.text);
        ASSERT_TRUE(e);
        EXPECT_THAT(e->Line(), HasSubstr(c.line));
        // This loop has to come before the one below, which stores a valid "T"; after that the
        // lookup would no longer be null.
        EXPECT_EQ(lib.Template("T"), nullptr);
    }

    // The root's own name is not a path inside its template.
    const std::vector<std::pair<std::string, std::string>> refs = {
        {R"("Other": "T")", "Other: no object at path \"T\""},
        {R"("Aim": ".")", "Aim: object \".\" has no Target"},
        {R"("Links": [".", "C/X"])", "Links[1]: no object at path \"C/X\""},
    };
    // These templates are accepted and fail in Build. "Aim": "." does find the root, but T carries
    // only Everything, so the complaint is the missing Target and quotes the path as written. In
    // the last case "." resolves and C exists, so the fault is X at index 1.
    for (const auto& [fields, line] : refs) {
        SCOPED_TRACE(fields);
        ASSERT_FALSE(lib.AddTemplate("T", "t.json",
                                     R"({"name": "T", "components": [{"type": "Everything",
            "fields": {)" + fields + R"(}}], "children": [{"name": "C"}]})"));
        BuiltObjects out;
        auto e = lib.Build(*lib.Template("T"), out);
        ASSERT_TRUE(e);
        EXPECT_THAT(e->Line(), HasSubstr("t.json: object.components[0].fields." + line));
    }
}

// Gives each test its own folder, named after the test, so that tests in this fixture do not see
// each other's files even when run side by side.
class LoadDirectoryTest : public ContentTest {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("vorla_content_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left if it stopped before TearDown. Removing a
        // folder that does not exist is not an error, so the first run passes here too.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        // Does not create folders: the parent must exist already, or the write fails silently. An
        // existing file is cut to nothing first, so a second Write to the same name replaces it.
        // Binary mode keeps line ends as given. The stream closes on return, so the text is on
        // disk before LoadDirectory reads it.
        std::ofstream out(dir / rel, std::ios::binary);
        out << text;
    }
    // The full path as text, the form in which the library reports a file loaded from a folder.
    std::string File(const std::string& rel) const { return (dir / rel).string(); }
    fs::path dir;
};

// The default for the cases below. It names Main as the start scene, so a folder that should get
// past that check needs scenes/Main.json, and it lists no tags.
const char* kSettings = R"({"startScene": "Main", "layers": ["Default", "Ground"]})";
const char* kMain = R"({"objects": [{"name": "Main"}]})";

TEST_F(LoadDirectoryTest, GoodFolderLoadsSettingsScenesAndTemplates) {
    Write("settings.json", R"({"startScene": "Main", "packageId": "org.example.test",
        "layers": ["Default", "Ground", "UI"], "tags": ["Coin"]})");
    // "a" names "b", which comes after it.
    Write("templates/a.json", R"({"name": "A", "tag": "Coin", "components": [
        {"type": "Everything", "fields": {"Spawn": "b", "Other": "."}}]})");
    Write("templates/b.json", R"({"name": "B", "layer": "UI"})");
    Write("scenes/Main.json", R"({"objects": [{"name": "M", "layer": "Ground", "components": [
        {"type": "Everything", "fields": {"Spawns": ["a", null, "b"], "Other": "M"}}]}]})");
    Write("scenes/notes.txt", "not content");
    // Entries are named after the file without its extension, so templates/a.json is "a" although
    // its object is called "A". Template a may name b, which sorts after it, so names cannot be
    // judged by what has been read so far.
    auto e = lib.LoadDirectory(dir);
    // The message after << is evaluated only when the assertion fails, so e is not read through on
    // success.
    ASSERT_FALSE(e) << e->Line();

    EXPECT_EQ(lib.Settings().startScene, "Main");
    EXPECT_EQ(lib.Settings().packageId, "org.example.test");
    EXPECT_EQ(lib.Settings().LayerIndex("UI"), 2);
    EXPECT_EQ(lib.Settings().LayerIndex("Enemy"), -1);
    // The file lists just "Coin". "Untagged" is there without being listed, and the fixture's
    // "Enemy" is gone, so the folder's tags replace the old ones instead of adding to them.
    EXPECT_THAT(lib.Settings().tags, ::testing::UnorderedElementsAre("Untagged", "Coin"));
    ASSERT_NE(lib.Scene("Main"), nullptr);
    EXPECT_EQ(lib.Scene("Main")->file, File("scenes/Main.json"));
    EXPECT_NE(lib.Template("a"), nullptr);
    EXPECT_NE(lib.Template("b"), nullptr);
    EXPECT_EQ(lib.Scene("notes"), nullptr);

    BuiltObjects built;
    ASSERT_FALSE(lib.Build(*lib.Scene("Main"), built));
    EXPECT_EQ(built.roots.at(0)->layer, 1);
    EXPECT_EQ(built.roots.at(0)->GetComponent<Everything>()->Spawns,
              (std::vector<TemplateRef>{{"a"}, {}, {"b"}}));
}

TEST_F(LoadDirectoryTest, MissingFolderOrSettingsIsRefused) {
    auto e = lib.LoadDirectory(dir / "nothing");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(), File("nothing") + ": the assets folder does not exist");

    // With a scene in place, settings.json is the one thing lacking, so the second error cannot
    // come from an empty folder.
    Write("scenes/Main.json", kMain);
    e = lib.LoadDirectory(dir);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(), File("settings.json") + ": cannot read the file");
}

// Each case is a small folder with one or more faults, and the test fixes which file gets the
// blame. Settings faults name settings.json; among scenes, the first bad file by name wins
// whatever kind of fault it has. With a bad reference in a.json and a syntax error in b.json,
// a.json must be reported, which a loader that stopped at the first parse error would get wrong.
TEST_F(LoadDirectoryTest, FirstBadFileByNameIsReported) {
    struct Case {
        std::string label;
        // Some cases write their files out of name order, such as c, Main, b, a, so that a result
        // depending on creation order would not pass by luck.
        std::vector<std::pair<std::string, std::string>> files;  // written in this order
        std::string file;                                        // the one reported
        std::string rest;  // what follows "file: " in the line
    };
    const std::vector<Case> cases = {
        {"settings syntax",
         {{"settings.json", R"({"startScene": })"}},
         "settings.json",
         "1:16: invalid JSON"},
        {"unknown setting",
         {{"settings.json", R"({"startScene": "Main", "colours": []})"}},
         "settings.json",
         "colours: unknown setting"},
        {"first layer not Default",
         {{"settings.json", R"({"startScene": "Main", "layers": ["Ground"]})"}},
         "settings.json",
         "layers: the first layer must be \"Default\""},
        {"start scene missing",
         {{"settings.json", R"({"startScene": "Nope"})"}, {"scenes/Main.json", kMain}},
         "settings.json",
         "startScene: no scene named \"Nope\""},
        // The library's own tags are replaced by the folder's, which lack "Enemy".
        {"tag not in settings",
         {{"scenes/Main.json", R"({"objects": [{"name": "M", "tag": "Enemy"}]})"}},
         "scenes/Main.json",
         "objects[0].tag: unknown tag \"Enemy\""},
        {"unknown template",
         {{"templates/t.json", R"({"name": "T"})"},
          {"scenes/Main.json", OneObject(R"("Spawns": ["t", "Missile"])")}},
         "scenes/Main.json",
         "objects[0].components[0].fields.Spawns[1]: no template named \"Missile\""},
        {"unknown template in a template",
         {{"templates/t.json", R"({"name": "T", "components": [
             {"type": "Everything", "fields": {"Spawn": "t2"}}]})"},
          {"scenes/Main.json", kMain}},
         "templates/t.json",
         "object.components[0].fields.Spawn: no template named \"t2\""},
        {"reference checked at load",
         {{"scenes/Main.json", OneObject(R"("Aim": "A")")}},
         "scenes/Main.json",
         "objects[0].components[0].fields.Aim: object \"A\" has no Target"},
        {"parse errors in name order",
         {{"scenes/c.json", R"({"objects": [{"name": "C", "bad": 1}]})"},
          {"scenes/Main.json", kMain},
          {"scenes/b.json", "{"},
          {"scenes/a.json", R"({"objects": [{"name": "A", "components": [{"type": "X"}]}]})"}},
         "scenes/a.json",
         "objects[0].components[0].type: unknown component type \"X\""},
        {"reference error before a later syntax error",
         {{"scenes/b.json", "{"},
          {"scenes/a.json", OneObject(R"("Other": "Nope")")},
          {"scenes/Main.json", kMain}},
         "scenes/a.json",
         "objects[0].components[0].fields.Other: no object at path \"Nope\""},
        {"unknown template before a later syntax error",
         {{"scenes/b.json", "{"},
          {"scenes/a.json", OneObject(R"("Spawn": "Missile")")},
          {"scenes/Main.json", kMain}},
         "scenes/a.json",
         "objects[0].components[0].fields.Spawn: no template named \"Missile\""},
        // A template that exists but is broken is the bad file, not the one naming it.
        {"named template broken",
         {{"templates/a.json", R"({"name": "A", "components": [
             {"type": "Everything", "fields": {"Spawn": "b"}}]})"},
          {"templates/b.json", R"({"name": "B", "components": [{"type": "Y"}]})"},
          {"scenes/Main.json", kMain}},
         "templates/b.json",
         "object.components[0].type: unknown component type \"Y\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts from an empty folder, as files from the case before would otherwise be loaded
        // too.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // Written before the case's own files, so a case that brings its own settings.json
        // overwrites this one.
        Write("settings.json", kSettings);
        for (const auto& [rel, text] : c.files)
            Write(rel, text);
        // A new library per case: scenes or templates kept from an earlier case could make the
        // null checks at the end fail.
        ContentLibrary fresh(registry);
        fresh.MutableSettings().tags = {"Untagged", "Enemy"};
        auto e = fresh.LoadDirectory(dir);
        ASSERT_TRUE(e);
        EXPECT_THAT(e->Line(), HasSubstr(File(c.file) + ": " + c.rest));
        // The refused file leaves nothing behind.
        std::string stem = fs::path(c.file).stem().string();
        // The stem is the name the file would have been stored under, for instance "a" for
        // scenes/a.json. Cases that blame settings.json match neither branch, as there is no entry
        // to look up.
        if (c.file.starts_with("scenes/")) {
            EXPECT_EQ(fresh.Scene(stem), nullptr);
        } else if (c.file.starts_with("templates/")) {
            EXPECT_EQ(fresh.Template(stem), nullptr);
        }
    }
}

}  // namespace
}  // namespace vorla
