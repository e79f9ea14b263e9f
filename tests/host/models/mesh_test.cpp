/*
 * Checks the surfaces meshed from part descriptions by what can be measured on them: closedness,
 * volume, extent and symmetry. Small JSON texts are parsed into descriptions, then meshed
 * directly, queried as a distance field, or built into a whole model. The expected numbers come
 * from geometry worked out by hand, with slack for the mesh being an approximation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "host/models/field.h"
#include "host/models/mesh_checks.h"
#include "host/models/mesher.h"
#include "host/models/model_builder.h"

namespace vorla::models {
namespace {

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. The
// message is evaluated only on failure, so e is dereferenced only when it holds an error.
ModelDesc Parse(const std::string& text) {
    ModelDesc d;
    auto e = ParseModelDesc("test.json", text, d);
    EXPECT_FALSE(e) << e->Line();
    return d;
}

// The shapes text goes in between the list's brackets, so it may hold several shapes separated by
// commas.
std::string OnePart(const std::string& shapes, float blend = 0.05f) {
    return R"({"bones": [{"name": "root", "at": [0, 0, 0]}], "parts": [{"name": "p", "bone": "root",
              "blend": )" +
           std::to_string(blend) + R"(, "shapes": [)" + shapes + "]}]}";
}

TEST(Mesher, ShapesMeshClosedWithOutwardFaces) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        const char* what;
        std::string shapes;
        float volume;
    };
    // Volumes are exact solids, met within 6 percent. The capsule, for example, is a cylinder plus
    // the ball its two ends make: 0.0424 + 0.0141 = 0.0565. The lathe's rectangle reaches the
    // axis, so it sweeps a full cylinder.
    const Case cases[] = {
        {"sphere", R"({"type": "sphere", "at": [0, 0.5, 0], "radius": 0.4})",
         4.0f / 3 * kPi * 0.064f},
        {"turned box", R"({"type": "box", "at": [0, 0, 0], "size": [0.6, 0.3, 0.4],
                          "rotate": [20, 30, 0]})",
         0.6f * 0.3f * 0.4f},
        {"capsule", R"({"type": "capsule", "from": [0, 0, 0], "to": [0, 0.6, 0], "radius": 0.15})",
         kPi * 0.0225f * 0.6f + 4.0f / 3 * kPi * 0.003375f},
        // A star is concave: its inner corners must come out as solid as its points.
        {"star extrusion", R"({"type": "extrude", "at": [0, 0, 0], "depth": 0.2,
           "outline": [[0, 0.3], [0.08, 0.1], [0.3, 0.1], [0.12, -0.04], [0.19, -0.26],
                       [0, -0.12], [-0.19, -0.26], [-0.12, -0.04], [-0.3, 0.1], [-0.08, 0.1]]})",
         0.2f * 0.1212f},
        {"lathe cup", R"({"type": "lathe", "at": [0, 0, 0],
           "profile": [[0, 0], [0.3, 0], [0.3, 0.4], [0, 0.4]]})",
         kPi * 0.09f * 0.4f},
    };
    for (const Case& c : cases) {
        const ModelDesc d = Parse(OnePart(c.shapes, 0));
        MeshData m;
        MeshPart(d.parts[0], 0.02f, m);
        ExpectClosedAndOutward(m, c.volume, c.what);
    }
}

TEST(Mesher, BlendsShapesIntoOneSurfaceAndCutsHoles) {
    // Two overlapping spheres blend into one closed surface; a cut takes its bite.
    const ModelDesc whole = Parse(OnePart(R"({"type": "sphere", "at": [-0.2, 0, 0], "radius": 0.3},
                                            {"type": "sphere", "at": [0.2, 0, 0], "radius": 0.3})",
                                          0.1f));
    const ModelDesc bitten = Parse(OnePart(R"({"type": "sphere", "at": [-0.2, 0, 0], "radius": 0.3},
                                             {"type": "sphere", "at": [0.2, 0, 0], "radius": 0.3},
                                             {"type": "sphere", "at": [0.5, 0, 0], "radius": 0.25,
                                              "cut": true})",
                                           0.1f));
    MeshData a, b;
    MeshPart(whole.parts[0], 0.02f, a);
    MeshPart(bitten.parts[0], 0.02f, b);
    PartField fa(whole.parts[0]);
    const std::vector<int> all = {0, 1};
    // This point is 0.320 from either centre, just outside both radii of 0.3, so only blending can
    // make the distance negative, which means inside.
    EXPECT_LT(fa.Distance({0, 0.25f, 0}, all), 0) << "the blend fills the waist";
    auto maxX = [](const MeshData& m) {
        float x = -1;
        for (const Vertex& v : m.vertices)
            x = std::max(x, v.position.x);
        return x;
    };
    EXPECT_GT(maxX(a), 0.48f);
    // With sharp edges the cut sphere would meet the right one at x = 0.396, so nothing should
    // remain beyond 0.4; uncut, the surface reaches 0.5.
    EXPECT_LT(maxX(b), 0.4f) << "the cut took the right side";
    for (const Vertex& v : b.vertices) {
        ASSERT_GT((v.position - Vec3(0.5f, 0, 0)).Magnitude(), 0.22f) << "a vertex inside the cut";
    }
}

TEST(Mesher, MirroredShapesAndPartsComeOutSymmetric) {
    const ModelDesc d = Parse(R"({"bones": [{"name": "body", "at": [0, 0, 0]},
        {"name": "hand.L", "parent": "body", "at": [0.3, 0.5, 0], "mirror": true}],
      "parts": [
        {"name": "eyes", "bone": "body", "shapes": [
          {"type": "box", "at": [0.2, 0.5, 0.1], "size": [0.1, 0.2, 0.05], "rotate": [0, 0, 30],
           "mirror": true}]},
        {"name": "hand.L", "bone": "hand.L", "shapes": [
          {"type": "sphere", "at": [0.4, 0.4, 0], "radius": 0.1}]}]})");
    // Two declared bones become three: the twin is appended after them. Parts do likewise, so
    // hand.R is index 2 in both lists.
    ASSERT_EQ(d.bones.size(), 3u);
    EXPECT_EQ(d.bones[2].name, "hand.R");
    EXPECT_FLOAT_EQ(d.bones[2].at.x, -0.3f);
    ASSERT_EQ(d.parts.size(), 3u);
    EXPECT_EQ(d.parts[2].name, "hand.R");
    EXPECT_EQ(d.parts[2].bone, 2);
    // Each eye's mirror image lies on the other eye.
    const PartField eyes(d.parts[0]);
    // A mirrored shape stays in its own part as a second shape, so both eyes are found here as 0
    // and 1.
    const std::vector<int> all = {0, 1};
    // The first point is the box's centre, where a wrong turn would not show; the other two are
    // off centre and catch a mirrored box that kept its 30 degrees unmirrored.
    for (Vec3 p : {Vec3(0.2f, 0.5f, 0.1f), Vec3(0.24f, 0.56f, 0.1f), Vec3(0.1f, 0.45f, 0.12f)}) {
        EXPECT_NEAR(eyes.Distance(p, all), eyes.Distance({-p.x, p.y, p.z}, all), 1e-5f);
    }
    const Model m = BuildModel("m", d);
    float lo = 1, hi = -1;
    for (const Vertex& v : m.parts[2].mesh.vertices) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    // Relative to the right hand's pivot at x = -0.3 the sphere sits at -0.1.
    EXPECT_NEAR((lo + hi) / 2, -0.1f, 0.01f);
}

}  // namespace
}  // namespace vorla::models
