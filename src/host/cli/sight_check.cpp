#include "host/cli/sight_check.h"

#include <array>
#include <cmath>

namespace vorla {

namespace {

// Points round the collider's outline, kept just inside it so that a line grazing the wall's
// face along the outline does not count as cut.
constexpr int kRim = 8;
constexpr float kInside = 0.95f;

}  // namespace

SightView ViewFromApex(Physics& physics, Vec3 apex, const Bounds& hider) {
    const LayerMask walls = physics.GetMask({"Default"});
    std::array<Vec3, kRim + 1> points;
    points[0] = Vec3(hider.center.x, apex.y, hider.center.z);
    for (int i = 0; i < kRim; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kRim;
        points[i + 1] = Vec3(hider.center.x + std::cos(a) * hider.extents.x * kInside, apex.y,
                             hider.center.z + std::sin(a) * hider.extents.z * kInside);
    }
    int cut = 0;
    for (const Vec3& p : points) {
        if (physics.Linecast(apex, p, nullptr, walls, QueryTriggers::Ignore)) ++cut;
    }
    if (cut == 0) return SightView::Clear;
    return cut == static_cast<int>(points.size()) ? SightView::Hidden : SightView::Partial;
}

}  // namespace vorla
