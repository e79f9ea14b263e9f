/*
 * Bakes the floor's light from the cell grid: each texel starts at full light, loses some near
 * solids and some where a solid blocks the sun, and the result is blurred into bytes. Every lookup
 * goes through SolidHeight, which turns a world point into a cell's height.
 */
#include "host/render/map_grid.h"

#include <algorithm>
#include <cmath>

namespace vorla::render {

namespace {

// Floor rather than a plain cast: with four columns of size 1, x = -2.3 gives column -1, which is
// outside, where a cast would give column 0. Rows count down from +z.
float SolidHeight(const MapGrid& g, float x, float z) {
    const int column = static_cast<int>(std::floor((x + g.HalfWidth()) / g.cell));
    const int row = static_cast<int>(std::floor((g.HalfDepth() - z) / g.cell));
    switch (g.At(column, row)) {
        case Cell::Wall:
            return g.wallHeight;
        case Cell::Crate:
            return g.crateHeight;
        default:
            return 0;
    }
}

}  // namespace

// perCell has to be above zero. An empty grid yields a single texel of 255.
FloorShade BakeFloorShade(const MapGrid& g, Vec3 towardSun, int perCell) {
    FloorShade out;
    out.width = std::max(1, g.columns * perCell);
    out.height = std::max(1, g.rows * perCell);
    std::vector<float> light(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 1);
    const float texel = g.cell / static_cast<float>(perCell);
    const Vec3 sun = towardSun.Normalized();
    const float flat = std::sqrt(sun.x * sun.x + sun.z * sun.z);
    // How far the sun's ray climbs per unit it travels over the floor.
    const float rise = flat > 1e-4f ? sun.y / flat : 1e6f;
    const float dx = flat > 1e-4f ? sun.x / flat : 0;
    const float dz = flat > 1e-4f ? sun.z / flat : 0;
    // Beyond this distance the ray is higher than a wall. With rise 4/3 and walls of 3 it is 2.25.
    const float reach = g.wallHeight / std::max(rise, 1e-3f);
    const float aoRadius = g.cell * 0.6f;

    for (int ty = 0; ty < out.height; ++ty) {
        for (int tx = 0; tx < out.width; ++tx) {
            const float x = (static_cast<float>(tx) + 0.5f) * texel - g.HalfWidth();
            const float z = g.HalfDepth() - (static_cast<float>(ty) + 0.5f) * texel;
            float l = 1;
            if (SolidHeight(g, x, z) > 0) {
                // Cells under solids are dark too, so the blur does not bleed light onto the floor
                // at their foot.
                light[static_cast<size_t>(ty * out.width + tx)] = 0.55f;
                continue;
            }
            // Contact shade: the nearest solid within reach, sampled on a small ring.
            float nearest = aoRadius;
            // Twelve directions, 30 degrees apart, each walked outward until its first hit.
            for (int k = 0; k < 12; ++k) {
                const float a = static_cast<float>(k) * 0.5235988f;
                for (float r = texel; r < aoRadius; r += texel) {
                    if (SolidHeight(g, x + std::cos(a) * r, z + std::sin(a) * r) > 0) {
                        nearest = std::min(nearest, r);
                        break;
                    }
                }
            }
            // Squared, so the shade gathers at the foot: with cell 1 and perCell 8, a solid 0.125
            // away costs about 0.18, and one at aoRadius costs nothing.
            l -= 0.28f * (1 - nearest / aoRadius) * (1 - nearest / aoRadius);
            // Sun shadow: does the ray toward the sun pass under the top of a solid?
            for (float t = texel * 0.5f; t < reach; t += texel * 0.5f) {
                // At rise 4/3, a crate of height 1 shades floor up to 0.75 away.
                if (SolidHeight(g, x + dx * t, z + dz * t) > t * rise) {
                    l -= 0.30f;
                    break;
                }
            }
            light[static_cast<size_t>(ty * out.width + tx)] = l;
        }
    }
    // A small blur softens the shadow's stair steps into a pen-and-wash edge.
    out.texels.resize(light.size());
    for (int ty = 0; ty < out.height; ++ty) {
        for (int tx = 0; tx < out.width; ++tx) {
            float sum = 0;
            float weight = 0;
            for (int oy = -2; oy <= 2; ++oy) {
                for (int ox = -2; ox <= 2; ++ox) {
                    const int sx = std::clamp(tx + ox, 0, out.width - 1);
                    const int sy = std::clamp(ty + oy, 0, out.height - 1);
                    // Weights fall from 3 at the centre to 1 at the corners. Clamped coordinates
                    // repeat the border texels.
                    const float w = 3.0f - static_cast<float>(std::abs(ox) + std::abs(oy)) * 0.5f;
                    sum += light[static_cast<size_t>(sy * out.width + sx)] * w;
                    weight += w;
                }
            }
            out.texels[static_cast<size_t>(ty * out.width + tx)] =
                static_cast<uint8_t>(std::clamp(sum / weight, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return out;
}

}  // namespace vorla::render
