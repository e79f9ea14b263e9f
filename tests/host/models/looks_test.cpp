// Telling the looks apart. Two looks that differ only in colour would be one look to a player
// who tells hues apart poorly, and at a glance to everyone on a small screen: their outlines
// must differ. And for the same players seekers, walls, hiders and floor must differ in
// lightness, not only in hue.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "host/models/catalogue.h"
#include "host/models/preview.h"

namespace vorla::models {
namespace {

float IntersectionOverUnion(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<float>(both) / static_cast<float>(either) : 1;
}

void ExpectOutlinesDiffer(const std::vector<std::shared_ptr<const Model>>& looks, float bound) {
    std::vector<std::vector<uint8_t>> outline;
    for (const auto& m : looks)
        outline.push_back(FrontSilhouette(*m, 96, 2.6f));
    for (size_t i = 0; i < looks.size(); ++i) {
        for (size_t j = i + 1; j < looks.size(); ++j) {
            EXPECT_LT(IntersectionOverUnion(outline[i], outline[j]), bound)
                << looks[i]->name << " and " << looks[j]->name << " have nearly one outline";
        }
    }
}

const Catalogue& Shipped() {
    static Catalogue catalogue;
    static bool loaded = false;
    if (!loaded) {
        ModelCache cache;
        auto e =
            LoadCatalogue(std::filesystem::path(VORLA_ASSETS_DIR) / "models", cache, catalogue);
        EXPECT_FALSE(e) << e->Line();
        loaded = true;
    }
    return catalogue;
}

// CIE lightness, 0 (black) to 100 (white), averaged over the vertices of the parts named.
float Lightness(const Model& m, std::initializer_list<const char*> parts) {
    auto linear = [](float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    double sum = 0;
    size_t n = 0;
    for (const Part& p : m.parts) {
        bool wanted = false;
        for (const char* name : parts)
            wanted = wanted || p.name == name;
        if (!wanted) continue;
        for (const Vertex& v : p.mesh.vertices) {
            const float y = 0.2126f * linear(v.color.r) + 0.7152f * linear(v.color.g) +
                            0.0722f * linear(v.color.b);
            sum += y > 0.008856f ? 116 * std::cbrt(y) - 16 : 903.3f * y;
            ++n;
        }
    }
    return n ? static_cast<float>(sum / n) : -1;
}

TEST(Looks, SeekersWallsHidersAndFloorStandApartInLightness) {
    const Catalogue& c = Shipped();
    ASSERT_TRUE(c.Prop("wall") && c.Prop("floor"));
    const float wall = Lightness(*c.Prop("wall"), {"block"});
    const float floor = Lightness(*c.Prop("floor"), {"tile", "inset"});
    for (const auto& m : c.seekers) {
        EXPECT_LT(Lightness(*m, {"body", "head"}), wall - 12) << m->name << " against the walls";
    }
    for (const auto& m : c.bodies) {
        const float l = Lightness(*m, {"body", "head"});
        EXPECT_GT(l, wall + 15) << m->name << " against the walls";
        EXPECT_LT(l, floor - 7) << m->name << " against the floor";
    }
}

TEST(Looks, SkinIdsOutsideTheCatalogueFallBackToTheFirstLookAndNoHat) {
    const Catalogue& c = Shipped();
    struct Case {
        int id;
        size_t index;  // into the list; past the end for no model
    };
    const Case cases[] = {{1, 0}, {2, 1}, {13, 12}, {0, 99}, {-1, 99}, {14, 99}, {1 << 30, 99}};
    for (const Case& k : cases) {
        const bool inBodies = k.index < c.bodies.size();
        EXPECT_EQ(c.Body(k.id), (inBodies ? c.bodies[k.index] : c.bodies[0]).get()) << k.id;
        const bool inHats = k.index < c.hats.size() && k.id <= 10;
        EXPECT_EQ(c.Hat(k.id), inHats ? c.hats[k.index].get() : nullptr) << k.id;
    }
    EXPECT_EQ(c.Seeker(4), c.seekers[3].get());
    EXPECT_EQ(c.Seeker(5), c.seekers[0].get());
    EXPECT_EQ(c.Seeker(0), c.seekers[0].get());
}

TEST(Silhouettes, EveryBodyAndEverySeekerLookHasItsOwnOutline) {
    const Catalogue& c = Shipped();
    EXPECT_EQ(c.seekers.size(), 4u);
    EXPECT_EQ(c.bodies.size(), 13u);
    EXPECT_EQ(c.hats.size(), 10u);
    ExpectOutlinesDiffer(c.bodies, 0.9f);
    ExpectOutlinesDiffer(c.seekers, 0.9f);
}

TEST(Silhouettes, TheMeasureTellsARecolouredCopy) {
    // The same shapes in another colour: the one fault the measure is there to catch.
    const char* a = R"({"bones": [{"name": "root", "at": [0, 0, 0]}], "parts": [{"name": "p",
      "bone": "root", "color": "#ff0000", "shapes": [{"type": "sphere", "at": [0, 0.5, 0], "radius": 0.4}]}]})";
    const char* b = R"({"bones": [{"name": "root", "at": [0, 0, 0]}], "parts": [{"name": "p",
      "bone": "root", "color": "#00ff00", "shapes": [{"type": "sphere", "at": [0, 0.5, 0], "radius": 0.4}]}]})";
    ModelCache cache;
    std::shared_ptr<const Model> ma, mb;
    ASSERT_FALSE(cache.Get("a", "a.json", a, ma));
    ASSERT_FALSE(cache.Get("b", "b.json", b, mb));
    EXPECT_GT(IntersectionOverUnion(FrontSilhouette(*ma, 96, 2.6f), FrontSilhouette(*mb, 96, 2.6f)),
              0.99f);
}

}  // namespace
}  // namespace vorla::models
