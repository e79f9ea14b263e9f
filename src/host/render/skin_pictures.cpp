/*
 * Renders skins and shop models into small textures through a GL back end of its own. Both drawing
 * calls fill a render list, get a framebuffer from Target, which makes one for each new pair of
 * sprite and size, and hand the list to the back end. Portraits are framed from the bounds of
 * their meshes and counted across calls, so the work can be spread over frames; views take their
 * camera and posed objects from the running scene and are drawn again on each call. KeepTarget
 * restores the caller's framebuffer and viewport afterwards.
 */
#include "host/render/skin_pictures.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "core/camera.h"
#include "core/mesh_renderer.h"
#include "core/scene_object.h"
#include "host/render/gl_backend.h"
#include "host/scene/runtime.h"

namespace vorla::render {

namespace {

// The three-quarter view every portrait takes: the model turned a little toward its right,
// seen from a little above.
constexpr float kTurn = 28;
constexpr float kPitch = 12;
constexpr float kFov = 30;

struct Part {
    MeshHandle mesh;
    Mat4 world;
};

// Transforms a point by a matrix stored column by column, with the translation in elements 12 to
// 14; the bottom row is not needed.
Vec3 Apply(const Mat4& w, Vec3 v) {
    return {w.m[0] * v.x + w.m[4] * v.y + w.m[8] * v.z + w.m[12],
            w.m[1] * v.x + w.m[5] * v.y + w.m[9] * v.z + w.m[13],
            w.m[2] * v.x + w.m[6] * v.y + w.m[10] * v.z + w.m[14]};
}

// The smallest sphere around the parts' vertices, roughly: the centre of their box.
void Bounds(const RenderAssets& assets, const std::vector<Part>& parts, Vec3& centre,
            float& radius) {
    // The box starts inside out so that the first vertex sets both corners. With no vertices the
    // corners cancel, giving a centre at the origin and the 0.01 radius below.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    auto each = [&](auto f) {
        for (const Part& p : parts) {
            const models::MeshData* m = assets.Mesh(p.mesh);
            if (m == nullptr) continue;
            for (const models::Vertex& v : m->vertices)
                f(Apply(p.world, v.position));
        }
    };
    each([&](Vec3 w) {
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    });
    centre = (lo + hi) * 0.5f;
    radius = 0.01f;
    // This needs a second pass, because the distances are measured from a centre known only after
    // the first.
    each([&](Vec3 w) { radius = std::max(radius, Vec3::Distance(w, centre)); });
}

}  // namespace

std::unique_ptr<SkinPictures> SkinPictures::Create(std::string* error) {
    auto gl = GlBackend::Create(error);
    if (!gl) return nullptr;
    gl->SetClearColor({0, 0, 0, 0});
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SkinPictures> p(new SkinPictures());
    p->gl_ = std::move(gl);
    return p;
}

SkinPictures::~SkinPictures() {
    // A Picture is only a set of GL names and frees nothing itself, so copying one into the vector
    // is harmless and the names are deleted here.
    for (Picture& p : pictures_) {
        glDeleteFramebuffers(1, &p.fbo);
        glDeleteTextures(1, &p.texture);
        glDeleteRenderbuffers(1, &p.depth);
    }
}

SkinPictures::Picture& SkinPictures::Target(const std::string& sprite, int side) {
    // Size is part of the key: asking for the same sprite with another side makes a second
    // picture. The returned reference lasts only until the next new picture, since the vector may
    // move.
    for (Picture& p : pictures_) {
        if (p.sprite == sprite && p.side == side) return p;
    }
    Picture p;
    p.sprite = sprite;
    p.side = side;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has no mipmaps, and GL's default minifying filter would need them before it
    // could be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &p.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, side, side);
    glGenFramebuffers(1, &p.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              p.depth);
    // See-through until its first drawing.
    glViewport(0, 0, side, side);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pictures_.push_back(p);
    // This fires only when a picture is made, so a callback set later does not hear of the earlier
    // ones.
    if (onPicture) onPicture(sprite, p.texture);
    return pictures_.back();
}

namespace {

// Puts back the framebuffer and viewport that were bound when the pictures began: the screens
// draw after them into whatever is bound, which must be the frame's own (an offscreen shot's
// framebuffer, not the window's).
class KeepTarget {
public:
    KeepTarget() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }
    ~KeepTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    KeepTarget(const KeepTarget&) = delete;
    KeepTarget& operator=(const KeepTarget&) = delete;

private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 1, 1};
};

}  // namespace

