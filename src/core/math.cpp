#include "core/math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vorla {
namespace {

// Internals work in double: the extra range means no intermediate overflows for finite float
// input, and the extra precision keeps the near-degenerate cases (almost parallel vectors,
// almost gimbal-locked rotations) accurate once rounded back to float.

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg2RadD = kPi / 180.0;
constexpr double kRad2DegD = 180.0 / kPi;

// Below this length a vector's direction is mostly rounding noise.
constexpr double kMinDirectionLength = 1e-5;

struct D3 {
    double x = 0, y = 0, z = 0;
};

struct DQ {
    double x = 0, y = 0, z = 0, w = 1;
};

D3 ToD(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 ToF(D3 v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
DQ ToD(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToF(DQ q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
double DotD(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 CrossD(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(D3 v) {
    return std::sqrt(DotD(v, v));
}

DQ operator+(DQ a, DQ b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
DQ operator-(DQ a, DQ b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
DQ operator-(DQ q) {
    return {-q.x, -q.y, -q.z, -q.w};
}
DQ operator*(DQ q, double s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
double DotD(DQ a, DQ b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
double Length(DQ q) {
    return std::sqrt(DotD(q, q));
}
DQ Conjugate(DQ q) {
    return {-q.x, -q.y, -q.z, q.w};
}

DQ operator*(DQ a, DQ b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

DQ NormalizedD(DQ q) {
    const double len = Length(q);
    if (len == 0.0) {
        return {};
    }
    return q * (1.0 / len);
}

// q is unit. Same as q * v * q^-1, expanded so it costs no quaternion products.
D3 Rotate(DQ q, D3 v) {
    const D3 u{q.x, q.y, q.z};
    const D3 t = CrossD(u, v) * 2.0;
    return v + t * q.w + CrossD(u, t);
}

// Rotation angle between two unit quaternions, in radians within [0, pi]. Built from the
// chord lengths rather than acos of the dot product so that small angles keep their precision
// and identical inputs give exactly zero.
double AngleRadD(DQ a, DQ b) {
    if (DotD(a, b) < 0.0) {
        b = -b;
    }
    const double halfAngleIn4D = std::atan2(Length(a - b), Length(a + b));
    return std::min(4.0 * halfAngleIn4D, kPi);
}

DQ SlerpD(DQ a, DQ b, double t) {
    a = NormalizedD(a);
    b = NormalizedD(b);
    if (DotD(a, b) < 0.0) {
        b = -b;
    }
    const double theta = 2.0 * std::atan2(Length(a - b), Length(a + b));
    const double sinTheta = std::sin(theta);
    // Both ends are effectively the same point; the straight line is the arc to double
    // precision and avoids dividing by a vanishing sine.
    if (sinTheta < 1e-9) {
        return NormalizedD(a + (b - a) * t);
    }
    const double wa = std::sin((1.0 - t) * theta) / sinTheta;
    const double wb = std::sin(t * theta) / sinTheta;
    return NormalizedD(a * wa + b * wb);
}

// Columns are where Right, Up and Forward end up; they must be orthonormal and right-handed.
DQ FromBasis(D3 right, D3 up, D3 fwd) {
    const double m00 = right.x, m01 = up.x, m02 = fwd.x;
    const double m10 = right.y, m11 = up.y, m12 = fwd.y;
    const double m20 = right.z, m21 = up.z, m22 = fwd.z;
    const double trace = m00 + m11 + m22;
    DQ q;
    // Divide by the largest of the four candidate magnitudes so nothing tiny ends up as a
    // divisor.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return NormalizedD(q);
}

// from and to are unit.
DQ FromToD(D3 from, D3 to) {
    const double d = DotD(from, to);
    if (d < -1.0 + 1e-12) {
        // Every axis perpendicular to from works; prefer the one that reads as turning around
        // on the spot.
        D3 axis = D3{0, 1, 0} - from * from.y;
        if (std::fabs(from.y) > 0.9) {
            axis = D3{1, 0, 0} - from * from.x;
        }
        axis = axis * (1.0 / Length(axis));
        return {axis.x, axis.y, axis.z, 0.0};
    }
    // The quaternion for twice the wanted angle is (from x to, from . to); adding identity and
    // renormalising halves it without any trigonometry.
    const D3 c = CrossD(from, to);
    return NormalizedD({c.x, c.y, c.z, 1.0 + d});
}

DQ AxisHalfAngle(int axis, double halfRad) {
    const double s = std::sin(halfRad);
    DQ q{0, 0, 0, std::cos(halfRad)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}

DQ EulerFromRadD(double pitch, double yaw, double roll) {
    return AxisHalfAngle(1, 0.5 * yaw) * AxisHalfAngle(0, 0.5 * pitch) *
           AxisHalfAngle(2, 0.5 * roll);
}

// Pitch, yaw, roll in radians. Pitch comes out in [-pi/2, pi/2], yaw and roll in [-pi, pi].
D3 EulerRadD(Quat q) {
    const DQ n = NormalizedD(ToD(q));
    const double xx = n.x * n.x, yy = n.y * n.y, zz = n.z * n.z;
    const double xy = n.x * n.y, xz = n.x * n.z, yz = n.y * n.z;
    const double wx = n.w * n.x, wy = n.w * n.y, wz = n.w * n.z;
    // Where Forward lands, plus the Right column, of the rotation matrix
    // Ry(yaw) * Rx(pitch) * Rz(roll).
    const double f0 = 2.0 * (xz + wy), f1 = 2.0 * (yz - wx), f2 = 1.0 - 2.0 * (xx + yy);
    const double r0 = 1.0 - 2.0 * (yy + zz), r1 = 2.0 * (xy + wz), r2 = 2.0 * (xz - wy);

    const double horizontal = std::hypot(f0, f2);
    const double pitch = std::atan2(-f1, horizontal);
    // Forward points straight up or down, so its heading is noise. Any yaw can be made up for
    // by roll here; picking the one that needs no roll keeps the answer tidy.
    const double yaw = horizontal > 1e-6 ? std::atan2(f0, f2) : std::atan2(-r2, r0);
    // Solve roll from what is left once yaw and pitch are undone, instead of from the forward
    // column. Near gimbal lock yaw is poorly conditioned, and this lets roll absorb its error so
    // the three angles together still rebuild the input.
    const double sp = std::sin(pitch), cp = std::cos(pitch);
    const double sy = std::sin(yaw), cy = std::cos(yaw);
    const double roll = std::atan2(cp * r1 + sp * (sy * r0 + cy * r2), cy * r0 - sy * r2);
    return {pitch, yaw, roll};
}

// Wraps into [0, period) after rounding to float, so that a value just under a full turn that
// rounds up to it is reported as 0 instead.
float WrapToFloat(double angle, double period) {
    const float p = static_cast<float>(period);
    float f = static_cast<float>(std::fmod(angle, period));
    if (f < 0.0f) {
        f += p;
    }
    if (f >= p) {
        f -= p;
    }
    return f + 0.0f;  // no -0
}

}  // namespace

float Lerp(float a, float b, float t) {
    return std::lerp(a, b, Clamp01(t));
}

float LerpUnclamped(float a, float b, float t) {
    return std::lerp(a, b, t);
}

float MoveTowards(float current, float target, float maxDelta) {
    const double diff = static_cast<double>(target) - current;
    if (diff == 0.0 || std::fabs(diff) <= maxDelta) {
        return target;
    }
    return static_cast<float>(current + (diff > 0.0 ? maxDelta : -maxDelta));
}

float DeltaAngle(float currentDeg, float targetDeg) {
    double d = std::fmod(static_cast<double>(targetDeg) - currentDeg, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d <= -180.0) {
        d += 360.0;
    }
    float f = static_cast<float>(d);
    // A hair above -180 can still round to it.
    if (f <= -180.0f) {
        f += 360.0f;
    }
    return f;
}

bool Approximately(float a, float b) {
    return std::fabs(a - b) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

float Vec2::Magnitude() const {
    return static_cast<float>(std::hypot(double(x), double(y)));
}

Vec2 Vec2::Normalized() const {
    const double len = std::hypot(double(x), double(y));
    if (len < kMinDirectionLength) {
        return Zero();
    }
    return {static_cast<float>(x / len), static_cast<float>(y / len)};
}

float Vec2::Distance(Vec2 a, Vec2 b) {
    return static_cast<float>(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vec2 Vec2::LerpUnclamped(Vec2 a, Vec2 b, float t) {
    return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t)};
}

float Vec3::Magnitude() const {
    return static_cast<float>(Length(ToD(*this)));
}

Vec3 Vec3::Normalized() const {
    const D3 v = ToD(*this);
    const double len = Length(v);
    if (len < kMinDirectionLength) {
        return Zero();
    }
    return ToF(v * (1.0 / len));
}

float Vec3::Distance(Vec3 a, Vec3 b) {
    return static_cast<float>(Length(ToD(a) - ToD(b)));
}

float Vec3::Angle(Vec3 from, Vec3 to) {
    const D3 a = ToD(from), b = ToD(to);
    const double la = Length(a), lb = Length(b);
    if (la < kMinDirectionLength || lb < kMinDirectionLength) {
        return 0.0f;
    }
    const D3 ua = a * (1.0 / la), ub = b * (1.0 / lb);
    // Chord lengths instead of acos(dot): exact for parallel vectors, precise for small angles.
    const double rad = 2.0 * std::atan2(Length(ua - ub), Length(ua + ub));
    return static_cast<float>(rad * kRad2DegD);
}

float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float angle = Angle(from, to);
    const double side = DotD(ToD(axis), CrossD(ToD(from), ToD(to)));
    return side < 0.0 ? -angle : angle;
}

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vec3 Vec3::LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t)};
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    const D3 diff = ToD(target) - ToD(current);
    const double dist = Length(diff);
    if (dist == 0.0 || dist <= maxDistanceDelta) {
        return target;
    }
    return ToF(ToD(current) + diff * (maxDistanceDelta / dist));
}

Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    const D3 n = ToD(planeNormal);
    const double len = Length(n);
    if (len < kMinDirectionLength) {
        return v;
    }
    const D3 un = n * (1.0 / len);
    const D3 dv = ToD(v);
    return ToF(dv - un * DotD(dv, un));
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // Reducing in degrees first keeps huge accumulated angles exact; 720 because the
    // quaternion itself only repeats after two full turns.
    auto rad = [](float deg) { return std::fmod(static_cast<double>(deg), 720.0) * kDeg2RadD; };
    return ToF(EulerFromRadD(rad(xDeg), rad(yDeg), rad(zDeg)));
}

Quat Quat::Euler(Vec3 deg) {
    return Euler(deg.x, deg.y, deg.z);
}

Quat Quat::EulerRad(Vec3 rad) {
    auto reduce = [](float r) { return std::fmod(static_cast<double>(r), 4.0 * kPi); };
    return ToF(EulerFromRadD(reduce(rad.x), reduce(rad.y), reduce(rad.z)));
}

Vec3 Quat::EulerAngles() const {
    const D3 e = EulerRadD(*this);
    return {WrapToFloat(e.x * kRad2DegD, 360.0), WrapToFloat(e.y * kRad2DegD, 360.0),
            WrapToFloat(e.z * kRad2DegD, 360.0)};
}

Vec3 Quat::EulerAnglesRad() const {
    const D3 e = EulerRadD(*this);
    return {WrapToFloat(e.x, 2.0 * kPi), WrapToFloat(e.y, 2.0 * kPi), WrapToFloat(e.z, 2.0 * kPi)};
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    const D3 a = ToD(axis);
    const double len = Length(a);
    if (len < kMinDirectionLength) {
        return Identity();
    }
    const double half = 0.5 * std::fmod(static_cast<double>(deg), 720.0) * kDeg2RadD;
    const double s = std::sin(half) / len;
    return ToF(DQ{a.x * s, a.y * s, a.z * s, std::cos(half)});
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    D3 f = ToD(forward);
    const double fl = Length(f);
    if (fl < kMinDirectionLength) {
        return Identity();
    }
    f = f * (1.0 / fl);
    D3 u = ToD(up);
    const double ul = Length(u);
    if (ul >= kMinDirectionLength) {
        const D3 r = CrossD(u * (1.0 / ul), f);
        const double rl = Length(r);
        // rl is the sine of the angle between up and forward.
        if (rl > 1e-6) {
            const D3 ur = r * (1.0 / rl);
            return ToF(FromBasis(ur, CrossD(f, ur), f));
        }
    }
    return ToF(FromToD({0, 0, 1}, f));
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const D3 a = ToD(from), b = ToD(to);
    const double la = Length(a), lb = Length(b);
    if (la < kMinDirectionLength || lb < kMinDirectionLength) {
        return Identity();
    }
    return ToF(FromToD(a * (1.0 / la), b * (1.0 / lb)));
}

float Quat::Angle(Quat a, Quat b) {
    const double rad = AngleRadD(NormalizedD(ToD(a)), NormalizedD(ToD(b)));
    return static_cast<float>(rad * kRad2DegD);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    return ToF(SlerpD(ToD(a), ToD(b), Clamp01(t)));
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    return ToF(SlerpD(ToD(a), ToD(b), t));
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
    const DQ na = NormalizedD(ToD(a));
    DQ nb = NormalizedD(ToD(b));
    if (DotD(na, nb) < 0.0) {
        nb = -nb;
    }
    return ToF(NormalizedD(na + (nb - na) * static_cast<double>(Clamp01(t))));
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegreesDelta) {
    const DQ nf = NormalizedD(ToD(from)), nt = NormalizedD(ToD(to));
    const double angle = AngleRadD(nf, nt) * kRad2DegD;
    if (angle == 0.0 || maxDegreesDelta >= angle) {
        return to;
    }
    // Backing away past 180 would start coming round the other side.
    const double step = std::max(static_cast<double>(maxDegreesDelta), angle - 180.0);
    return ToF(SlerpD(nf, nt, step / angle));
}

Quat Quat::Inverse(Quat q) {
    return ToF(Conjugate(NormalizedD(ToD(q))));
}

Quat Quat::Normalized() const {
    return ToF(NormalizedD(ToD(*this)));
}

Vec3 operator*(Quat q, Vec3 v) {
    return ToF(Rotate(NormalizedD(ToD(q)), ToD(v)));
}

Vec3 TransformPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 localPoint) {
    const D3 scaled{double(scale.x) * localPoint.x, double(scale.y) * localPoint.y,
                    double(scale.z) * localPoint.z};
    return ToF(ToD(position) + Rotate(NormalizedD(ToD(rotation)), scaled));
}

PointTransform::PointTransform(Vec3 position, Quat rotation, Vec3 scale)
    : px_(position.x), py_(position.y), pz_(position.z), sx_(scale.x), sy_(scale.y), sz_(scale.z) {
    const DQ q = NormalizedD(ToD(rotation));
    qx_ = q.x;
    qy_ = q.y;
    qz_ = q.z;
    qw_ = q.w;
}

Vec3 InverseTransformPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 worldPoint) {
    const D3 local = Rotate(Conjugate(NormalizedD(ToD(rotation))), ToD(worldPoint) - ToD(position));
    auto unscale = [](double v, float s) { return s == 0.0f ? 0.0 : v / s; };
    return ToF(D3{unscale(local.x, scale.x), unscale(local.y, scale.y), unscale(local.z, scale.z)});
}

}  // namespace vorla
