#include "host/physics/box_overlap.h"

#include <algorithm>
#include <cmath>

namespace vorla {
namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 ToD(Vec3 v) {
    return {v.x, v.y, v.z};
}

// A frame: the three axes of a rotation as world vectors.
struct Frame {
    D3 axis[3];
};

Frame FrameOf(Quat q) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double n = x * x + y * y + z * z + w * w;
    if (!(n > 0)) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    double s = 2 / n;
    double xx = x * x * s, yy = y * y * s, zz = z * z * s;
    double xy = x * y * s, xz = x * z * s, yz = y * z * s;
    double wx = w * x * s, wy = w * y * s, wz = w * z * s;
    return {{{1 - yy - zz, xy + wz, xz - wy},
             {xy - wz, 1 - xx - zz, yz + wx},
             {xz + wy, yz - wx, 1 - xx - yy}}};
}

D3 ToLocal(const Frame& f, D3 v) {
    return {Dot(f.axis[0], v), Dot(f.axis[1], v), Dot(f.axis[2], v)};
}

bool BoxBox(D3 ca, D3 ha, const Frame& a, D3 cb, D3 hb, const Frame& b, double touch) {
    // r[i][j]: b's axis j in a's frame. The absolute values get a hair added so that edges
    // parallel to within rounding cannot make a cross axis report a false gap.
    double r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axis[i], b.axis[j]);
            ar[i][j] = std::fabs(r[i][j]) + 1e-12;
        }
    }
    D3 t = ToLocal(a, cb - ca);
    for (int i = 0; i < 3; ++i) {
        double rb = hb.x * ar[i][0] + hb.y * ar[i][1] + hb.z * ar[i][2];
        if (!(std::fabs(t[i]) - ha[i] - rb <= touch)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        double ra = ha.x * ar[0][j] + ha.y * ar[1][j] + ha.z * ar[2][j];
        double tj = t.x * r[0][j] + t.y * r[1][j] + t.z * r[2][j];
        if (!(std::fabs(tj) - ra - hb[j] <= touch)) return false;
    }
    // Edge pairs: the axis a_i x b_j has length sqrt(1 - r[i][j]^2); the face axes already
    // cover nearly parallel edges, whose cross axis has no usable direction.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            double len2 = 1 - r[i][j] * r[i][j];
            if (len2 < 1e-10) continue;
            double ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            double rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            double tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (!(std::fabs(tl) - ra - rb > touch * std::sqrt(len2))) continue;
            return false;
        }
    }
    return true;
}

// The least squared distance from the segment p + d t, t in [0, 1], to the box [-h, h], all in
// the box's frame. Along the segment each coordinate leaves or enters its slab at most twice,
// and between those points the squared distance is one quadratic, so each piece is minimised
// in closed form.
double SegmentBoxDistance2(D3 p, D3 d, D3 h) {
    double ts[8];
    int n = 0;
    ts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (double side : {-h[i], h[i]}) {
            double t = (side - p[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    ts[n++] = 1;
    for (int i = 1; i < n; ++i) {
        for (int k = i; k > 0 && ts[k] < ts[k - 1]; --k) {
            double tmp = ts[k];
            ts[k] = ts[k - 1];
            ts[k - 1] = tmp;
        }
    }
    double best = INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        double lo = ts[k], hi = ts[k + 1];
        if (!(hi >= lo)) continue;
        double mid = 0.5 * (lo + hi);
        // The face each coordinate lies beyond on this piece (0: inside its slab).
        double face[3];
        double num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            double x = p[i] + d[i] * mid;
            face[i] = x > h[i] ? h[i] : (x < -h[i] ? -h[i] : NAN);
            if (std::isnan(face[i])) continue;
            num += d[i] * (p[i] - face[i]);
            den += d[i] * d[i];
        }
        double t = den > 0 ? std::fmin(hi, std::fmax(lo, -num / den)) : lo;
        double dist2 = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::isnan(face[i])) continue;
            double e = p[i] + d[i] * t - face[i];
            dist2 += e * e;
        }
        if (dist2 < best) best = dist2;
        if (best == 0) break;
    }
    return best;
}

}  // namespace

