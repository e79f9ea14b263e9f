/*
 * Covers the way from a creature's text to its moving bones: a cache that builds models from
 * descriptions, a catalogue that loads a directory of them through that cache, and clips that pose
 * a model's bones. One JSON creature feeds nearly all of it. The fixture for posing builds that
 * creature before each test, turns a clip and a time into a fresh pose, and reduces two poses to a
 * single difference, so claims about motion become small numeric bounds. Composing comes last,
 * since it needs a filled local pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/models/catalogue.h"
#include "host/models/model_cache.h"
#include "host/models/pose.h"

namespace vorla::models {
namespace {

// Parents stand before their children. The two bones marked as mirrored also bring a right-hand
// twin each. "0.08" occurs once in this text, which the cache test relies on when it edits it.
const char* kCreature = R"({
  "bones": [{"name": "root", "at": [0, 0, 0]}, {"name": "body", "parent": "root", "at": [0, 0.3, 0]},
            {"name": "head", "parent": "body", "at": [0, 0.7, 0]},
            {"name": "eyes", "parent": "head", "at": [0, 0.9, 0.3]},
            {"name": "hand.L", "parent": "body", "at": [0.3, 0.5, 0], "mirror": true},
            {"name": "foot.L", "parent": "root", "at": [0.15, 0.1, 0], "mirror": true},
            {"name": "hat", "parent": "head", "at": [0, 1.2, 0], "scale": 0.5}],
  "parts": [{"name": "body", "bone": "body", "shapes": [
    {"type": "sphere", "at": [0, 0.45, 0], "radius": 0.3}]},
    {"name": "head", "bone": "head", "shapes": [{"type": "sphere", "at": [0, 0.9, 0], "radius": 0.3}]},
    {"name": "hand.L", "bone": "hand.L", "shapes": [{"type": "sphere", "at": [0.35, 0.4, 0], "radius": 0.08}]}]
})";

TEST(ModelCache, BuildsADescriptionOnceAndAgainWhenItChanges) {
    ModelCache cache;
    std::shared_ptr<const Model> a, b, c;
    ASSERT_FALSE(cache.Get("m", "m.json", kCreature, a));
    ASSERT_FALSE(cache.Get("m", "m.json", kCreature, b));
    // Compares pointers, so the second call has to hand out the very same model, not an equal one.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.Builds(), 1u);
    std::string changed = kCreature;
    // If "0.08" left the creature's text, find would return npos and replace would throw, so keep
    // the two in step.
    changed.replace(changed.find("0.08"), 4, "0.09");
    ASSERT_FALSE(cache.Get("m", "m.json", changed, c));
    EXPECT_NE(a, c);
    EXPECT_EQ(cache.Builds(), 2u);
    // A bad description is reported and leaves what was cached alone.
    std::shared_ptr<const Model> d;
    auto e = cache.Get("m", "m.json", "{\"bones\": 1}", d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(), "m.json: bones: expected a list of at least one bone");
    EXPECT_FALSE(d);
    // Asks with the text that built c; getting c's pointer back shows that the failed build in
    // between did not evict it.
    ASSERT_FALSE(cache.Get("m", "m.json", changed, d));
    EXPECT_EQ(d, c);
}

TEST(Catalogue, StopsAtTheFirstBadModelAndKeepsNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "vorla_models_catalogue_test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next load. Opening truncates, which lets catalogue.json be rewritten for each stage.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    };
    write("a.json", kCreature);
    write("b.json", kCreature);
    write("catalogue.json",
          R"({"seekers": ["a"], "bodies": ["b"], "hats": ["a"], "props": ["c"]})");
    ModelCache cache;
    Catalogue c;
    // c.json does not exist yet, so the repeated name has to be reported ahead of the missing
    // file.
    auto e = LoadCatalogue(dir, cache, c, 2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(),
              (dir / "catalogue.json").string() + ": hats[0]: model \"a\" is listed twice");
    write("catalogue.json",
          R"({"seekers": ["a"], "bodies": ["b"], "hats": ["../a"], "props": ["c"]})");
    e = LoadCatalogue(dir, cache, c, 2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->reason, "a model name is a plain file name");
    write("catalogue.json",
          R"({"seekers": ["a"], "bodies": ["b"], "hats": ["h"], "props": ["c"]})");
    write("h.json", kCreature);
    write("c.json", R"({"bones": [{"name": "root", "at": [0, 0, 0]}], "parts": [{"name": "p",
                       "bone": "root", "shapes": [{"type": "sphere", "at": [0, 0, 0]}]}]})");
    // Seeker a, body b and hat h are all well formed now; only the prop c lacks its radius. The
    // same c is passed again, and must still hold no seekers or bodies afterwards.
    e = LoadCatalogue(dir, cache, c, 2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Line(),
              (dir / "c.json").string() + ": parts[0].shapes[0]: a sphere needs \"radius\"");
    EXPECT_TRUE(c.seekers.empty() && c.bodies.empty());
    std::filesystem::remove_all(dir);
}

class Posing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(cache.Get("m", "m.json", kCreature, model)); }
    // Each call gets its own vector, sized to the bones before PoseBones fills it. A length of 0
    // stands for the clip's default length.
    std::vector<BonePose> Pose(Clip clip, float t, float length = 0) {
        std::vector<BonePose> p(model->bones.size());
        PoseBones(*model, clip, t, length, p);
        return p;
    }
    int Bone(const char* name) const { return model->BoneIndex(name); }
    // The largest difference over all bones in position, rotation or scale. Angles are divided by
    // 90 to weigh like distances: a bone turned 9 degrees counts 0.1, as much as one moved by 0.1.
    // Both poses must come from the same model, as b is indexed by a's size.
    static float Apart(const std::vector<BonePose>& a, const std::vector<BonePose>& b) {
        float d = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            d = std::max(d, (a[i].position - b[i].position).Magnitude());
            d = std::max(d, Quat::Angle(a[i].rotation, b[i].rotation) / 90);
            d = std::max(d, (a[i].scale - b[i].scale).Magnitude());
        }
        return d;
    }
    ModelCache cache;
    std::shared_ptr<const Model> model;
};

TEST_F(Posing, LoopsJoinUpAndOneShotsHoldTheirEnd) {
    for (Clip c : {Clip::Idle, Clip::Run, Clip::Scare, Clip::Win, Clip::Lose}) {
        const float len = DefaultClipLength(c);
        // Samples just short of the end, because len itself already belongs to the next round of
        // the loop.
        EXPECT_LT(Apart(Pose(c, 0), Pose(c, len - 1e-4f)), 0.01f) << static_cast<int>(c);
        // A loop longer in the animator is posed by phase.
        EXPECT_LT(Apart(Pose(c, 0.25f * len), Pose(c, 0.5f * len, 2 * len)), 1e-4f);
    }
    EXPECT_LT(Apart(Pose(Clip::Die, 1.0f), Pose(Clip::Die, 5)), 1e-5f);
    // Lying on its back at the end of the fall.
    EXPECT_NEAR(Quat::Angle(Pose(Clip::Die, 1.0f)[Bone("root")].rotation, Quat::Identity()), 90, 1);
}

TEST_F(Posing, TheAttackStrikesAtTheHitAndIsBackAtRestByTheFinish) {
    const int root = Bone("root");
    float strongest = 0, when = 0;
    for (float t = 0; t <= 0.9f; t += 0.01f) {
        const float reach = Pose(Clip::Attack, t)[root].position.z;
        // The 1e-4 margin keeps the earliest time of a level peak and ignores rounding noise. The
        // scan moves in steps of 0.01, hence the tolerance of 0.011 on the time found.
        if (reach > strongest + 1e-4f) strongest = reach, when = t;
    }
    EXPECT_NEAR(when, 0.4f, 0.011f);
    EXPECT_LT(Pose(Clip::Attack, 0.2f)[root].position.z, 0) << "winds up backward first";
    std::vector<BonePose> rest(model->bones.size());
    RestPose(*model, rest);
    EXPECT_LT(Apart(Pose(Clip::Attack, 0.8f), rest), 1e-4f);
    EXPECT_LT(Apart(Pose(Clip::Attack, 0.9f), rest), 1e-4f);
}

TEST_F(Posing, WaysOutOfScareAndDeathStartWhereThoseEndAndEndInIdle) {
    // Scare is a loop, so its pose at 0 is also the one it ends on.
    EXPECT_LT(Apart(Pose(Clip::ScareExit, 0), Pose(Clip::Scare, 0)), 1e-4f);
    EXPECT_LT(Apart(Pose(Clip::ScareExit, DefaultClipLength(Clip::ScareExit)), Pose(Clip::Idle, 0)),
              1e-4f);
    EXPECT_LT(Apart(Pose(Clip::Revive, 0), Pose(Clip::Die, 1)), 1e-4f);
    EXPECT_LT(Apart(Pose(Clip::Revive, DefaultClipLength(Clip::Revive)), Pose(Clip::Idle, 0)),
              1e-4f);
}

TEST_F(Posing, ComposedBonesCarryTheirChildrenAndScale) {
    std::vector<BonePose> local(model->bones.size());
    std::vector<Affine> world(model->bones.size());
    RestPose(*model, local);
    ComposeBones(*model, local, world);
    // At rest every bone sits on its pivot.
    for (size_t i = 0; i < model->bones.size(); ++i) {
        const Vec3 p = world[i].Apply({0, 0, 0});
        EXPECT_LT((p - model->bones[i].pivot).Magnitude(), 1e-5f) << model->bones[i].name;
    }
    // The hat seat's half scale halves what hangs on it.
    const Vec3 edge = world[Bone("hat")].Apply({1, 0, 0}) - world[Bone("hat")].Apply({0, 0, 0});
    EXPECT_NEAR(edge.Magnitude(), 0.5f, 1e-5f);
    // Turning the head moves the eyes with it.
    local[Bone("head")].rotation = Quat::Euler(0, 90, 0);
    ComposeBones(*model, local, world);
    const Vec3 eyes = world[Bone("eyes")].Apply({0, 0, 0});
    // The eyes' pivot lies 0.3 ahead of the head's in z. A quarter turn about y carries that
    // offset to x, giving x = 0.3 and z = 0.
    EXPECT_NEAR(eyes.x, 0.3f, 1e-4f);
    EXPECT_NEAR(eyes.z, 0, 1e-4f);
    EXPECT_EQ(ClipFromName("Attack"), Clip::Attack);
    EXPECT_EQ(ClipFromName("ScareExit"), Clip::ScareExit);
    EXPECT_FALSE(ClipFromName("Dance"));
}

}  // namespace
}  // namespace vorla::models
