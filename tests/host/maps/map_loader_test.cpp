#include "host/maps/map_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/engine.h"
#include "core/fields.h"
#include "core/navigation.h"
#include "core/physics.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "host/maps/legend_fixture.h"
#include "host/nav/detour_navigation.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

// Stand-ins for the game's components, with the field names the game binds.
struct Spawner : Component {
    // No spawn point in the map has type -1, so a field that was not filled from the legend shows
    // up in the type check.
    int m_SpawnerType = -1;
    bool sawMesh = false;
    void OnCreate() override { sawMesh = Engine::Get().Service<Navigation>().HasMesh(); }
    static void Describe(Fields<Spawner>& f) { f.Add("m_SpawnerType", &Spawner::m_SpawnerType); }
};

// The starting values differ from those kMap sets, so a setting that does not reach its field
// fails a check.
struct LevelControl : Component {
    int ControlType = -1;
    int TargetKill = -1;
    int LevelTime = -1;
    bool IsFixTime = false;
    bool IsClampBottom = false;
    float BottomZ = -1;
    int spawnersAtCreate = 0;
    void OnCreate() override {
        // The callback returns false even for a Spawner, so the search does not stop at the first
        // one and the count covers them all.
        Engine::Get().FindFirstMatching(
            [this](Component& c) {
                spawnersAtCreate += dynamic_cast<Spawner*>(&c) != nullptr;
                return false;
            },
            true);
    }
    static void Describe(Fields<LevelControl>& f) {
        f.Add("ControlType", &LevelControl::ControlType);
        f.Add("TargetKill", &LevelControl::TargetKill);
        f.Add("LevelTime", &LevelControl::LevelTime);
        f.Add("IsFixTime", &LevelControl::IsFixTime);
        f.Add("IsClampBottom", &LevelControl::IsClampBottom);
        f.Add("BottomZ", &LevelControl::BottomZ);
    }
};

struct Teleport : Component {
    Ref<Teleport> Target;
    static void Describe(Fields<Teleport>& f) { f.Add("Target", &Teleport::Target); }
};

const char* kMap = R"(ControlType = Hide
TargetKill = 2
LevelTime = 45
IsFixTime = true
IsClampBottom = true
BottomZ = -3.5
---
##########
#S..c..B.#
#.####.o.#
#.1..~.H.#
#.####.==#
#P..k.1..#
##########
)";

// A runtime whose start scene is the map, with physics and navigation as the game has them.
struct MapRun : testing::RuntimeFixture {
    MapLibrary maps;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<DetourNavigation> nav;

    // Returns the first error, or nullopt once the map is running. Components are registered
    // before maps.Add because objects are built without the ones the registry lacks. After an
    // error there has been no Boot, and physics and nav are still null.
    std::optional<std::string> Start(const std::string& text, bool gameComponents = true) {
        RegisterPhysicsComponents(registry);
        if (gameComponents) {
            registry.Register<Spawner>("Spawner");
            registry.Register<LevelControl>("LevelControl");
            registry.Register<Teleport>("Teleport");
        }
        NewContent();
        if (auto e = maps.Add("Map 7", "Map 7.map", text, testing::ShippedLegend(), registry,
                              content->Settings()))
            return e;
        if (auto e = maps.AddScenesTo(*content)) return e;
        Boot("Map 7");
        // Physics, navigation and maps are installed before rt->Start(), since Spawner::OnCreate
        // already asks for the Navigation service and expects the map's mesh in it.
        physics = InstallPhysics(*rt, content->Settings());
        nav = InstallNavigation(*rt);
        InstallMaps(*rt, maps, *nav);
        rt->Start();
        Frames(1);
        return std::nullopt;
    }
    // Matches by dynamic_cast, so asking for Collider also finds a BoxCollider. Results keep the
    // order of the search, which the tests rely on when they index them.
    template <class C>
    std::vector<C*> All() {
        std::vector<C*> out;
        rt->FindFirstMatching(
            [&](Component& c) {
                if (auto* x = dynamic_cast<C*>(&c)) out.push_back(x);
                return false;
            },
            true);
        return out;
    }
    // Searches through colliders, so an object without one is not found, and one with two would be
    // listed twice.
    std::vector<SceneObject*> Tagged(const std::string& tag) {
        std::vector<SceneObject*> out;
        for (Collider* c : All<Collider>()) {
            if (c->Object().tag == tag) out.push_back(&c->Object());
        }
        return out;
    }
};

