#pragma once
// Everything a run needs to show the game: the renderer with its back end, the catalogue's
// models as meshes, the standard materials, the effects, and each level map's walls, crates
// and floor handed to the renderer just before the map's scene is built.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/models/catalogue.h"
#include "host/models/model_cache.h"
#include "host/render/character_pose.h"
#include "host/render/graphics_service.h"
#include "host/render/skin_pictures.h"

namespace vorla {
class MapLibrary;
class Runtime;
}  // namespace vorla

namespace vorla::render {

struct GameLooks {
    models::ModelCache cache;
    models::Catalogue catalogue;
    CharacterPoser poser;
    std::unique_ptr<GraphicsService> graphics;
    // The skins' pictures and the shop's turning model; only where there is GL.
    std::unique_ptr<SkinPictures> pictures;
};

// Draws the skins' portraits once and, every frame, the views of cameras that draw into a
// sprite; `onPicture` hears of each texture made (the widget layer shows it by that name).
// Needs the window's GL context current. An error line when the shaders do not build.
std::optional<std::string> InstallSkinPictures(
    Runtime& runtime, GameLooks& looks,
    std::function<void(const std::string& sprite, uint32_t texture)> onPicture);

// Reads assets/models and assets/effects.json; on a bad file returns its one-line error and
// installs nothing.
std::optional<std::string> InstallGameLooks(Runtime& runtime, const std::filesystem::path& assets,
                                            MapLibrary& maps,
                                            std::unique_ptr<RenderBackend> backend, GameLooks& out);

}  // namespace vorla::render
