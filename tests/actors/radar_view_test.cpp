// The seeker's vision cone: its fan, its clipping at walls and whom it sees. The cone sits at
// the origin looking along +z with the default size: far edge from x = -2.5 to 2.5 at z = 4.5,
// so the five seeing lines end at x = -1.25, -0.625, 0, 0.625 and 1.25.
#include "actors/radar_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/mesh.h"
#include "core/mesh_renderer.h"
#include "core/physics.h"
#include "core/scene_object.h"
#include "entity/base_entity.h"
#include "host/physics/bullet_physics.h"
#include "host/scene/runtime_fixture.h"

namespace vorla {
namespace {

class Hider : public BaseEntity {};

// Asks the cone in Tick, as the seekers do, before the cone's LateTick of the same frame.
class SeeingProbe : public Component {
public:
    std::vector<size_t> counts;
    void Tick() override {
        counts.push_back(Object().GetComponent<RadarView>()->GetSeenVictim().size());
    }
};

std::string Vec(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           "]";
}

// A wall one unit high, standing on the cone's plane.
std::string Wall(const std::string& name, Vec3 center, Vec3 size) {
    return R"(, {"name": ")" + name + R"(", "position": )" + Vec(center) +
           R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + Vec(size) + "}}]}";
}

std::string Hiding(const std::string& name, Vec3 center, Vec3 size = {0.2f, 1, 0.2f},
                   bool withEntity = true) {
    return R"(, {"name": ")" + name + R"(", "layer": "Enemy", "position": )" + Vec(center) +
           R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + Vec(size) + "}}" +
           (withEntity ? R"(, {"type": "Hider"})" : "") + "]}";
}

struct ConeWorld {
    // The cone object comes first; `apexBox` gives it a box collider of that full size.
    // `pose` adds position and rotation keys to the cone.
    void Start(const std::string& others, Vec3 apexBox = {}, const std::string& pose = "") {
        std::string cone = R"({"name": "Cone", "layer": "Player", )" + pose + R"( "components": [
            {"type": "MeshFilter"}, {"type": "RadarView"}, {"type": "SeeingProbe"})";
        if (apexBox != Vec3()) {
            cone += R"(, {"type": "BoxCollider", "fields": {"isTrigger": true, "size": )" +
                    Vec(apexBox) + "}}";
        }
        cone += "]}";
        StartWith(cone, "Cone", others);
    }
    // The same with a cone object of the caller's, by its text and name.
    void StartWith(const std::string& cone, const std::string& name, const std::string& others) {
        RegisterPhysicsComponents(f.registry);
        f.registry.Register<RadarView>("RadarView");
        f.registry.Register<MeshFilter>("MeshFilter");
        f.registry.Register<MeshRenderer>("MeshRenderer");
        f.registry.Register<SeeingProbe>("SeeingProbe");
        f.registry.Register<Hider>("Hider");
        f.Make({{"Map", R"({"objects": [)" + cone + others + "]}"}});
        physics = InstallPhysics(*f.rt, f.content->Settings());
        f.Frames(1);
        radar = Find(name)->GetComponent<RadarView>();
        ASSERT_NE(radar, nullptr);
    }
    SceneObject* Find(const std::string& name) const {
        for (SceneObject* o : f.rt->FindScene("Map")->Roots()) {
            if (o->name == name) return o;
        }
        return nullptr;
    }
    Collider* ColliderOf(const std::string& name) const {
        return Find(name)->GetComponent<BoxCollider>();
    }
    uint64_t MeshVersion() const { return radar->GetMesh()->Version(); }

    testing::RuntimeFixture f;
    std::unique_ptr<BulletPhysics> physics;
    RadarView* radar = nullptr;
};

class RadarViewTest : public ::testing::Test, public ConeWorld {};

TEST_F(RadarViewTest, BuildsTheFanAndHandsItToTheFilter) {
    Start("");
    const Mesh* mesh = radar->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Find("Cone")->GetComponent<MeshFilter>()->mesh.get(), mesh);

    const std::vector<Vec3> positions = {
        {0, 0, 0},    {-2.5f, 0, 4.5f},  {-1.875f, 0, 4.5f}, {-1.25f, 0, 4.5f}, {-0.625f, 0, 4.5f},
        {0, 0, 4.5f}, {0.625f, 0, 4.5f}, {1.25f, 0, 4.5f},   {1.875f, 0, 4.5f}, {2.5f, 0, 4.5f}};
    const std::vector<Vec2> uvs = {{0.5f, 0}, {0, 1},      {0.125f, 1}, {0.25f, 1},  {0.375f, 1},
                                   {0.5f, 1}, {0.625f, 1}, {0.75f, 1},  {0.875f, 1}, {1, 1}};
    EXPECT_EQ(mesh->Vertices(), positions);
    EXPECT_EQ(mesh->UVs(), uvs);
    const std::vector<int> triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5,
                                        0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 9};
    EXPECT_EQ(mesh->Triangles(), triangles);
}

