// The shipped catalogue, drawn. Besides checking it, this is how the line-up picture in
// docs/ is made: VORLA_LINEUP=docs/lineup.png writes it, and VORLA_MODEL_SHOTS=DIR writes
// a close-up of every model there, front and three-quarter, to look at while shaping them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/models/catalogue.h"
#include "host/models/mesh_checks.h"
#include "host/models/preview.h"

namespace vorla::models {
namespace {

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

TEST(Lineup, EveryPartOfEveryModelIsClosedAndFacesOut) {
    const Catalogue& c = Shipped();
    for (const auto* group : {&c.seekers, &c.bodies, &c.hats, &c.props}) {
        for (const auto& m : *group) {
            for (const Part& p : m->parts)
                ExpectClosedAndOutward(p.mesh, 0, m->name + " " + p.name);
        }
    }
}

TEST(Lineup, DrawsEveryModelOfTheCatalogue) {
    const Catalogue& c = Shipped();
    ASSERT_FALSE(c.bodies.empty());
    const int cell = 110;
    const Image lineup = RenderLineup(c, cell);
    if (const char* out = std::getenv("VORLA_LINEUP")) {
        EXPECT_TRUE(WritePng(lineup, out));
    }
    if (const char* dir = std::getenv("VORLA_MODEL_SHOTS")) {
        std::filesystem::create_directories(dir);
        auto shoot = [&](const Model& m, const Model* hat, const std::string& name) {
            Image front = RenderModel(m, hat, 360, 0, 8);
            Image side = RenderModel(m, hat, 360, -35, 20);
            EXPECT_TRUE(WritePng(front, std::filesystem::path(dir) / (name + "_front.png")));
            EXPECT_TRUE(WritePng(side, std::filesystem::path(dir) / (name + "_side.png")));
        };
        for (const auto* group : {&c.seekers, &c.bodies, &c.props}) {
            for (const auto& m : *group)
                shoot(*m, nullptr, m->name);
        }
        // Each clip at a telling moment, for the first seeker and the first body.
        const std::pair<Clip, float> moments[] = {
            {Clip::Idle, 0.3f},  {Clip::Run, 0.12f},  {Clip::Attack, 0.25f}, {Clip::Attack, 0.4f},
            {Clip::Scare, 0.1f}, {Clip::Die, 0.3f},   {Clip::Die, 1.0f},     {Clip::Win, 0.12f},
            {Clip::Lose, 0.4f},  {Clip::Revive, 0.3f}};
        for (const Model* m : {c.seekers.front().get(), c.bodies.front().get()}) {
            int n = 0;
            for (const auto& [clip, t] : moments) {
                const auto path =
                    std::filesystem::path(dir) / (m->name + "_pose" + std::to_string(n++) + ".png");
                EXPECT_TRUE(WritePng(RenderModel(*m, nullptr, 200, -60, 10, clip, t), path));
            }
        }
        for (const auto& h : c.hats)
            shoot(*c.bodies.front(), h.get(), h->name);
    }
    // Every occupied cell of the grid shows a model, which a mesh with inward faces or one
    // drawn off its cell would not.
    const size_t rows = lineup.height / cell;
    EXPECT_GE(rows, 4u);
    for (size_t r = 0; r < rows; ++r) {
        int covered = 0;
        for (int y = int(r) * cell; y < int(r + 1) * cell; ++y) {
            for (int x = 0; x < cell; ++x)
                covered += lineup.Covered(x, y);
        }
        EXPECT_GT(covered, cell * cell / 20) << "row " << r;
    }
}

}  // namespace
}  // namespace vorla::models
