// Two looks that differ only in colour would be one look to a player who tells hues apart
// poorly, and at a glance to everyone on a small screen: their outlines must differ.
#include <gtest/gtest.h>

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

TEST(Silhouettes, EveryBodyAndEverySeekerLookHasItsOwnOutline) {
    ModelCache cache;
    Catalogue c;
    auto e = LoadCatalogue(std::filesystem::path(VORLA_ASSETS_DIR) / "models", cache, c);
    ASSERT_FALSE(e) << e->Line();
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
