#pragma once
// Everything a run needs to show the game: the renderer with its back end, the catalogue's
// models as meshes, the standard materials, the effects, and each level map's walls, crates
// and floor handed to the renderer just before the map's scene is built.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/models/catalogue.h"
#include "host/models/model_cache.h"
#include "host/render/character_pose.h"
#include "host/render/graphics_service.h"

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
};

// Reads assets/models and assets/effects.json; on a bad file returns its one-line error and
// installs nothing.
std::optional<std::string> InstallGameLooks(Runtime& runtime, const std::filesystem::path& assets,
                                            MapLibrary& maps,
                                            std::unique_ptr<RenderBackend> backend, GameLooks& out);

}  // namespace vorla::render