TEST(MapLoader, BuildsTheLevelFromTheGrid) {
    MapRun run;
    ASSERT_FALSE(run.Start(kMap));

    auto levels = run.All<LevelControl>();
    ASSERT_EQ(levels.size(), 1u);
    const LevelControl& level = *levels[0];
    // The setting is the word Hide in the text and reaches the int field as 1.
    EXPECT_EQ(level.ControlType, 1);
    EXPECT_EQ(level.TargetKill, 2);
    EXPECT_EQ(level.LevelTime, 45);
    EXPECT_TRUE(level.IsFixTime);
    EXPECT_TRUE(level.IsClampBottom);
    EXPECT_FLOAT_EQ(level.BottomZ, -3.5f);
    // The level finds every spawn point when it is created, and the mesh is there for the
    // actors they spawn.
    EXPECT_EQ(level.spawnersAtCreate, 4);

    // Spawn points in reading order, each at its cell's centre on the floor.
    auto spawners = run.All<Spawner>();
    ASSERT_EQ(spawners.size(), 4u);
    const int types[] = {0, 1, 3, 2};  // S B H P
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(spawners[i]->m_SpawnerType, types[i]) << i;
        EXPECT_TRUE(spawners[i]->sawMesh) << i;
    }
    // S is in column 1 and row 1, counted from 0, of a grid 10 wide and 7 high with cells of 2
    // units: x = (1.5 - 5) * 2 = -7 and z = (3.5 - 1.5) * 2 = 4.
    EXPECT_FLOAT_EQ(spawners[0]->Object().Position().x, -7);
    EXPECT_FLOAT_EQ(spawners[0]->Object().Position().z, 4);
    EXPECT_FLOAT_EQ(spawners[0]->Object().Position().y, 0);

    // Pickups: tagged triggers off the "Default" layer.
    const int pickupLayer = run.content->Settings().LayerIndex("Pickup");
    for (const char* tag : {"Coin", "Key"}) {
        auto found = run.Tagged(tag);
        ASSERT_EQ(found.size(), 1u) << tag;
        EXPECT_EQ(found[0]->layer, pickupLayer) << tag;
        EXPECT_TRUE(found[0]->GetComponent<Collider>()->isTrigger) << tag;
    }

    // The pads of a pair point at each other.
    auto pads = run.All<Teleport>();
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0]->Target.get(), pads[1]);
    EXPECT_EQ(pads[1]->Target.get(), pads[0]);
    EXPECT_TRUE(pads[0]->Object().GetComponent<Collider>()->isTrigger);

    // Runs of wall cells become long boxes: the border is four, the two inner walls two.
    auto walls = run.Tagged("Wall");
    EXPECT_EQ(walls.size(), 6u);
    for (SceneObject* w : walls) {
        EXPECT_EQ(w->layer, 0);
        EXPECT_FALSE(w->GetComponent<Collider>()->isTrigger);
    }
    // The first wall is the top row: 10 cells of 2 units make one box 20 long and 2 deep. The cast
    // gives null for any other collider shape, hence the check before size is read.
    auto* top = walls[0]->GetComponent<BoxCollider>();
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->size->x, 20);
    EXPECT_FLOAT_EQ(top->size->z, 2);

    // The floor is on its own layer.
    int floors = 0;
    for (Collider* c : run.All<Collider>()) {
        if (c->Object().name == "Floor") {
            ++floors;
            EXPECT_EQ(c->Object().layer, run.content->Settings().LayerIndex("Ground"));
        }
    }
    // The two '=' cells in the map do not add a second object named "Floor".
    EXPECT_EQ(floors, 1);
    EXPECT_TRUE(run.nav->HasMesh());
}

TEST(MapLoader, LeavesOutComponentsTheGameHasNotRegistered) {
    MapRun run;
    ASSERT_FALSE(run.Start(kMap, /*gameComponents=*/false));
    // Every object is there, with only the host's colliders.
    EXPECT_EQ(run.Tagged("Teleport").size(), 2u);
    // The one component left is the collider, which RegisterPhysicsComponents supplies even
    // without the game's own components.
    for (SceneObject* o : run.Tagged("Wall"))
        EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_TRUE(run.rt->SceneExists("Map 7"));
}

// What is worked out from a mesh is kept by the mesh's key: a reload shows the same key, and
// the same map read by another library (as another run would) is another mesh and key.
TEST(MapLoader, ReloadingAMapKeepsItsMesh) {
    MapRun run;
    ASSERT_FALSE(run.Start(kMap));
    const uint64_t first = run.nav->Generation();
    const uint64_t key = run.nav->MeshKey();
    // If the key stayed 0, the comparisons after each reload would pass without proving anything.
    EXPECT_NE(key, 0u);
    for (int i = 0; i < 3; ++i) {
        run.rt->LoadScene("Map 7", LoadMode::Replace);
        run.Frames(2);
        EXPECT_EQ(run.nav->MeshKey(), key);
    }
    EXPECT_EQ(run.maps.NavBuilds(), 1);
    EXPECT_TRUE(run.nav->HasMesh());
    EXPECT_GT(run.nav->Generation(), first);  // loaded again for each match, not rebuilt
    // Replace must clear the old scene: three reloads still leave a single level object.
    EXPECT_EQ(run.All<LevelControl>().size(), 1u);

    MapRun other;
    ASSERT_FALSE(other.Start(kMap));
    // A key of 0 would also differ from the first run's, so it is ruled out before the two are
    // compared.
    EXPECT_NE(other.nav->MeshKey(), 0u);
    EXPECT_NE(other.nav->MeshKey(), key);
}

