#pragma once
// A small known world for looking at the renderer and measuring it: a walled floor with
// crates, a seeker with its cone (clipped by the walls as the game clips it), hiders in and
// out of the cone, a coin, a teleport pad and the effects, seen from the follow camera's
// height. Shared by the GL tests, the benchmark and the render demo.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/camera.h"
#include "core/mesh.h"
#include "core/mesh_renderer.h"
#include "core/particles.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/render/graphics_service.h"
#include "host/render/primitives.h"
#include "host/replay/jsonl_trace.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla::showcase {

class StillClock final : public Clock {
public:
    Date LocalDate() const override { return {2026, 1, 1}; }
    double NowSeconds() const override { return 0; }
};

struct Options {
    bool hunt = true;   // seek mode's view; false shows the whole map (hide mode)
    bool busy = false;  // many characters and pickups, for the benchmark
    int columns = 10;   // map size in cells of 2 units
    int rows = 10;
};

// The map: a border, two inner wall runs and a few crates. 'S' is where the seeker stands.
inline std::vector<std::string> SmallMap() {
    return {
        "##########",  //
        "#........#",  //
        "#..o.....#",  //
        "#....##..#",  //
        "#........#",  //
        "#.###..o.#",  //
        "#........#",  //
        "#..o...o.#",  //
        "#........#",  //
        "##########",  //
    };
}

inline std::vector<std::string> BusyMap() {
    return {
        "##############################",  //
        "#............o...............#",  //
        "#..####......o.....####......#",  //
        "#..#..............#..........#",  //
        "#..#.....oo.......#....oo....#",  //
        "#........oo..................#",  //
        "#.............####...........#",  //
        "#....o...........#......o....#",  //
        "#....o...........#...........#",  //
        "#######......................#",  //
        "#...........o.........########",  //
        "#...........o................#",  //
        "#....####..........o.........#",  //
        "#.......#..........o.........#",  //
        "#.......#.....####...........#",  //
        "#..oo.........#..............#",  //
        "#..oo.........#.......o......#",  //
        "#.....................o......#",  //
        "#..........######............#",  //
        "##############################",  //
    };
}

inline render::MapGrid GridFrom(const std::vector<std::string>& rows) {
    render::MapGrid g;
    g.rows = static_cast<int>(rows.size());
    g.columns = static_cast<int>(rows.front().size());
    g.cell = 2;
    g.wallHeight = 1.6f;
    g.crateHeight = 1.1f;
    for (const auto& r : rows) {
        for (char c : r) {
            g.cells.push_back(c == '#'   ? render::Cell::Wall
                              : c == 'o' ? render::Cell::Crate
                              : c == ' ' ? render::Cell::Outside
                                         : render::Cell::Floor);
        }
    }
    return g;
}

// A stand-in hider: a round body with a leaf on top and big eyes, in one body colour.
inline models::MeshData HiderMesh(Color body) {
    using namespace render;
    models::MeshData m = CapsuleMesh(0.42f, 0.18f, body, 14);
    const Color white{1, 1, 1, 1};
    const Color ink{0.12f, 0.10f, 0.18f, 1};
    for (float side : {-1.0f, 1.0f}) {
        Append(m, SphereMesh(0.13f, white, 6, 10), {side * 0.17f, 0.32f, 0.33f});
        Append(m, SphereMesh(0.07f, ink, 4, 8), {side * 0.17f, 0.33f, 0.44f});
        Append(m, SphereMesh(0.14f, body, 6, 8), {side * 0.36f, -0.05f, 0.1f});  // hands
    }
    Append(m, SphereMesh(0.16f, {0.45f, 0.85f, 0.35f, 1}, 6, 10), {0.05f, 0.78f, 0},
           Quat::Euler(0, 0, 30));
    Append(m, CylinderMesh(0.035f, 0.2f, {0.35f, 0.6f, 0.25f, 1}, 6), {0, 0.55f, 0});
    return m;
}