bool BoxTouches(Vec3 boxCenter, Vec3 boxHalfExtents, Quat boxRotation, const WorldShape& shape,
                float touch) {
    if (!IsFinite(boxCenter) || !IsFinite(boxHalfExtents) || !IsFinite(boxRotation) ||
        !IsFinite(shape.position) || !IsFinite(shape.rotation) || !std::isfinite(touch)) {
        return false;
    }
    Frame frame = FrameOf(boxRotation);
    D3 center = ToD(boxCenter);
    D3 half = ToD(boxHalfExtents);
    switch (shape.kind) {
        case ShapeKind::Box: {
            if (!IsFinite(shape.halfExtents)) return false;
            return BoxBox(center, half, frame, ToD(shape.position), ToD(shape.halfExtents),
                          FrameOf(shape.rotation), touch);
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            double reach = double(shape.radius) + touch;
            if (!(reach >= 0)) return false;
            double halfSegment = shape.kind == ShapeKind::Capsule ? shape.halfSegment : 0;
            if (!std::isfinite(halfSegment)) return false;
            D3 up = FrameOf(shape.rotation).axis[1];
            D3 c = ToD(shape.position);
            D3 start{c.x - up.x * halfSegment, c.y - up.y * halfSegment, c.z - up.z * halfSegment};
            D3 p = ToLocal(frame, start - center);
            D3 d = ToLocal(
                frame, {2 * up.x * halfSegment, 2 * up.y * halfSegment, 2 * up.z * halfSegment});
            // Most pairs a query meets lie clear off one face; that answers them early.
            for (int i = 0; i < 3; ++i) {
                double lo = std::fmin(p[i], p[i] + d[i]), hi = std::fmax(p[i], p[i] + d[i]);
                if (lo - half[i] > reach || -half[i] - hi > reach) return false;
            }
            return SegmentBoxDistance2(p, d, half) <= reach * reach;
        }
    }
    return false;
}

namespace {

struct Seg {
    double p[3];
    double q[3];
};

Seg AxisOf(const WorldShape& s) {
    const double h = s.kind == ShapeKind::Capsule ? s.halfSegment : 0;
    const Vec3 up = s.rotation.Normalized() * Vec3(0, 1, 0);
    Seg g;
    const double c[3] = {s.position.x, s.position.y, s.position.z};
    const double u[3] = {up.x, up.y, up.z};
    for (int i = 0; i < 3; ++i) {
        g.p[i] = c[i] - u[i] * h;
        g.q[i] = c[i] + u[i] * h;
    }
    return g;
}

double Dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The squared distance between two segments: the closest points by the usual clamped
// solution of the two-parameter minimum, degenerate segments included.
double SegmentDistance2(const Seg& a, const Seg& b) {
    double d1[3], d2[3], r[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = a.q[i] - a.p[i];
        d2[i] = b.q[i] - b.p[i];
        r[i] = a.p[i] - b.p[i];
    }
    const double aa = Dot3(d1, d1), ee = Dot3(d2, d2), f = Dot3(d2, r);
    constexpr double kTiny = 1e-18;
    double s = 0, t = 0;
    if (aa <= kTiny && ee <= kTiny) {
        s = t = 0;
    } else if (aa <= kTiny) {
        t = std::clamp(f / ee, 0.0, 1.0);
    } else {
        const double c = Dot3(d1, r);
        if (ee <= kTiny) {
            s = std::clamp(-c / aa, 0.0, 1.0);
        } else {
            const double bb = Dot3(d1, d2);
            const double denom = aa * ee - bb * bb;
            s = denom > kTiny ? std::clamp((bb * f - c * ee) / denom, 0.0, 1.0) : 0.0;
            t = (bb * s + f) / ee;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / aa, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((bb - c) / aa, 0.0, 1.0);
            }
        }
    }
    double dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double x = (a.p[i] + d1[i] * s) - (b.p[i] + d2[i] * t);
        dist2 += x * x;
    }
    return dist2;
}

}  // namespace

bool ShapesTouch(const WorldShape& a, const WorldShape& b, float touch) {
    if (a.kind == ShapeKind::Box)
        return BoxTouches(a.position, a.halfExtents, a.rotation, b, touch);
    if (b.kind == ShapeKind::Box)
        return BoxTouches(b.position, b.halfExtents, b.rotation, a, touch);
    const double reach = static_cast<double>(a.radius) + b.radius + touch;
    if (!(reach >= 0) || !std::isfinite(reach)) return false;
    const double d2 = SegmentDistance2(AxisOf(a), AxisOf(b));
    return std::isfinite(d2) && d2 <= reach * reach;
}

}  // namespace vorla
