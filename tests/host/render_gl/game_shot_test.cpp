// The real game drawn for real: a level played headless with the GL back end, read back as
// `vorla shot` reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include <unistd.h>

#include "app/game_components.h"
#include "core/callables.h"
#include "core/widget_service.h"
#include "host/platform/app.h"
#include "host/prefs/pref_store.h"
#include "host/render/gl_backend.h"
#include "host/render/graphics_service.h"
#include "host/render/mat4.h"
#include "host/render/offscreen.h"
#include "host/scene/runtime.h"

namespace vorla::render {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Shot {
    std::vector<uint8_t> pixels;
    Mat4 viewProjection;
    MapGrid grid;
    int hiders = 0;       // hider bots in the scene
    int hidersDrawn = 0;  // of them, drawn
    bool hunt = false;
    ScreenBox coin;  // the HUD's gold coin, where the screens laid it out
    bool coinLaidOut = false;
    std::vector<ScreenBox> hud;  // what of the HUD covers the map
};

SceneObject* FindPath(Runtime& rt, std::initializer_list<std::string_view> names) {
    Scene* scene = rt.FindScene("MainScene");
    if (scene == nullptr) return nullptr;
    SceneObject* at = nullptr;
    for (std::string_view name : names) {
        SceneObject* next = nullptr;
        const auto& candidates = at == nullptr ? scene->Roots() : at->Children();
        for (SceneObject* c : candidates) {
            if (c->name == name) next = c;
        }
        if (next == nullptr) return nullptr;
        at = next;
    }
    return at;
}

// Plays `level` at its own side for `seconds` and keeps the last frame.
Shot Play(int level, double seconds) {
    Shot shot;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create();
    if (!context) return shot;
    const auto dir =
        std::filesystem::temp_directory_path() / ("vorla-game-shot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        auto opened = PrefStore::Open(PrefStoreFile(dir), PrefStore::Mode::Write, 0);
        opened.store->SetInt("Level", level);
        EXPECT_FALSE(opened.store->Commit());
    }
    RunConfig config;
    config.headless = true;
    config.dataDir = dir;
    config.assetsDir = VORLA_ASSETS_DIR;
    config.seconds = seconds;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    RenderTarget target(kWidth, kHeight);
    GlBackend* gl = nullptr;
    config.renderer = [&]() -> std::unique_ptr<RenderBackend> {
        auto b = GlBackend::Create();
        if (b) b->SetTarget(target.Framebuffer(), kWidth, kHeight);
        gl = b.get();
        return b;
    };
    // The home view takes the start as soon as it is there.
    bool started = false;
    config.drive = [&started](Runtime& rt, InputEvents&) {
        rt.hooks.Add(FramePhase::Input, [&rt, &started] {
            if (!started && rt.FrameCount() % 10 == 0)
                started = Callables::Global().Call("LevelControl.OnDefaultMode") ==
                          Callables::Result::Done;
        });
    };
    config.finish = [&](Runtime& rt) {
        shot.pixels = target.ReadPixels();
        shot.viewProjection = gl->ViewProjection();
        auto* graphics = rt.Installed<GraphicsService>();
        shot.grid = graphics->Grid();
        shot.hunt = graphics->HuntView();
        if (SceneObject* coin = FindPath(rt, {"Canvas", "PanelInGame", "Gold", "Icon"}))
            shot.coinLaidOut = rt.Service<Widgets>().BoxOf(*coin, shot.coin);
        if (SceneObject* panel = FindPath(rt, {"Canvas", "PanelInGame"})) {
            for (SceneObject* part : panel->Children()) {
                ScreenBox box;
                // Groups that stretch over the screen draw nothing themselves.
                if (rt.Service<Widgets>().BoxOf(*part, box) &&
                    (box.max.x - box.min.x) * (box.max.y - box.min.y) < kWidth * kHeight / 4.0f)
                    shot.hud.push_back(box);
            }
        }
        std::set<const SceneObject*> drawn;
        for (const DrawItem& d : graphics->List().draws)
            drawn.insert(d.object);
        for (SceneObject* root : rt.FindScene("MainScene")->Roots()) {
            if (root->name.find("BrambletBot") == std::string::npos) continue;
            ++shot.hiders;
            for (SceneObject* part : root->Children()) {
                if (drawn.count(part) != 0) {
                    ++shot.hidersDrawn;
                    break;
                }
            }
        }
    };
    EXPECT_EQ(RunGame(config, RegisterGameComponents), 0);
    std::filesystem::remove_all(dir);
    return shot;
}

Color At(const Shot& s, ScreenPoint p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, kHeight - 1);
    const uint8_t* px = &s.pixels[static_cast<size_t>(y * kWidth + x) * 4];
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
}

TEST(GameShot, ASeekMatchShowsItsMapsWallsAndHidesTheHidersTheConeDoesNotLight) {
    const Shot s = Play(1, 7.0);
    if (s.pixels.empty()) GTEST_SKIP() << "no GL context on this machine";
    ASSERT_GT(s.grid.columns, 0) << "the map's grid reached the renderer";
    EXPECT_TRUE(s.hunt);
    int walls = 0;
    for (int r = 0; r < s.grid.rows; ++r) {
        for (int c = 0; c < s.grid.columns; ++c) {
            if (s.grid.At(c, r) != Cell::Wall) continue;
            const Vec3 top = s.grid.CellCentre(c, r) + Vec3(0, s.grid.wallHeight, 0);
            const ScreenPoint p = ProjectToScreen(s.viewProjection, top, kWidth, kHeight);
            if (!p.inFront || p.x < 2 || p.y < 2 || p.x >= kWidth - 2 || p.y >= kHeight - 2)
                continue;
            const auto covers = [&p](const ScreenBox& b) {
                return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
            };
            if (std::any_of(s.hud.begin(), s.hud.end(), covers)) continue;
            const Color col = At(s, p);
            EXPECT_GT(col.b, col.r) << "wall cell " << c << "," << r;
            ++walls;
        }
    }
    EXPECT_GT(walls, 5);
    EXPECT_GT(s.hiders, 0);
    EXPECT_LT(s.hidersDrawn, s.hiders);

    // The screens are drawn over the match into the shot's own framebuffer, after the skins'
    // pictures have drawn into theirs.
    ASSERT_TRUE(s.coinLaidOut);
    const Vec2 middle = s.coin.Center();
    const Color coin = At(s, ScreenPoint{middle.x, middle.y, 0, true});
    EXPECT_GT(coin.r, 0.7f) << "the HUD's coin is drawn";
    EXPECT_LT(coin.b, 0.45f) << "the HUD's coin is drawn";
}

}  // namespace
}  // namespace vorla::render