// A stand-in seeker: taller and darker, with horns and glowing eyes.
inline models::MeshData SeekerMesh() {
    using namespace render;
    const Color body{0.42f, 0.20f, 0.55f, 1};
    models::MeshData m = CapsuleMesh(0.5f, 0.35f, body, 20);
    for (float side : {-1.0f, 1.0f}) {
        Append(m, SphereMesh(0.15f, {1.0f, 0.92f, 0.35f, 1}, 8, 12), {side * 0.2f, 0.42f, 0.40f});
        Append(m, SphereMesh(0.07f, {0.15f, 0.05f, 0.1f, 1}, 6, 8), {side * 0.2f, 0.42f, 0.53f});
        Append(m, CapsuleMesh(0.08f, 0.12f, {0.95f, 0.85f, 0.75f, 1}, 8), {side * 0.32f, 0.95f, 0},
               Quat::Euler(0, 0, side * -25));
        Append(m, SphereMesh(0.17f, body, 8, 10), {side * 0.45f, 0.0f, 0.15f});
    }
    return m;
}

inline models::MeshData CoinMesh() {
    using namespace render;
    models::MeshData m = CylinderMesh(0.32f, 0.09f, {1.0f, 0.80f, 0.20f, 1}, 16);
    Append(m, CylinderMesh(0.22f, 0.11f, {1.0f, 0.90f, 0.45f, 1}, 12), {0, -0.01f, 0});
    // Stood on edge so the spin shows its face.
    models::MeshData up;
    Append(up, m, {0, 0.5f, 0}, Quat::Euler(90, 0, 0));
    return up;
}

inline models::MeshData PadMesh() {
    using namespace render;
    models::MeshData m = CylinderMesh(0.7f, 0.06f, {0.25f, 0.80f, 0.95f, 1}, 28);
    Append(m, TorusMesh(0.72f, 0.08f, {0.65f, 0.95f, 1.0f, 1}), {0, 0.08f, 0});
    return m;
}

// The cone's fan as the game's vision cone lays it out, pulled in where a wall cuts a line.
inline void BuildCone(Mesh& mesh, const render::MapGrid& g, Vec3 apex, Quat rotation) {
    const float sx = 2.5f;
    const float sy = 4.5f;
    std::vector<Vec3> v{{0, 0, 0}};
    std::vector<Vec2> uv{{0.5f, 0}};
    for (int k = 0; k < 9; ++k) {
        const Vec3 far{-sx + sx * 0.25f * static_cast<float>(k), 0, sy};
        float t = 1;
        for (float s = 0.02f; s <= 1; s += 0.01f) {
            const Vec3 w = apex + rotation * (far * s);
            const int c = static_cast<int>(std::floor((w.x + g.HalfWidth()) / g.cell));
            const int r = static_cast<int>(std::floor((g.HalfDepth() - w.z) / g.cell));
            if (g.At(c, r) == render::Cell::Wall || g.At(c, r) == render::Cell::Crate) {
                t = s;
                break;
            }
        }
        const Vec3 p = far * t;
        v.push_back(p);
        uv.emplace_back(p.x / sx * 0.5f + 0.5f, p.z / sy);
    }
    std::vector<int> tris;
    for (int k = 1; k <= 8; ++k)
        tris.insert(tris.end(), {0, k, k + 1});
    mesh.SetVertices(v);
    mesh.SetUVs(uv);
    mesh.SetTriangles(tris);
}

struct World {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    JsonlTrace trace;
    StillClock clock;
    InputState input;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<render::GraphicsService> graphics;

    SceneObject* camera = nullptr;
    SceneObject* seeker = nullptr;
    SceneObject* cone = nullptr;
    std::shared_ptr<Mesh> coneMesh;
    SceneObject* hiderInside = nullptr;
    SceneObject* hiderOutside = nullptr;
    std::vector<SceneObject*> hiders;
    std::vector<ParticleEffect*> bursts;
    ParticleEffect* trail = nullptr;
    MaterialHandle character, ghost;

    void Start(std::unique_ptr<render::RenderBackend> backend) {
        content = std::make_unique<ContentLibrary>(registry);
        content->MutableSettings().layers = {"Default"};
        content->MutableSettings().tags = {"Untagged"};
        (void)content->AddScene("Showcase", "Showcase.json", R"({"objects": []})");
        content->MutableSettings().startScene = "Showcase";
        rt = std::make_unique<Runtime>(*content, trace, clock, input, RuntimeOptions{});
        trace.Bind(rt.get());
        graphics = render::InstallGraphics(*rt, std::move(backend));
        rt->Start();
        rt->RunFrame();
    }

