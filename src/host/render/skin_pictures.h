#pragma once
// Pictures of the skins, made from their real models: every seeker look, body and hat drawn
// once into a small texture at start-up (a three-quarter view on a see-through ground), and
// the views of cameras that draw into a sprite (the shop's turning model) drawn every frame
// in which their camera is active. The widget layer shows each texture under its sprite name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/models/catalogue.h"
#include "host/render/character_pose.h"
#include "host/render/map_grid.h"
#include "host/render/particles.h"
#include "host/render/render_assets.h"
#include "host/render/render_list.h"

namespace vorla {
class Runtime;
class SceneObject;
}  // namespace vorla

namespace vorla::render {

class GlBackend;

class SkinPictures {
public:
    // Needs the GL context current now and for the object's whole life. Null, with the
    // reason, when the renderer's shaders do not build on it.
    static std::unique_ptr<SkinPictures> Create(std::string* error = nullptr);
    ~SkinPictures();
    SkinPictures(const SkinPictures&) = delete;
    SkinPictures& operator=(const SkinPictures&) = delete;

    // Told of every picture as it is made: its sprite name and GL texture. Textures come
    // from the target's bottom row up, so show them with v running from 1 to 0.
    std::function<void(const std::string& sprite, uint32_t texture)> onPicture;

    // "skin_seeker_N", "skin_body_N" and "skin_hat_N", N from 1 in catalogue order, each
    // `side` pixels square. At most `most` of those not drawn yet, so a run can spread them
    // over its first frames; true once every one is drawn.
    bool DrawPortraits(const models::Catalogue& catalogue, const RenderAssets& assets, int side,
                       int most = 1 << 30);
    // Each active camera with a target sprite draws the objects beside it (its parent's
    // other children and theirs), posed idle at the runtime's time, into a `side`-pixel
    // picture of that name.
    void DrawViews(const Runtime& runtime, const RenderAssets& assets, CharacterPoser& poser,
                   int side);

    size_t PictureCount() const { return pictures_.size(); }

private:
    SkinPictures() = default;
    struct Picture {
        std::string sprite;
        int side = 0;
        uint32_t fbo = 0, texture = 0, depth = 0;
    };
    Picture& Target(const std::string& sprite, int side);
    std::unique_ptr<GlBackend> gl_;
    std::vector<Picture> pictures_;
    size_t portraitsDrawn_ = 0;
    RenderList viewList_;
    std::vector<SceneObject*> stack_;
    MapGrid noGrid_;
    std::vector<ParticleInstance> noParticles_;
};

}  // namespace vorla::render
