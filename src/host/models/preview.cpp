/*
 * A small software renderer that draws posed models into an image with a depth buffer. DrawPosed
 * poses the bones and passes them to DrawModel, which projects each part without perspective and
 * has Triangle fill pixels that are nearer than what is there. The depth buffer is shared by
 * successive draws and doubles as the record of what is covered, which InkOutlines and
 * FrontSilhouette read. RenderModel and RenderLineup draw at twice the size, ink the outlines and
 * then downsample, in that order, so the lines are smoothed too.
 */
#include "host/models/preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace vorla::models {
namespace {

// Depth of a pixel no triangle has reached. Larger depth means nearer, so any finite depth beats
// it.
constexpr float kNothing = -std::numeric_limits<float>::infinity();

// The camera's axes in model space, each of unit length and at right angles to the others.
struct Frame {
    Vec3 right, up, toward;  // toward: from the model to the camera
};

// At yaw 0 and pitch 0 the camera faces the model's front: toward is +z and right is -x, as the
// model's own right appears on the viewer's left. Pitch must stay short of 90 degrees either way,
// where toward lines up with the up axis and the cross product has no length to normalise.
Frame FrameOf(const PreviewCamera& c) {
    const float yaw = c.yawDeg * kDeg2Rad, pitch = c.pitchDeg * kDeg2Rad;
    const Vec3 toward{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                      std::cos(yaw) * std::cos(pitch)};
    const Vec3 right = Vec3::Cross(toward, Vec3::Up()).Normalized();
    return {right, Vec3::Cross(right, toward), toward};
}

// A projected vertex: x and y in pixels with y growing downward, z in model units along the view
// axis, growing toward the camera.
struct ScreenVertex {
    float x, y, z;
    Vec3 normal;
    Color color;
};

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255));
}

// Toon light: a sun from above left in front, three bands, sky and ground fill, a rim.
Color Shade(Color base, Vec3 n, const Frame& f) {
    // Built from the camera's axes, so the light turns with the view and a model is lit alike from
    // different yaws.
    const Vec3 sun = (f.toward * 0.6f + f.up * 0.9f - f.right * 0.5f).Normalized();
    const float lambert = Vec3::Dot(n, sun);
    const float band = lambert > 0.45f ? 1.0f : lambert > 0.0f ? 0.84f : 0.7f;
    const float sky = 0.08f * (n.y * 0.5f + 0.5f);
    // The cube passes 0.45 once the normal's dot with the view direction drops below about 0.23,
    // so the rim lies on surfaces seen nearly edge-on.
    const float rim = std::pow(1 - std::max(0.0f, Vec3::Dot(n, f.toward)), 3) > 0.45f ? 0.1f : 0;
    // Can exceed 1: a white surface in full light with a rim may reach 1.18. Byte clamps it when
    // the pixel is stored.
    auto channel = [&](float c) { return c * (band + sky) + rim; };
    return {channel(base.r), channel(base.g), channel(base.b), 1};
}

void Triangle(Image& img, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
              const Frame& f) {
    // Twice the signed area. Rejecting zero below also keeps degenerate triangles out of the
    // divisions.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Screen x runs along the camera's right and y down its up, a half turn of the view
    // plane, so a face turned toward the camera keeps its counter-clockwise (positive) area.
    if (area <= 0) return;
    // The bounding box is clipped to the image, so triangles partly or wholly outside it write
    // nothing out of range.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Each weight is the share of the area opposite its vertex, measured at the pixel
            // centre. With a = (0, 0), b = (4, 0), c = (0, 4), the area is 16 and pixel (1, 1)
            // gets 0.25, 0.375 and 0.375.
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1 - w0 - w1;
            // Points exactly on an edge count as inside, so triangles sharing that edge leave no
            // gap between them.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Plain linear weights are exact here because the projection has no perspective.
            const float z = a.z * w0 + b.z * w1 + c.z * w2;
            const size_t i = static_cast<size_t>(y) * img.width + x;
            // On equal depth the pixel drawn first stays.
            if (z <= img.depth[i]) continue;
            img.depth[i] = z;
            const Vec3 n = (a.normal * w0 + b.normal * w1 + c.normal * w2).Normalized();
            const Color base{a.color.r * w0 + b.color.r * w1 + c.color.r * w2,
                             a.color.g * w0 + b.color.g * w1 + c.color.g * w2,
                             a.color.b * w0 + b.color.b * w1 + c.color.b * w2, 1};
            const Color lit = Shade(base, n, f);
            img.rgba[i * 4 + 0] = Byte(lit.r);
            img.rgba[i * 4 + 1] = Byte(lit.g);
            img.rgba[i * 4 + 2] = Byte(lit.b);
            img.rgba[i * 4 + 3] = 255;
        }
    }
}