    SceneObject* Place(const std::string& name, MeshHandle mesh, MaterialHandle mat, Vec3 at,
                       float yaw, float blob) {
        SceneObject* o = rt->CreateObject(name);
        o->SetPositionAndRotation(at, Quat::Euler(0, yaw, 0));
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->material = mat;
        r->blobShadow = blob;
        return o;
    }

    void Build(const Options& opt, const std::string& effectsFile) {
        auto& assets = graphics->Assets();
        std::vector<render::EffectRecipe> recipes;
        (void)render::LoadEffectRecipes(effectsFile, recipes);
        graphics->Particles().SetRecipes(std::move(recipes));
        const render::MapGrid grid = GridFrom(opt.busy ? BusyMap() : SmallMap());
        graphics->SetMapGrid(grid);
        graphics->SetHuntView(opt.hunt);

        MaterialDesc toon;
        toon.vertexColors = true;
        toon.rim = 0.55f;
        toon.rimColor = {1.0f, 0.95f, 0.85f, 1};
        toon.outline = 1;
        character = graphics->DefineMaterial("Character", toon);
        ghost = graphics->DefineMaterial("Ghost", MaterialDesc::Ghost({0.8f, 0.9f, 1.0f, 1}));
        MaterialDesc coneLight;
        coneLight.shading = Shading::Unlit;
        coneLight.blend = Blend::Alpha;
        coneLight.coneLight = true;
        coneLight.baseColor = {1.0f, 0.97f, 0.74f, 0.62f};
        const MaterialHandle coneMat = graphics->DefineMaterial("Cone", coneLight);
        coneLight.baseColor = {1.0f, 0.50f, 0.38f, 0.55f};
        const MaterialHandle botConeMat = graphics->DefineMaterial("BotCone", coneLight);
        MaterialDesc shiny = toon;
        shiny.outline = 0.6f;
        shiny.glow = 0.18f;
        shiny.rim = 0.8f;
        const MaterialHandle coinMat = graphics->DefineMaterial("Coin", shiny);
        MaterialDesc pad = toon;
        pad.glow = 0.25f;
        const MaterialHandle padMat = graphics->DefineMaterial("Pad", pad);

        const MeshHandle seekerMesh = assets.AddMesh("Seeker", SeekerMesh());
        const Color bodies[] = {{0.40f, 0.85f, 0.45f, 1},
                                {1.0f, 0.62f, 0.78f, 1},
                                {1.0f, 0.84f, 0.30f, 1},
                                {0.45f, 0.80f, 1.0f, 1},
                                {1.0f, 0.55f, 0.30f, 1}};
        std::vector<MeshHandle> hiderMeshes;
        for (int i = 0; i < 5; ++i)
            hiderMeshes.push_back(
                assets.AddMesh("Hider" + std::to_string(i), HiderMesh(bodies[i])));
        const MeshHandle coin = assets.AddMesh("Coin", CoinMesh());
        const MeshHandle padMesh = assets.AddMesh("Pad", PadMesh());

        // The seeker near the bottom of the map, looking up it.
        const Vec3 seekerAt = opt.busy ? Vec3(-4, 0, -12) : Vec3(-1, 0, -6.2f);
        const Quat seekerTurn = Quat::Euler(0, 12, 0);
        seeker = Place("Seeker", seekerMesh, character, seekerAt + Vec3(0, 0.85f, 0), 12, 0.7f);
        cone = rt->CreateObject("Cone");
        cone->SetPositionAndRotation(seekerAt + Vec3(0, 0.02f, 0), seekerTurn);
        coneMesh = std::make_shared<Mesh>();
        BuildCone(*coneMesh, grid, cone->Position(), seekerTurn);
        cone->AddComponent<MeshFilter>()->SetMesh(coneMesh);
        auto* coneRenderer = cone->AddComponent<MeshRenderer>();
        coneRenderer->material = coneMat;
        coneRenderer->cone = ConeRole::PlayerCone;

        auto hider = [&](int kind, Vec3 at, float yaw) {
            SceneObject* h = Place("Hider", hiderMeshes[static_cast<size_t>(kind % 5)], character,
                                   at + Vec3(0, 0.6f, 0), yaw, 0.55f);
            h->GetComponent<MeshRenderer>()->hunt = HuntVisibility::InsideCone;
            hiders.push_back(h);
            return h;
        };
        hiderInside = hider(0, seekerAt + seekerTurn * Vec3(0.2f, 0, 2.6f), 200);
        hiderOutside = hider(1, opt.busy ? Vec3(10, 0, 6) : Vec3(4, 0, 4), 160);
        hider(2, opt.busy ? Vec3(-10, 0, 10) : Vec3(5, 0, -2.8f), 220);
        hider(3, opt.busy ? Vec3(14, 0, -8) : Vec3(-5, 0, 5), 140);

        auto pickup = [&](Vec3 at) {
            auto* r = Place("Coin", coin, coinMat, at, 0, 0.3f)->GetComponent<MeshRenderer>();
            r->motion = IdleMotion::BobSpin;
        };
        pickup(opt.busy ? Vec3(-2, 0, -7) : Vec3(-1.6f, 0, -1.2f));
        pickup(opt.busy ? Vec3(6, 0, 0) : Vec3(2, 0, -2));
        auto* padRenderer =
            Place("Pad", padMesh, padMat, opt.busy ? Vec3(-12, 0, -14) : Vec3(3, 0, 1), 0, 0)
                ->GetComponent<MeshRenderer>();
        padRenderer->motion = IdleMotion::Pulse;

        if (opt.busy) {
            // Several seeker bots' worth of characters and a spread of pickups.
            for (int i = 0; i < 16; ++i) {
                const float a = static_cast<float>(i) * 2.4f;
                hider(i,
                      Vec3(std::cos(a) * (6 + static_cast<float>(i % 5) * 2), 0,
                           std::sin(a) * (5 + static_cast<float>(i % 4) * 1.5f)),
                      static_cast<float>(i) * 40);
            }
            for (int i = 0; i < 30; ++i) {
                pickup(Vec3(-24 + static_cast<float>(i % 10) * 5.0f, 0,
                            -14 + static_cast<float>(i / 10) * 12.0f + 1));
            }
            for (int i = 0; i < 3; ++i) {
                SceneObject* bot = rt->CreateObject("BotCone");
                const Quat turn = Quat::Euler(0, static_cast<float>(i) * 120, 0);
                const Vec3 at(static_cast<float>(i) * 8 - 8, 0.02f, 4);
                bot->SetPositionAndRotation(at, turn);
                auto mesh = std::make_shared<Mesh>();
                BuildCone(*mesh, grid, at, turn);
                bot->AddComponent<MeshFilter>()->SetMesh(mesh);
                auto* r = bot->AddComponent<MeshRenderer>();
                r->material = botConeMat;
                r->cone = ConeRole::BotCone;
                Place("Bot", seekerMesh, character, at + Vec3(0, 0.85f, 0),
                      static_cast<float>(i) * 120, 0.7f);
            }
        }

        for (const char* name : {"CoinCollect", "BloodExplosion"}) {
            SceneObject* fx = rt->CreateObject(name);
            auto* e = fx->AddComponent<ParticleEffect>();
            e->effect = name;
            e->playOnActivate = false;
            bursts.push_back(e);
        }
        bursts[0]->Object().SetPosition(opt.busy ? Vec3(-2, 0, -7) : Vec3(-1.6f, 0, -1.2f));
        bursts[1]->Object().SetPosition(hiderInside->Position() + Vec3(0.9f, -0.6f, 0.8f));
        SceneObject* fog = rt->CreateObject("Fog");
        fog->SetPosition(opt.busy ? Vec3(10, 0, 6) : Vec3(4, 0, 4));
        trail = fog->AddComponent<ParticleEffect>();
        trail->effect = "FogTrail";
        trail->playOnActivate = false;
        trail->emitting = true;

        // The follow camera: high behind the seeker, looking down at about 55 degrees.
        camera = rt->CreateObject("Camera");
        const Vec3 focus = seekerAt + Vec3(0, 0, opt.busy ? 9.0f : 4.5f);
        const Vec3 eye = focus + Vec3(0, opt.busy ? 26.0f : 19.0f, opt.busy ? -18.0f : -13.5f);
        camera->SetPositionAndRotation(eye, Quat::LookRotation(focus - eye));
        camera->AddComponent<Camera>()->fieldOfView = opt.busy ? 55 : 50;
    }