TEST_F(RadarViewTest, MeshIsResentOnlyWhenAWallDistanceChanges) {
    // A thin post on the middle line only: its front face is 1.9 from the apex.
    Start(Wall("Post", {100, 0, 0}, {0.2f, 1, 0.2f}));
    SceneObject* post = Find("Post");
    const uint64_t built = MeshVersion();
    f.Frames(3);
    EXPECT_EQ(MeshVersion(), built) << "no wall near: the mesh is left alone";

    post->SetPosition({0, 0, 2});
    f.Frames(1);
    const uint64_t clipped = MeshVersion();
    EXPECT_GT(clipped, built);
    const auto& drawn = radar->DrawnVertices();
    EXPECT_EQ(drawn[0], Vec3());
    EXPECT_NEAR(drawn[5].z, 1.9f, 1e-3f);
    EXPECT_NEAR(drawn[5].x, 0, 1e-6f);
    EXPECT_NEAR(radar->DrawnUVs()[5].x, 0.5f, 1e-6f);
    EXPECT_NEAR(radar->DrawnUVs()[5].y, 1.9f / 4.5f, 1e-3f) << "the texture is cut, not squeezed";
    EXPECT_EQ(radar->DrawnUVs()[0], Vec2(0.5f, 0));
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) {
        EXPECT_EQ(drawn[k].z, 4.5f) << k;
        EXPECT_EQ(radar->DrawnUVs()[k].y, 1) << k;
    }
    EXPECT_EQ(radar->GetMesh()->Vertices()[5], drawn[5]);

    f.Frames(3);
    EXPECT_EQ(MeshVersion(), clipped) << "the same wall again: nothing is re-sent";

    post->SetPosition({0, 0, 3});
    f.Frames(1);
    EXPECT_GT(MeshVersion(), clipped);
    EXPECT_NEAR(radar->DrawnVertices()[5].z, 2.9f, 1e-3f);

    // Switched off and on again, the cone keeps its clipping and its mesh.
    const uint64_t moved = MeshVersion();
    Find("Cone")->SetActive(false);
    Find("Cone")->SetActive(true);
    EXPECT_EQ(MeshVersion(), moved);
    EXPECT_NEAR(radar->DrawnVertices()[5].z, 2.9f, 1e-3f);

    post->SetPosition({100, 0, 0});
    f.Frames(1);
    const uint64_t restored = MeshVersion();
    EXPECT_GT(restored, moved);
    EXPECT_EQ(radar->GetMesh()->Vertices()[5], Vec3(0, 0, 4.5f));
    EXPECT_EQ(radar->GetMesh()->UVs()[5], Vec2(0.5f, 1));
    f.Frames(3);
    EXPECT_EQ(MeshVersion(), restored);
}

TEST(RadarView, EveryFarVertexIsClippedByTheWallInItsOwnLine) {
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // A small block half-way along line k, clear of the neighbouring lines.
        const float x = (-1.0f + static_cast<float>(k - 1) / 4.0f) * 2.5f * 0.5f;
        ConeWorld t;
        t.Start(Wall("Block", {x, 0, 2.25f}, {0.2f, 1, 0.2f}));
        const auto& drawn = t.radar->DrawnVertices();
        for (int j = 1; j <= 9; ++j) {
            if (j == k) {
                EXPECT_NEAR(drawn[j].z, 2.15f, 1e-3f);
                EXPECT_NEAR(drawn[j].x, x * 2.15f / 2.25f, 1e-3f) << "slides along its own line";
            } else {
                EXPECT_EQ(drawn[j].z, 4.5f) << j;
            }
        }
    }
}

TEST_F(RadarViewTest, ATurnedConeClipsAndSeesInItsOwnFrame) {
    // Moved to (10, 0, 5) and facing +x: its local -x side points to world +z. The block sits
    // on line 1 near the far edge, inside the turned rectangle but not the unturned one.
    Start(Wall("Block", {14.32f, 0, 7.4f}, {0.2f, 1, 0.2f}) + Hiding("H", {13, 0, 5}), {},
          R"("position": [10, 0, 5], "rotation": [0, 90, 0],)");
    const auto& drawn = radar->DrawnVertices();
    EXPECT_LT(drawn[1].z, 4.4f);
    for (int k = 2; k <= 9; ++k)
        EXPECT_EQ(drawn[k].z, 4.5f) << k;
    EXPECT_EQ(radar->GetSeenVictim(), std::vector<Collider*>{ColliderOf("H")});
}

