#include "host/render/game_looks.h"

#include "host/maps/map_loader.h"
#include "host/render/map_grid_from_text.h"
#include "host/render/model_meshes.h"
#include "host/render/particles.h"
#include "host/scene/runtime.h"

namespace vorla::render {

std::optional<std::string> InstallGameLooks(Runtime& runtime, const std::filesystem::path& assets,
                                            MapLibrary& maps,
                                            std::unique_ptr<RenderBackend> backend,
                                            GameLooks& out) {
    if (auto error = models::LoadCatalogue(assets / "models", out.cache, out.catalogue))
        return error->Line();
    std::vector<EffectRecipe> recipes;
    if (auto error = LoadEffectRecipes(assets / "effects.json", recipes)) return *error;
    // Before the renderer's own step, so each frame draws the pose of that frame.
    runtime.hooks.Add(FramePhase::Render, [&runtime, &out] {
        if (out.graphics) out.poser.Step(runtime);
    });
    out.graphics = InstallGraphics(runtime, std::move(backend));
    GraphicsService& g = *out.graphics;
    g.Particles().SetRecipes(std::move(recipes));
    AddCatalogueMeshes(out.catalogue, g.Assets(), &out.poser);
    DefineStandardMaterials(g);
    runtime.beforeSceneBuild.push_back([&g, &maps](const std::string& scene) {
        if (const MapLevel* level = maps.Find(scene)) g.SetMapGrid(GridFromMap(level->text));
    });
    return std::nullopt;
}

std::optional<std::string> InstallSkinPictures(
    Runtime& runtime, GameLooks& looks,
    std::function<void(const std::string& sprite, uint32_t texture)> onPicture) {
    std::string error;
    looks.pictures = SkinPictures::Create(&error);
    if (!looks.pictures) return error;
    looks.pictures->onPicture = std::move(onPicture);
    // 256 pixels: a card's picture stays sharp on a screen of two pixels a unit. A few a
    // frame, behind the loading screen, so the first frame comes no later for them.
    runtime.hooks.Add(FramePhase::Render, [&runtime, &looks, done = false]() mutable {
        if (!looks.pictures || !looks.graphics) return;
        if (!done)
            done = looks.pictures->DrawPortraits(looks.catalogue, looks.graphics->Assets(), 256, 3);
        looks.pictures->DrawViews(runtime, looks.graphics->Assets(), looks.poser, 384);
    });
    return std::nullopt;
}

}  // namespace vorla::render
