// Frames drawn for real (Mesa's software GL, no display) and read back: what the player
// would see where the map has walls, where the cone points, and where hiders stand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/render/gl_backend.h"
#include "host/render/offscreen.h"
#include "host/render/showcase.h"

namespace vorla::render {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

OffscreenContext* Context() {
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create();
    return context.get();
}

struct GlWorld : showcase::World {
    GlBackend* backend = nullptr;
    std::unique_ptr<RenderTarget> target;
    std::vector<uint8_t> pixels;
    int shots = 0;

    explicit GlWorld(bool hunt) {
        auto b = GlBackend::Create();
        EXPECT_NE(b, nullptr);
        backend = b.get();
        target = std::make_unique<RenderTarget>(kWidth, kHeight);
        backend->SetTarget(target->Framebuffer(), kWidth, kHeight);
        Start(std::move(b));
        Build({.hunt = hunt}, std::string(VORLA_ASSETS_DIR) + "/effects.json");
        Shoot();
    }
    void Shoot() {
        rt->RunFrame();
        pixels = target->ReadPixels();
        // For looking at what a failing test saw.
        if (const char* dir = std::getenv("VORLA_GL_TEST_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            WritePng(std::string(dir) + "/" + info->name() + std::to_string(++shots) + ".png",
                     kWidth, kHeight, pixels);
        }
    }
    ScreenPoint Project(Vec3 world) const {
        return ProjectToScreen(backend->ViewProjection(), world, kWidth, kHeight);
    }
    // Mean colour of a 3x3 patch, 0..1.
    Color At(ScreenPoint p) const {
        Color c{0, 0, 0, 0};
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::clamp(static_cast<int>(p.x) + dx, 0, kWidth - 1);
                const int y = std::clamp(static_cast<int>(p.y) + dy, 0, kHeight - 1);
                const uint8_t* px = &pixels[static_cast<size_t>(y * kWidth + x) * 4];
                c.r += px[0] / 255.0f / 9;
                c.g += px[1] / 255.0f / 9;
                c.b += px[2] / 255.0f / 9;
            }
        }
        return c;
    }
    bool OnScreen(ScreenPoint p) const {
        return p.inFront && p.x >= 2 && p.y >= 2 && p.x < kWidth - 2 && p.y < kHeight - 2;
    }
};

float Lightness(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
float Difference(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (Context() == nullptr) GTEST_SKIP() << "no GL context on this machine";
    }
};

TEST_F(GlRender, WallTopsShowWallColourAndOpenFloorShowsFloor) {
    GlWorld w(false);
    const MapGrid& g = w.graphics->Grid();
    int walls = 0;
    int floors = 0;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const Cell k = g.At(c, r);
            const Vec3 centre = g.CellCentre(c, r);
            if (k == Cell::Wall) {
                const ScreenPoint p = w.Project(centre + Vec3(0, g.wallHeight, 0));
                if (!w.OnScreen(p)) continue;
                const Color col = w.At(p);
                EXPECT_GT(col.b, col.r + 0.1f) << "wall cell " << c << "," << r;
                // Darker than the floor by far, not only bluer: the palette reads without hue.
                EXPECT_LT(Lightness(col), 0.58f) << "wall cell " << c << "," << r;
                ++walls;
            } else if (k == Cell::Floor) {
                // Open floor with nothing standing on it and no wall in front of it.
                bool clear = g.At(c, r + 1) == Cell::Floor;
                for (const auto& d : w.graphics->List().draws) {
                    const Vec3 at{d.world.m[12], 0, d.world.m[14]};
                    if (Vec3::Distance(at, centre) < g.cell * 1.5f) clear = false;
                }
                const ScreenPoint p = w.Project(centre);
                if (!clear || !w.OnScreen(p)) continue;
                const Color col = w.At(p);
                EXPECT_GT(col.r, col.b) << "floor cell " << c << "," << r;
                EXPECT_GT(Lightness(col), 0.72f) << "floor cell " << c << "," << r;
                ++floors;
            }
        }
    }
    EXPECT_GT(walls, 10);
    EXPECT_GT(floors, 5);
}

