/*
 * Computes the signed distance, gradient and colour of a part at a point. ShapeDistance measures
 * one shape; PartField::Distance joins the solid ones with SmoothMin and then carves the cuts with
 * SmoothMax, and Gradient samples Distance around the point. ColourAt mixes colours by the same
 * single-shape distances. Callers pass the shapes to consider, so a result holds only where the
 * shapes left out are too far away to matter.
 */
#include "host/models/field.h"

#include <algorithm>
#include <cmath>

namespace vorla::models {
namespace {

float Len2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Past a difference of k this is a plain minimum. The dip is deepest where both are equal, k / 4:
// a = b = 0 with k = 0.4 gives -0.1, so the joined surface swells there.
float SmoothMin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float SmoothMax(float a, float b, float k) {
    return -SmoothMin(-a, -b, k);
}

// Signed distance to a closed polygon (the last point joins the first).
float Polygon(const std::vector<Vec2>& v, Vec2 p) {
    float d = Vec2::Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const float t = Clamp(Vec2::Dot(w, e) / std::max(Vec2::Dot(e, e), 1e-12f), 0, 1);
        const Vec2 b = w - e * t;
        d = std::min(d, Vec2::Dot(b, b));
        // An edge that passes the point's height on one given side flips the sign; an odd number
        // of flips means inside.
        const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
}

float RoundCone(Vec3 p, Vec3 a, Vec3 b, float r1, float r2) {
    const Vec3 ba = b - a;
    const float l2 = Vec3::Dot(ba, ba);
    // The ends coincide, so the larger ball is the whole shape, and the division by l2 below is
    // avoided.
    if (l2 < 1e-10f) return (p - a).Magnitude() - std::max(r1, r2);
    const float rr = r1 - r2;
    const float a2 = l2 - rr * rr;
    const float il2 = 1.0f / l2;
    const Vec3 pa = p - a;
    const float y = Vec3::Dot(pa, ba);
    const float z = y - l2;
    const Vec3 xv = pa * l2 - ba * y;
    const float x2 = Vec3::Dot(xv, xv);
    const float y2 = y * y * l2;
    const float z2 = z * z * l2;
    const float k = (rr > 0 ? 1.0f : -1.0f) * rr * rr * x2;
    if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

}  // namespace

float ShapeDistance(const Shape& s, Vec3 p) {
    // Capsules are placed by their two end points, so at, the rotation and the flip do not apply.
    if (s.kind == ShapeKind::Capsule) return RoundCone(p, s.from, s.to, s.radius, s.radius2);
    Vec3 q = p - s.at;
    if (s.rotated) q = s.toLocal * q;
    if (s.flipX) q.x = -q.x;
    switch (s.kind) {
        case ShapeKind::Sphere:
            return q.Magnitude() - s.radius;
        case ShapeKind::Ellipsoid: {
            // Not exact off the surface, but close enough near it and never wildly off.
            const Vec3 r = s.size;
            const float k0 = Vec3(q.x / r.x, q.y / r.y, q.z / r.z).Magnitude();
            const float k1 =
                Vec3(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)).Magnitude();
            if (k1 < 1e-9f) return -std::min({r.x, r.y, r.z});
            return k0 * (k0 - 1.0f) / k1;
        }
        case ShapeKind::Box: {
            // The box is shrunk by round and the result lowered by it, so the outer size stays:
            // size 2 with round 0.25 uses b = 0.75, and x = 1 gives 0.25 - 0.25 = 0.
            const Vec3 b = s.size * 0.5f - Vec3(s.round, s.round, s.round);
            const Vec3 d{std::fabs(q.x) - b.x, std::fabs(q.y) - b.y, std::fabs(q.z) - b.z};
            const Vec3 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
            return o.Magnitude() + std::min(std::max({d.x, d.y, d.z}), 0.0f) - s.round;
        }
        case ShapeKind::Torus:
            return Len2(Len2(q.x, q.z) - s.radius, q.y) - s.radius2;
        case ShapeKind::Lathe:
            return Polygon(s.outline, {Len2(q.x, q.z), q.y}) - s.round;
        case ShapeKind::Extrude: {
            const float d = Polygon(s.outline, {q.x, q.y});
            const float wz = std::fabs(q.z) - s.depth * 0.5f;
            return std::min(std::max(d, wz), 0.0f) + Len2(std::max(d, 0.0f), std::max(wz, 0.0f)) -
                   s.round;
        }
        case ShapeKind::Capsule:
            break;
    }
    return 1e9f;
}

float PartField::Blend(int i) const {
    const Shape& s = part_.shapes[i];
    return s.blend >= 0 ? s.blend : part_.blend;
}

float PartField::Distance(Vec3 p, std::span<const int> shapes) const {
    // The start value is too far off to blend with a real distance, and remains when no solid
    // shape is listed.
    float d = 1e9f;
    for (int i : shapes) {
        const Shape& s = part_.shapes[i];
        if (!s.cut) d = SmoothMin(d, ShapeDistance(s, p), Blend(i));
    }
    // Cuts go last, so they carve all the listed solids wherever they stand in the list.
    for (int i : shapes) {
        const Shape& s = part_.shapes[i];
        if (s.cut) d = SmoothMax(d, -ShapeDistance(s, p), Blend(i));
    }
    return d;
}

Vec3 PartField::Gradient(Vec3 p, std::span<const int> shapes, float e) const {
    const float dx = Distance(p + Vec3(e, 0, 0), shapes) - Distance(p - Vec3(e, 0, 0), shapes);
    const float dy = Distance(p + Vec3(0, e, 0), shapes) - Distance(p - Vec3(0, e, 0), shapes);
    const float dz = Distance(p + Vec3(0, 0, e), shapes) - Distance(p - Vec3(0, 0, e), shapes);
    return Vec3(dx, dy, dz) * (0.5f / e);
}

Color PartField::ColourAt(Vec3 p, std::span<const int> shapes) const {
    float best = 1e9f;
    for (int i : shapes) {
        const Shape& s = part_.shapes[i];
        if (!s.cut) best = std::min(best, ShapeDistance(s, p));
    }
    float r = 0, g = 0, b = 0, total = 0;
    for (int i : shapes) {
        const Shape& s = part_.shapes[i];
        if (s.cut) continue;
        // A shape a blend width further than the nearest one no longer tints the seam.
        const float k = std::max(Blend(i), 1e-3f) * 0.5f;
        // With a blend of 0.2, k is 0.1: the nearest shape weighs 1, one 0.05 further has t = 0.5
        // and weighs 0.25.
        const float t = 1.0f - (ShapeDistance(s, p) - best) / k;
        if (t <= 0) continue;
        const float w = t * t;
        r += s.color.r * w;
        g += s.color.g * w;
        b += s.color.b * w;
        total += w;
    }
    // The nearest solid shape has weight 1, so this is for lists without one; the part must have
    // at least one shape.
    if (total <= 0) return part_.shapes.front().color;
    return {r / total, g / total, b / total, 1};
}

}  // namespace vorla::models