bool SkinPictures::DrawPortraits(const models::Catalogue& catalogue, const RenderAssets& assets,
                                 int side, int most) {
    const KeepTarget keep;
    const MaterialHandle material = assets.FindMaterial("Character");
    // The portrait camera has no yaw, so the model gets a half turn to face it plus kTurn, 208
    // degrees in all.
    const Quat turn = Quat::Euler(0, 180 + kTurn, 0);
    const Mat4 rest = Mat4::TRS(Vec3::Zero(), turn, Vec3(1, 1, 1));
    RenderList list;
    size_t index = 0;
    int drawn = 0;
    auto draw = [&](const std::string& sprite, const std::vector<Part>& parts) {
        // The index advances even for skipped portraits, so it ends as the full count. With 10
        // portraits and `most` at 4, three calls draw 4, 4 and 2, and only the third returns true.
        // This relies on the catalogue keeping its order between calls.
        if (index++ < portraitsDrawn_ || drawn >= most) return;
        ++drawn;
        ++portraitsDrawn_;
        Vec3 centre;
        float radius = 0;
        Bounds(assets, parts, centre, radius);
        list.Clear();
        for (const Part& p : parts) {
            DrawItem d;
            d.mesh = p.mesh;
            d.material = material;
            d.world = p.world;
            list.draws.push_back(d);
        }
        // Far enough back that the bounding sphere fills the square with a little room.
        const Quat look = Quat::Euler(kPitch, 0, 0);
        // The sine, not the tangent, makes the view's edges touch the sphere. A radius of 1 and a
        // half angle of 15 degrees give 1.04 / 0.259, about 4.02, with clip planes near 2.02 and
        // 6.02.
        const float distance = radius * 1.04f / std::sin(kFov * 0.5f * 3.14159265f / 180);
        list.view = {true, centre - look * Vec3::Forward() * distance, look,
                     kFov, std::max(0.01f, distance - radius * 2),     distance + radius * 2};
        Picture& target = Target(sprite, side);
        gl_->SetTarget(target.fbo, side, side);
        gl_->Draw({list, assets, noGrid_, 0, noParticles_});
    };
    auto mesh = [&](const std::string& name) { return assets.FindMesh(name); };
    for (size_t i = 0; i < catalogue.seekers.size(); ++i) {
        draw("skin_seeker_" + std::to_string(i + 1),
             {{mesh("Seeker:" + catalogue.seekers[i]->name), rest}});
    }
    // Body and head share one transform, so their meshes must already be modelled in place
    // relative to each other. Bounds passes over a name that has no mesh.
    for (size_t i = 0; i < catalogue.bodies.size(); ++i) {
        const std::string& n = catalogue.bodies[i]->name;
        draw("skin_body_" + std::to_string(i + 1),
             {{mesh("Body:" + n), rest}, {mesh("Head:" + n), rest}});
    }
    // A hat alone reads better at a card's size than one on a head.
    for (size_t i = 0; i < catalogue.hats.size(); ++i) {
        draw("skin_hat_" + std::to_string(i + 1), {{mesh("Hat:" + catalogue.hats[i]->name), rest}});
    }
    return portraitsDrawn_ >= index;
}

void SkinPictures::DrawViews(const Runtime& runtime, const RenderAssets& assets,
                             CharacterPoser& poser, int side) {
    const KeepTarget keep;
    // Kept from frame to frame, so an open shop draws its model without allocating.
    RenderList& list = viewList_;
    std::vector<SceneObject*>& stack = stack_;
    for (const auto& owned : runtime.Objects()) {
        const SceneObject& o = *owned;
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        const auto* cam = o.GetComponent<Camera>();
        // The camera's siblings are its subject, so one without a parent has nothing to show.
        if (cam == nullptr || cam->targetSprite.empty() || o.Parent() == nullptr) continue;
        list.Clear();
        list.time = runtime.Time();
        list.view = {true,          o.Position(), o.Rotation(), cam->fieldOfView,
                     cam->nearClip, cam->farClip};
        stack.clear();
        for (SceneObject* c : o.Parent()->Children()) {
            if (c == &o || !c->ActiveInHierarchy()) continue;
            // Posing comes before the walk below, which reads the transforms that the pose has
            // set.
            poser.PoseChildren(*c, models::Clip::Idle, static_cast<float>(runtime.Time()));
            stack.push_back(c);
        }
        while (!stack.empty()) {
            SceneObject* s = stack.back();
            stack.pop_back();
            // An inactive child is not pushed, so its whole branch is left out. The stack avoids
            // recursion and keeps its storage for the next camera.
            for (SceneObject* c : s->Children()) {
                if (c->ActiveInHierarchy()) stack.push_back(c);
            }
            const auto* r = s->GetComponent<MeshRenderer>();
            if (r == nullptr || !r->enabled || !r->mesh) continue;
            DrawItem d;
            d.object = s;
            d.mesh = r->mesh;
            d.material = r->material;
            d.world = Mat4::TRS(s->Position(), s->Rotation(), s->LossyScale());
            d.tint = r->tint;
            list.draws.push_back(d);
        }
        Picture& target = Target(cam->targetSprite, side);
        gl_->SetTarget(target.fbo, side, side);
        // The empty grid and particle list stand in for the world's own, and the grid revision can
        // stay 0 because that grid does not change.
        gl_->Draw({list, assets, noGrid_, 0, noParticles_});
    }
}

}  // namespace vorla::render