TEST_F(GlRender, TheConeLightsTheFloorInFrontOfTheSeekerAndStopsAtTheWall) {
    GlWorld w(true);
    const SceneObject& cone = *w.cone;
    // Ahead of the seeker, off the hider's spot, and beside the cone.
    const ScreenPoint ahead = w.Project(cone.TransformPoint({-0.3f, 0, 1.8f}));
    const ScreenPoint beside = w.Project(cone.TransformPoint({-3.2f, 0, 0.5f}));
    ASSERT_TRUE(w.OnScreen(ahead));
    ASSERT_TRUE(w.OnScreen(beside));
    const Color lit = w.At(ahead);
    const Color dark = w.At(beside);
    EXPECT_GT(Lightness(lit), Lightness(dark) + 0.25f);
    // The cone's light warms the floor: it differs from the walls and the dimmed world in
    // lightness, not only in hue.
    EXPECT_GT(lit.r, lit.b);

    // Past the crate that cut one of the fan's lines, the floor gets none of the light.
    const auto& v = w.coneMesh->Vertices();
    ScreenPoint past;
    for (size_t k = 1; k < v.size() && !past.inFront; ++k) {
        const float full = Vec3(-2.5f + 0.625f * static_cast<float>(k - 1), 0, 4.5f).Magnitude();
        const float cut = v[k].Magnitude();
        if (cut < full - 0.5f) past = w.Project(cone.TransformPoint(v[k] * ((cut + 1.2f) / cut)));
    }
    ASSERT_TRUE(w.OnScreen(past)) << "the showcase's cone is cut by a crate";
    const Color pastLit = w.At(past);

    w.cone->GetComponent<MeshRenderer>()->enabled = false;
    w.Shoot();
    EXPECT_GT(Lightness(lit), Lightness(w.At(ahead)) + 0.2f);
    EXPECT_LT(Difference(pastLit, w.At(past)), 0.05f);
}

TEST_F(GlRender, AHiderOutsideTheConeIsNotDrawnAndOneInsideIs) {
    GlWorld w(true);
    const ScreenPoint inside = w.Project(w.hiderInside->Position());
    const ScreenPoint outside = w.Project(w.hiderOutside->Position());
    ASSERT_TRUE(w.OnScreen(inside));
    ASSERT_TRUE(w.OnScreen(outside));
    const Color withInside = w.At(inside);
    const Color withOutside = w.At(outside);
    for (SceneObject* h : w.hiders)
        h->SetActive(false);
    w.Shoot();
    EXPECT_GT(Difference(withInside, w.At(inside)), 0.3f) << "the hider in the cone shows";
    EXPECT_LT(Difference(withOutside, w.At(outside)), 0.02f) << "the one outside does not";
}

TEST_F(GlRender, AMeshWithIndicesPastItsVerticesDrawsNothing) {
    GlWorld w(false);
    const ScreenPoint ahead = w.Project(w.cone->TransformPoint({-0.3f, 0, 1.8f}));
    const Color lit = w.At(ahead);
    w.coneMesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 40, -1, 3, 4});
    w.Shoot();
    const Color broken = w.At(ahead);
    w.cone->SetActive(false);
    w.Shoot();
    EXPECT_LT(Difference(broken, w.At(ahead)), 0.02f);
    EXPECT_GT(Difference(lit, w.At(ahead)), 0.05f);
}

TEST_F(GlRender, EveryShaderBuildsForDesktopGlAndForGlEs) {
    auto desktop = GlBackend::Create();
    ASSERT_NE(desktop, nullptr);
    std::string error;
    EXPECT_TRUE(desktop->BuildAllVariants(&error)) << error;
    desktop.reset();
    {
        // The phone and web builds' dialect, on Mesa's own GL ES.
        auto es = OffscreenContext::Create(&error, OffscreenContext::Api::Es30);
        if (es) {
            auto backend = GlBackend::Create(&error);
            ASSERT_NE(backend, nullptr) << error;
            EXPECT_TRUE(backend->BuildAllVariants(&error)) << error;
        } else {
            ADD_FAILURE() << error;
        }
    }
    Context()->MakeCurrent();
}

TEST_F(GlRender, AFrameWithinTheBudgetOfDrawCalls) {
    GlWorld w(false);
    w.Shoot();
    // Floor, walls, crates, one draw per mesh and material, blobs, particles.
    EXPECT_LE(w.backend->LastFrame().drawCalls, 40);
    EXPECT_EQ(w.backend->LastFrame().runtimeUploads, 0) << "the cone went up once, at the start";
    // Looking away from the map, nothing of the scene's renderers is sent to the driver.
    const int instances = w.backend->LastFrame().instances;
    w.camera->SetRotation(Quat::LookRotation(Vec3(0, 0, -1)));
    w.Shoot();
    const MapGrid& g = w.graphics->Grid();
    int blocks = 1;  // the floor
    for (Cell c : g.cells)
        blocks += c == Cell::Wall || c == Cell::Crate ? 1 : 0;
    EXPECT_LT(w.backend->LastFrame().instances, instances);
    EXPECT_LE(w.backend->LastFrame().instances, blocks + 1) << "at most the cone is left";
}

}  // namespace
}  // namespace vorla::render