// A soft shadow on the ground under a model, drawn before it.
void BlobShadow(Image& img, float cx, float cy, float rx, float ry) {
    for (int y = std::max(0, int(cy - ry)); y < std::min(img.height, int(cy + ry) + 1); ++y) {
        for (int x = std::max(0, int(cx - rx)); x < std::min(img.width, int(cx + rx) + 1); ++x) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1) continue;
            // Darkest at the centre, where colours fall to 78 percent, and fading to no change at
            // the rim. Depth is left alone, so a shadow does not count as covered, gets no outline
            // and is painted over by a model drawn later.
            const float k = 1 - 0.22f * (1 - d * d);
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(p[c] * k);
        }
    }
}

void DrawPosed(Image& img, const Model& model, const Model* hat, const PreviewCamera& cam,
               Clip clip, float seconds) {
    std::vector<BonePose> local(model.bones.size());
    std::vector<Affine> bones(model.bones.size());
    PoseBones(model, clip, seconds, 0, local);
    ComposeBones(model, local, bones);
    // Without a bone named "hat" the hat is not drawn, and the parts it would have hidden stay
    // visible.
    const int seat = model.BoneIndex("hat");
    DrawModel(img, model, bones, Affine{}, cam, hat && seat >= 0);
    if (hat && seat >= 0) {
        std::vector<BonePose> hatLocal(hat->bones.size());
        std::vector<Affine> hatBones(hat->bones.size());
        RestPose(*hat, hatLocal);
        ComposeBones(*hat, hatLocal, hatBones);
        // The hat keeps its own rest pose and is placed by the wearer's seat bone, so it follows
        // that bone's movement, turn and squash.
        DrawModel(img, *hat, hatBones, bones[seat], cam);
    }
}

}  // namespace

// depth takes its size from rgba, so rgba must be declared before it in the class: members are
// initialised in declaration order.
Image::Image(int w, int h, Color background)
    : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4), depth(rgba.size() / 4, kNothing) {
    for (size_t i = 0; i < depth.size(); ++i) {
        rgba[i * 4 + 0] = Byte(background.r);
        rgba[i * 4 + 1] = Byte(background.g);
        rgba[i * 4 + 2] = Byte(background.b);
        rgba[i * 4 + 3] = Byte(background.a);
    }
}

// Does not check its arguments; x and y must lie inside the image.
bool Image::Covered(int x, int y) const {
    return depth[static_cast<size_t>(y) * width + x] != kNothing;
}

// Adds to whatever the image already holds, so overlapping models sort out by depth in any drawing
// order. bones needs an entry for each bone index the parts use.
void DrawModel(Image& image, const Model& model, std::span<const Affine> bones, const Affine& place,
               const PreviewCamera& camera, bool wearsHat) {
    const Frame f = FrameOf(camera);
    std::vector<ScreenVertex> screen;
    for (const Part& part : model.parts) {
        if (wearsHat && part.hiddenByHat) continue;
        const Affine& bone = bones[part.bone];
        // Indices are local to a part's mesh, so the list restarts for each part while keeping its
        // storage.
        screen.clear();
        for (const Vertex& v : part.mesh.vertices) {
            const Vec3 p = place.Apply(bone.Apply(v.position));
            const Vec3 n = place.ApplyDirection(bone.ApplyDirection(v.normal)).Normalized();
            // The camera's centre is the pixel where the model-space origin lands. Up is
            // subtracted because image rows grow downward.
            screen.push_back({camera.centreX + Vec3::Dot(p, f.right) * camera.pixelsPerUnit,
                              camera.centreY - Vec3::Dot(p, f.up) * camera.pixelsPerUnit,
                              Vec3::Dot(p, f.toward), n, v.color});
        }
        const auto& ix = part.mesh.indices;
        for (size_t t = 0; t + 2 < ix.size(); t += 3) {
            Triangle(image, screen[ix[t]], screen[ix[t + 1]], screen[ix[t + 2]], f);
        }
    }
}