    // A level map's text rows as a match in hide mode shows it: its walls and crates, a
    // character on every spawn cell (the seeker bots with their cones), a pickup on every
    // pickup cell, the teleport pads, the bursts and a fog trail on the player's hider, and
    // a camera that sees the whole map.
    void BuildFromMap(const std::vector<std::string>& rows, const std::string& effectsFile) {
        Build({.hunt = false}, effectsFile);
        auto& assets = graphics->Assets();
        const render::MapGrid grid = GridFrom(rows);
        graphics->SetMapGrid(grid);
        // Build's own characters stand where the small map had them: clear them away.
        for (const auto& o : rt->Objects()) {
            if (o->GetComponent<Camera>() == nullptr &&
                o->GetComponent<ParticleEffect>() == nullptr)
                rt->Destroy(o.get());
        }
        hiders.clear();
        const MaterialHandle coneMat = graphics->FindMaterial("BotCone");
        int n = 0;
        for (int r = 0; r < grid.rows; ++r) {
            for (int c = 0; c < grid.columns; ++c) {
                const char k = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                const Vec3 at = grid.CellCentre(c, r);
                const float yaw = static_cast<float>((c * 7 + r * 13) % 8) * 45;
                ++n;
                if (k == 'H' || k == 'P') {
                    SceneObject* h =
                        Place("Hider", assets.FindMesh("Hider" + std::to_string(n % 5)), character,
                              at + Vec3(0, 0.6f, 0), yaw, 0.55f);
                    hiders.push_back(h);
                    if (k == 'P') {
                        trail->Object().SetPosition(at);
                        bursts[1]->Object().SetPosition(at + Vec3(1, 0, 1));
                    }
                } else if (k == 'B' || k == 'S') {
                    Place("Seeker", assets.FindMesh("Seeker"), character, at + Vec3(0, 0.85f, 0),
                          yaw, 0.7f);
                    SceneObject* bot = rt->CreateObject("BotCone");
                    const Quat turn = Quat::Euler(0, yaw, 0);
                    bot->SetPositionAndRotation(at + Vec3(0, 0.02f, 0), turn);
                    auto mesh = std::make_shared<Mesh>();
                    BuildCone(*mesh, grid, at, turn);
                    bot->AddComponent<MeshFilter>()->SetMesh(mesh);
                    auto* botCone = bot->AddComponent<MeshRenderer>();
                    botCone->material = coneMat;
                    botCone->cone = ConeRole::BotCone;
                } else if (std::string_view("ckvwgb").find(k) != std::string_view::npos) {
                    auto* p = Place("Pickup", assets.FindMesh("Coin"),
                                    graphics->FindMaterial("Coin"), at, 0, 0.3f)
                                  ->GetComponent<MeshRenderer>();
                    p->motion = IdleMotion::BobSpin;
                    bursts[0]->Object().SetPosition(at);
                } else if (k >= '1' && k <= '9') {
                    Place("Pad", assets.FindMesh("Pad"), graphics->FindMaterial("Pad"), at, 0, 0)
                        ->GetComponent<MeshRenderer>()
                        ->motion = IdleMotion::Pulse;
                }
            }
        }
        const Vec3 focus(0, 0, -grid.HalfDepth() * 0.12f);
        const Vec3 eye = focus + Vec3(0, grid.HalfDepth() * 1.55f, -grid.HalfDepth() * 1.1f);
        camera->SetPositionAndRotation(eye, Quat::LookRotation(focus - eye));
        camera->GetComponent<Camera>()->fieldOfView = 55;
        rt->RunFrame();
    }

    // Plays the bursts and lets them spread for a few frames, as a still would catch them.
    void PlayEffects(int frames = 9) {
        for (auto* e : bursts)
            e->Play();
        for (int i = 0; i < frames; ++i)
            rt->RunFrame();
    }
};

}  // namespace vorla::showcase
