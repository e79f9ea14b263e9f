#pragma once
// The distance field of one part: its shapes blended with smooth-min, cuts taken away with
// smooth-max. Negative inside. The mesher asks only for the shapes near the place it looks
// at, so a part with many shapes costs little away from each of them.
#include <span>

#include "core/math.h"
#include "host/models/model_desc.h"

namespace vorla::models {

float ShapeDistance(const Shape& s, Vec3 p);

class PartField {
public:
    explicit PartField(const PartDesc& part) : part_(part) {}

    const PartDesc& Part() const { return part_; }
    // Blend width of shape i, the part's unless the shape has its own.
    float Blend(int i) const;
    // Over the shapes listed (indices into the part's shapes), or over all of them.
    float Distance(Vec3 p, std::span<const int> shapes) const;
    Vec3 Gradient(Vec3 p, std::span<const int> shapes, float step) const;
    // The solid shapes' colours, weighted toward the nearest, so a blended seam shades over.
    Color ColourAt(Vec3 p, std::span<const int> shapes) const;

private:
    const PartDesc& part_;
};

}  // namespace vorla::models
