#pragma once
// A model as its content file describes it: bones, and parts made of simple shapes that are
// blended into one surface per part. Everything is in model space at rest: feet on y = 0,
// facing +z, +x the model's own right. The builder turns a description into meshes
// (model_builder.h); docs/models.md describes the file.
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"
#include "host/scene/content.h"

namespace vorla::models {

enum class ShapeKind { Sphere, Ellipsoid, Capsule, Box, Torus, Lathe, Extrude };

struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    // Centre of the shape's own frame; capsules use `from` and `to` instead.
    Vec3 at;
    // Model-to-shape rotation (the inverse of the shape's turn), applied after `at`.
    Quat toLocal = Quat::Identity();
    bool rotated = false;
    // Mirrored copies read their local point through x = -x.
    bool flipX = false;
    Vec3 from, to;
    float radius = 0, radius2 = 0;
    Vec3 size;                  // box: full size; ellipsoid: radii
    float round = 0;            // box, lathe, extrude: edge rounding
    float depth = 0;            // extrude: thickness along local z
    std::vector<Vec2> outline;  // lathe: (radius, y) profile; extrude: (x, y) polygon
    Color color;
    bool cut = false;
    float blend = -1;  // < 0: the part's blend
    // Model-space bounds, and about how thick the shape is where it is thinnest, filled by
    // the parser: the mesher needs cells finer than that or the shape falls between them.
    Vec3 lo, hi;
    float thin = 0;
};

struct PartDesc {
    std::string name;
    int bone = 0;
    float blend = 0;
    // A leaf or a tuft that a hat would poke through.
    bool hiddenByHat = false;
    std::vector<Shape> shapes;
};

struct BoneDesc {
    std::string name;
    int parent = -1;
    Vec3 at;  // pivot in model space
    float scale = 1;
};

struct ModelDesc {
    std::string name;
    // Grid spacing of the mesher in model units; small parts get a finer grid of their own.
    float cell = 0.045f;
    // Off for a box whose big flat faces must not take their shading from its rounded edges.
    bool simplify = true;
    std::vector<BoneDesc> bones;
    std::vector<PartDesc> parts;
};

// Reads a model description. Mirrored bones and parts are expanded here, so the result
// lists every bone and part the model has. Errors name the file, the place and the reason.
std::optional<ContentError> ParseModelDesc(const std::string& file, const std::string& text,
                                           ModelDesc& out);

}  // namespace vorla::models