// Marks pixels from depth alone, then darkens the marked ones. Background pixels are skipped, so
// the outer line lies on the model itself.
void InkOutlines(Image& image, float depthJump) {
    std::vector<uint8_t> ink(image.depth.size(), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float d = image.depth[static_cast<size_t>(y) * image.width + x];
            if (d == kNothing) continue;
            for (int k = 0; k < 4 && !ink[static_cast<size_t>(y) * image.width + x]; ++k) {
                // k steps through the right, left, lower and upper neighbour. Neighbours beyond
                // the image edge are ignored, so a model cut off there gets no line along the
                // border.
                const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
                const float e = image.depth[static_cast<size_t>(ny) * image.width + nx];
                // The nearer side of a jump keeps its colour; the line falls on the farther.
                if (e == kNothing || e - d > depthJump) {
                    ink[static_cast<size_t>(y) * image.width + x] = 1;
                }
            }
        }
    }
    for (size_t i = 0; i < ink.size(); ++i) {
        if (!ink[i]) continue;
        for (int c = 0; c < 3; ++c)
            image.rgba[i * 4 + c] = image.rgba[i * 4 + c] * 3 / 10;
    }
}

// Averages each factor by factor block. When the size is not a multiple of factor, the leftover
// columns and rows are dropped.
Image Downsample(const Image& image, int factor) {
    Image out(image.width / factor, image.height / factor, Color::Clear());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            float depth = kNothing;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const size_t i =
                        static_cast<size_t>(y * factor + dy) * image.width + x * factor + dx;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += image.rgba[i * 4 + c];
                    // Keeps the nearest sample, so an output pixel counts as covered if any sample
                    // in its block was.
                    depth = std::max(depth, image.depth[i]);
                }
            }
            const size_t o = static_cast<size_t>(y) * out.width + x;
            for (int c = 0; c < 4; ++c)
                out.rgba[o * 4 + c] = sum[c] / (factor * factor);
            out.depth[o] = depth;
        }
    }
    return out;
}