TEST(MapLoader, RefusesABadMapWithItsLine) {
    ComponentRegistry registry;
    ContentSettings settings;
    settings.layers = {"Default", "Ground", "Pickup"};
    settings.tags = {"Untagged",      "Coin",        "Key",      "Booster_Speed", "Booster_SpeedX2",
                     "Booster_Ghost", "Booster_Box", "Teleport", "Wall"};
    struct Case {
        std::string text;
        std::string error;
    };
    // An empty error means the map must be accepted. That first case shows the settings and the
    // small room are fine, so the others fail on their own change. In the last one 17 cells of 8
    // units make 136, while 16 would just fit in 128.
    const Case cases[] = {
        {"---\n#####\n#SPH#\n#####\n", ""},
        {"LevelTime = 0\n---\n#####\n#SPH#\n#####\n", "m.map:1: bad value \"0\" for LevelTime"},
        {"---\n#####\n#S.H#\n#####\n", "m.map:2: needs exactly one player hider point 'P'"},
        {"cell = 8\n---\n" + std::string(17, '#') + "\n#SPH" + std::string(12, '.') + "#\n" +
             std::string(17, '#') + "\n",
         "m.map:3: the map is 136 x 24 world units; at most 128 a side"},
    };
    for (const auto& c : cases) {
        MapLibrary maps;
        auto e = maps.Add("Map 1", "m.map", c.text, testing::ShippedLegend(), registry, settings);
        if (c.error.empty()) {
            EXPECT_FALSE(e) << *e;
        } else {
            ASSERT_TRUE(e) << c.text;
            EXPECT_EQ(e->rfind(c.error, 0), 0u) << *e;
        }
    }
    // Settings without the layer pickups go on.
    settings.layers = {"Default", "Ground"};
    MapLibrary maps;
    auto e =
        maps.Add("Map 1", "m.map", cases[0].text, testing::ShippedLegend(), registry, settings);
    // The same text was accepted above, so only the shorter layer list can cause this refusal,
    // which points at the grid's first line.
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, "m.map:2: the content settings have no layer \"Pickup\" (settings.json)");
}

TEST(MapLoader, AMapMayNotTakeTheNameOfASceneFile) {
    ComponentRegistry registry;
    ContentLibrary content(registry);
    content.MutableSettings().layers = {"Default", "Ground", "Pickup"};
    content.MutableSettings().tags = {
        "Untagged",      "Coin",        "Key",      "Booster_Speed", "Booster_SpeedX2",
        "Booster_Ghost", "Booster_Box", "Teleport", "Wall"};
    ASSERT_FALSE(content.AddScene("Loading", "Loading.json", R"({"objects": []})"));
    MapLibrary maps;
    // Add succeeds because the library is given only the settings and knows nothing of the
    // content's scenes. The clash can be seen only in AddScenesTo, where both sets of names meet.
    ASSERT_FALSE(maps.Add("Loading", "Loading.map", "---\n#####\n#SPH#\n#####\n",
                          testing::ShippedLegend(), registry, content.Settings()));
    auto e = maps.AddScenesTo(content);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->rfind("Loading.map:1: a scene file is already named \"Loading\"", 0), 0u) << *e;
}

TEST(MapLoader, MergesCellsIntoBlocks) {
    MapText map;
    ASSERT_FALSE(
        ParseMapText("m.map", "---\n##.##\n##.##\n#...#\n", testing::ShippedLegend(), map));
    auto blocks = MergeCells(map, "#");
    // Every wall cell is covered exactly once.
    int cells = 0;
    for (const CellRect& r : blocks)
        cells += r.width * r.height;
    // Ten is the number of '#' in the grid, 4 + 4 + 2. Blocks that overlapped would push the sum
    // above it, and gaps would pull it below.
    EXPECT_EQ(cells, 10);
    // Each side is an L of five cells, which takes two rectangles, such as 2 x 2 and 1 x 1.
    EXPECT_EQ(blocks.size(), 4u);
}

TEST(MapLoader, ListsMapsInNumberOrder) {
    auto files = MapFiles(VORLA_ASSETS_DIR "/maps");
    ASSERT_GE(files.size(), 10u);
    // Sorting by text would put "Map 10.map" right after "Map 1.map"; the second and tenth entries
    // show that the number decides.
    EXPECT_EQ(files[0].filename(), "Map 1.map");
    EXPECT_EQ(files[1].filename(), "Map 2.map");
    EXPECT_EQ(files[9].filename(), "Map 10.map");
}

}  // namespace
}  // namespace vorla