TEST(RadarView, WallsAndTheShortfallKeepHidersOutOfSight) {
    struct Case {
        const char* what;
        Vec3 hider;
        bool seen;
    };
    // The wall cuts the middle line at 1.9; its ray stops at 1.5.
    for (Case c : {Case{"in the open part of the line", {0, 0, 1.2f}, true},
                   Case{"within 0.4 in front of the wall", {0, 0, 1.7f}, false},
                   Case{"just behind the wall", {0, 0, 2.3f}, false}}) {
        SCOPED_TRACE(c.what);
        ConeWorld t;
        t.Start(Wall("Post", {0, 0, 2}, {0.2f, 1, 0.2f}) + Hiding("H", c.hider));
        std::vector<Collider*> seen = t.radar->GetSeenVictim();
        EXPECT_EQ(seen.size(), c.seen ? 1u : 0u);
    }
}

TEST_F(RadarViewTest, ListsRaysInOrderWithRepeatsThenTheApexBox) {
    // Left on line 3, Wide across lines 4 and 5, Right on line 6, Far on line 7; Near in the
    // apex box off every line; Wing painted but outside the middle lines and the apex box;
    // Prop on line 5 with no actor behind its collider.
    Start(Hiding("Far", {1.11f, 0, 4}) + Hiding("Right", {0.42f, 0, 3}) +
              Hiding("Wide", {-0.35f, 0, 4}, {0.9f, 1, 0.2f}) + Hiding("Left", {-0.833f, 0, 3}) +
              Hiding("Near", {0.8f, 0, 0.3f}) + Hiding("Wing", {2.0f, 0, 4}) +
              Hiding("Prop", {0, 0, 2}, {0.2f, 1, 0.2f}, /*withEntity=*/false),
          {2, 2, 2});
    std::vector<Collider*> expected = {ColliderOf("Left"),  ColliderOf("Wide"), ColliderOf("Wide"),
                                       ColliderOf("Right"), ColliderOf("Far"),  ColliderOf("Near")};
    EXPECT_EQ(radar->GetSeenVictim(), expected);
}

TEST_F(RadarViewTest, ApexBoxOutsideTheConeRectangleSeesNothing) {
    Start(Hiding("Behind", {0, 0, -0.6f}), {2, 2, 2});
    EXPECT_TRUE(radar->GetSeenVictim().empty());
}

// The drawn fan trails by a frame; what the seekers see in Tick never does.
TEST_F(RadarViewTest, SeekersAskingInTickSeeTheWallsAsTheyStandNow) {
    Start(Hiding("H", {0, 0, 3}) + Wall("Door", {100, 0, 0}, {1, 1, 0.2f}));
    auto& counts = Find("Cone")->GetComponent<SeeingProbe>()->counts;
    EXPECT_EQ(counts, std::vector<size_t>{1});
    Find("Door")->SetPosition({0, 0, 2});
    f.Frames(2);
    EXPECT_EQ(counts, (std::vector<size_t>{1, 0, 0}));
}

TEST(RadarView, ATurnInTickSeesNothingBehindTheWallItTurnsTo) {
    // Facing +z with nothing in the way, the seeker turns to +x in Tick and looks at once: the
    // fan drawn last frame was uncut, but the hider stands fully behind a wall at x = 2.
    ConeWorld t;
    t.Start(Wall("Wall", {2, 0, 0}, {0.4f, 1, 6}) + Hiding("H", {3, 0, 0}, {0.6f, 1, 0.6f}));
    SceneObject* cone = t.Find("Cone");
    cone->SetRotation(Quat::Euler(0, 90, 0));
    EXPECT_EQ(t.radar->DrawnVertices()[5].z, 4.5f);  // as drawn last frame, facing +z
    EXPECT_TRUE(t.radar->GetSeenVictim().empty());
}

// Every seeker carries its cone as the template draws it: a hider standing at the cone's tip,
// where the seeing lines start inside it and cannot find it, is seen by the apex box.
TEST(RadarView, EverySeekerTemplatesConeSeesAHiderAtItsTip) {
    int seekers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORLA_ASSETS_DIR "/templates")) {
        std::ifstream in(entry.path());
        const nlohmann::json tpl = nlohmann::json::parse(in);
        for (const nlohmann::json& child : tpl.value("children", nlohmann::json::array())) {
            const std::string text = child.dump();
            if (text.find("\"RadarView\"") == std::string::npos) continue;
            SCOPED_TRACE(entry.path().filename().string());
            ++seekers;
            nlohmann::json cone = child;
            cone.erase("position");  // the test's own apex at the origin
            ConeWorld t;
            t.StartWith(cone.dump(), cone["name"], Hiding("H", {0, 0, 0.2f}, {0.6f, 1, 0.6f}));
            EXPECT_EQ(t.radar->GetSeenVictim(), std::vector<Collider*>{t.ColliderOf("H")});
            // The box is nothing the cone's own walls test could hit.
            EXPECT_EQ(t.radar->DrawnVertices()[5].z, 4.5f);
            t.f.Frames(1);
            EXPECT_EQ(t.radar->DrawnVertices()[5].z, 4.5f);
        }
    }
    EXPECT_GE(seekers, 5);
}

}  // namespace
}  // namespace vorla
