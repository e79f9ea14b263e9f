// Particle recipes from content, bursts and trails, and the floor's baked shade.
#include <gtest/gtest.h>

#include "core/particles.h"
#include "host/render/map_grid.h"
#include "host/render/particles.h"
#include "host/render/render_backend.h"

namespace vorla::render {
namespace {

TEST(Effects, TheShippedRecipesLoad) {
    std::vector<EffectRecipe> recipes;
    auto err = LoadEffectRecipes(std::string(VORLA_ASSETS_DIR) + "/effects.json", recipes);
    ASSERT_FALSE(err) << *err;
    ParticleSystem system;
    system.SetRecipes(recipes);
    for (const char* name : {"CoinCollect", "BloodExplosion", "FogTrail"})
        EXPECT_NE(system.Find(name), nullptr) << name;
}

TEST(Effects, BadRecipesNameTheFileTheEffectAndTheReason) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1]", "fx.json: 1: not a JSON object"},
        {R"({"A": {"count": 0}})", "fx.json: A: count must be a whole number from 1 to 256"},
        {R"({"A": {"colors": ["red"]}})", "fx.json: A: colors are written #rrggbb"},
        {R"({"A": {"shapes": ["cube"]}})", "fx.json: A: shapes are puff, star, spark or coin"},
        {R"({"A": {"lifetime": -1}})", "fx.json: A: lifetime must be above 0"},
        {R"({"A": {"speed": 3}})", "fx.json: A: speed must be [min, max]"},
        {R"({"A": {"sparkle": 1}})", "fx.json: A: unknown key sparkle"},
    };
    for (const Case& c : cases) {
        std::vector<EffectRecipe> out{EffectRecipe{}};
        auto err = ParseEffectRecipes("fx.json", c.text, out);
        ASSERT_TRUE(err) << c.text;
        EXPECT_EQ(*err, c.message);
        EXPECT_EQ(out.size(), 1u) << "a bad file leaves the recipes as they were";
    }
}

TEST(Effects, EachPlayBurstsOnceAndTrailsEmitWhileOn) {
    ParticleSystem system;
    EffectRecipe burst;
    burst.name = "Pop";
    burst.count = 10;
    burst.lifetime = 0.5f;
    EffectRecipe trail;
    trail.name = "Fog";
    trail.trail = true;
    trail.rate = 30;
    trail.lifetime = 10;
    system.SetRecipes({burst, trail});

    ParticleEffect pop;
    pop.effect = "Pop";
    ParticleEffect fog;
    fog.effect = "Fog";
    RenderList list;
    list.dt = 0.1f;
    pop.Play();
    pop.Play();
    for (uint64_t n = pop.TakeNewPlays(); n > 0; --n)
        list.bursts.push_back({&pop, {}});
    system.Step(list);
    EXPECT_EQ(system.Alive(), 20u);
    EXPECT_EQ(pop.TakeNewPlays(), 0u);

    list.bursts.clear();
    for (int i = 0; i < 10; ++i) {
        list.trails.assign(1, {&fog, {}});
        system.Step(list);
    }
    // A second of fog at 30 a second, beside the bursts that have just died away.
    EXPECT_NEAR(static_cast<double>(system.Alive()), 30, 1);
    // Trails come and go all match long (every hider's fog, every scene load): stopped ones
    // must not use up room that later ones need.
    ParticleSystem lasting;
    EffectRecipe lastingFog = trail;
    lastingFog.lifetime = 1000;
    lasting.SetRecipes({lastingFog});
    std::vector<ParticleEffect> passing(200);
    for (auto& p : passing) {
        p.effect = "Fog";
        list.trails.assign(1, {&p, {}});
        lasting.Step(list);
    }
    EXPECT_EQ(lasting.Alive(), 600u) << "three a step from every trail, the last ones too";

    // A burst name on a trail (or a name nobody knows) spawns nothing.
    ParticleEffect stranger;
    stranger.effect = "Nobody";
    list.trails.clear();
    list.bursts.assign(1, {&stranger, {}});
    const size_t before = system.Alive();
    system.Step(list);
    EXPECT_LE(system.Alive(), before);
}

TEST(Effects, TheFloorIsShadedAtTheFootOfWallsAndOnTheSideAwayFromTheSun) {
    MapGrid g;
    g.columns = 7;
    g.rows = 7;
    g.cell = 1;
    g.wallHeight = 2;
    g.cells.assign(49, Cell::Floor);
    g.cells[3 * 7 + 3] = Cell::Wall;  // one pillar in the middle
    const FloorShade s = BakeFloorShade(g, kTowardSun, 4);
    ASSERT_EQ(s.width, 28);
    ASSERT_EQ(s.height, 28);
    auto at = [&](float x, float z) {
        const int tx = static_cast<int>((x + 3.5f) * 4);
        const int ty = static_cast<int>((3.5f - z) * 4);
        return s.texels[static_cast<size_t>(ty * s.width + tx)];
    };
    const int open = at(-3.2f, 3.2f);
    // The sun is toward -x and -z: the pillar's shadow falls toward +x and +z.
    EXPECT_LT(at(1.2f, 1.2f), open - 40);
    EXPECT_GT(at(-1.2f, -1.2f), at(1.2f, 1.2f) + 30);
    // The foot of the pillar on its sunny side is still darker than open floor.
    EXPECT_LT(at(-0.6f, 0), open);
}

}  // namespace
}  // namespace vorla::render
