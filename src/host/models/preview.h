#pragma once
// A small software rasteriser for looking at models without the GPU: an orthographic camera,
// a depth buffer, toon light with a rim and ink lines where depth jumps. It draws the
// catalogue's line-up for the docs and the silhouettes the tests compare.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/math.h"
#include "host/models/catalogue.h"
#include "host/models/model.h"
#include "host/models/pose.h"

namespace vorla::models {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<float> depth;  // -inf where nothing was drawn

    Image(int w, int h, Color background);
    bool Covered(int x, int y) const;
};

// Looks at the model from `yawDeg` round its front (0: straight at the face) and
// `pitchDeg` above; `centre` is where the model's origin lands in pixels.
struct PreviewCamera {
    float yawDeg = 0, pitchDeg = 0;
    float pixelsPerUnit = 100;
    float centreX = 0, centreY = 0;
};

// Draws the model's parts through their bones' transforms, then through `place`; the parts a
// hat hides are left out when `wearsHat`.
void DrawModel(Image& image, const Model& model, std::span<const Affine> bones, const Affine& place,
               const PreviewCamera& camera, bool wearsHat = false);
// Darkens the pixels at the border of what was drawn and where the depth jumps.
void InkOutlines(Image& image, float depthJump);
// Averages each factor x factor block into one pixel.
Image Downsample(const Image& image, int factor);
bool WritePng(const Image& image, const std::filesystem::path& path);

// Every model of the catalogue in rows: seekers, bodies, the hats worn by the first body,
// then the props; `cell` pixels per column. Posed at rest, idling.
Image RenderLineup(const Catalogue& catalogue, int cell);
// One model (with a hat on its "hat" bone when given), filling a square of `size` pixels.
Image RenderModel(const Model& model, const Model* hat, int size, float yawDeg, float pitchDeg,
                  Clip clip = Clip::Idle, float seconds = 0);
// The model at rest seen straight from the front: which pixels it covers, one byte each,
// with a fixed scale so that sizes compare too.
std::vector<uint8_t> FrontSilhouette(const Model& model, int size, float unitsAcross);

}  // namespace vorla::models