// Writes four channels with rows packed tightly, and returns false when the writer reports
// failure. Depth is not saved.
bool WritePng(const Image& image, const std::filesystem::path& path) {
    return stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

Image RenderModel(const Model& model, const Model* hat, int size, float yawDeg, float pitchDeg,
                  Clip clip, float seconds) {
    const int ss = 2;
    Image img(size * ss, size * ss, {0.96f, 0.94f, 0.88f, 1});
    const Vec3 lo = model.boundsMin, hi = model.boundsMax;
    // The largest extent sets the scale, width and depth included, since yaw can turn either
    // across the view. A hat reserves another 0.5 units of height.
    const float tall = std::max({hi.y - lo.y + (hat ? 0.5f : 0.0f), hi.x - lo.x, hi.z - lo.z});
    // The origin is put below the middle so that the model's mid-height lands on it. For size 256,
    // a model from y = 0 to 2 with no larger extent and no hat gets 204.8 pixels per unit and
    // centreY 460.8; seen level, it spans rows 51.2 to 460.8, with equal margins.
    PreviewCamera cam{
        yawDeg, pitchDeg, size * ss * 0.8f / tall, size * ss * 0.5f,
        size * ss * 0.5f + (hi.y + lo.y + (hat ? 0.5f : 0.0f)) * 0.5f * (size * ss * 0.8f / tall)};
    DrawPosed(img, model, hat, cam, clip, seconds);
    InkOutlines(img, 0.08f);
    return Downsample(img, ss);
}

Image RenderLineup(const Catalogue& catalogue, int cell) {
    const int columns = 7, ss = 2;
    struct Entry {
        const Model* model;
        const Model* hat;
        bool character;
    };
    std::vector<std::vector<Entry>> rows;
    // Splits a group into rows of up to seven. Each group starts a new row, so kinds do not mix
    // within one.
    auto add = [&](std::vector<Entry> entries) {
        for (size_t i = 0; i < entries.size(); i += columns) {
            rows.emplace_back(entries.begin() + i,
                              entries.begin() + std::min(entries.size(), i + columns));
        }
    };
    std::vector<Entry> seekers, bodies, hats, props;
    for (const auto& m : catalogue.seekers)
        seekers.push_back({m.get(), nullptr, true});
    for (const auto& m : catalogue.bodies)
        bodies.push_back({m.get(), nullptr, true});
    // The first body models each hat; without bodies the hats are left out.
    const Model* wearer = catalogue.bodies.empty() ? nullptr : catalogue.bodies.front().get();
    for (const auto& m : catalogue.hats) {
        if (wearer) hats.push_back({wearer, m.get(), true});
    }
    for (const auto& m : catalogue.props)
        props.push_back({m.get(), nullptr, false});
    add(seekers);
    add(bodies);
    add(hats);
    add(props);

    // The row count must be final here, as it sets the image height.
    const int w = columns * cell * ss, h = static_cast<int>(rows.size()) * cell * ss;
    Image img(w, h, {0.97f, 0.95f, 0.89f, 1});
    // Characters share one scale, so the seekers stand taller than the hiders as in play.
    const float characterScale = cell * ss / 2.55f;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Entry& e = rows[r][c];
            const float cx = (c + 0.5f) * cell * ss;
            // Characters stand with their origin at 92 percent of the cell height, so a row shares
            // one floor line.
            const float floorY = (r + 0.92f) * cell * ss;
            float scale = characterScale;
            float cy = floorY;
            if (!e.character) {
                const Vec3 lo = e.model->boundsMin, hi = e.model->boundsMax;
                const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
                // Props are scaled one by one to 62 percent of the cell, so their sizes cannot be
                // compared: with 200 pixels per cell, a prop 0.5 units long gets 248 pixels per
                // unit against about 78 for characters.
                scale = cell * ss * 0.62f / extent;
                cy = (r + 0.5f) * cell * ss + (hi.y + lo.y) * 0.5f * scale * 0.9f;
            }
            const float radius = std::max(e.model->boundsMax.x - e.model->boundsMin.x,
                                          e.model->boundsMax.z - e.model->boundsMin.z);
            // The ellipse's height is about 0.29 of its width, close to how a circle on the ground
            // looks from the camera's pitch of 16 degrees.
            BlobShadow(img, cx, cy, radius * 0.55f * scale, radius * 0.16f * scale);
            const PreviewCamera cam{-25, 16, scale, cx, cy};
            // 0.3 s is a quarter of Idle's default 1.2 s loop, the top of its breath.
            DrawPosed(img, *e.model, e.hat, cam, Clip::Idle, 0.3f);
        }
    }
    InkOutlines(img, 0.08f);
    return Downsample(img, ss);
}

// Returns size * size bytes, top row first, 1 where the model covers a pixel and 0 elsewhere.
// unitsAcross is how many model units span the image, so masks made with the same arguments
// compare at one scale. Column 0 is on the model's own right.
std::vector<uint8_t> FrontSilhouette(const Model& model, int size, float unitsAcross) {
    Image img(size, size, Color::Clear());
    // The origin sits at 95 percent of the height: with size 100 and 2.5 units across, a point at
    // y = 2 lands at row 15.
    const PreviewCamera cam{0, 0, size / unitsAcross, size * 0.5f, size * 0.95f};
    DrawPosed(img, model, nullptr, cam, Clip::Idle, 0);
    std::vector<uint8_t> mask(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            mask[static_cast<size_t>(y) * size + x] = img.Covered(x, y);
    }
    return mask;
}

}  // namespace vorla::models
