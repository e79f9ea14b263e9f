#pragma once
#include <cmath>

// Vectors, colours and rotations for the whole game. y is up, +z is forward, +x is right, and
// angles are degrees unless a name ends in Rad.
//
// Anything that sums products is accumulated in double before it is rounded back to float:
// gameplay code throws huge and tiny values at these (spawn offsets, far-plane points, near-zero
// velocities) and we would rather get a big float or an inf than a NaN that spreads through the
// scene. The one exception is dividing by zero with operator/, which behaves like plain float
// division: guarding it would hide the caller's bug.

namespace vorla {

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

constexpr float Clamp(float v, float lo, float hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Exact at both ends (t = 0 gives a, t = 1 gives b) and never overflows for finite a and b.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// A negative maxDelta moves away from target.
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed turn from current to target, in (-180, 180].
float DeltaAngle(float currentDeg, float targetDeg);
bool Approximately(float a, float b);

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    float Magnitude() const;
    constexpr float SqrMagnitude() const { return Dot(*this, *this); }
    // Vectors shorter than 1e-5 have no usable direction and come back as zero.
    Vec2 Normalized() const;

    static constexpr float Dot(Vec2 a, Vec2 b) {
        return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
    }
    static float Distance(Vec2 a, Vec2 b);
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);
    static Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t);

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator-(Vec2 v) {
    return {-v.x, -v.y};
}
constexpr Vec2 operator+(Vec2 v) {
    return v;
}
constexpr Vec2 operator*(Vec2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}
constexpr Vec2 operator/(Vec2 v, float s) {
    return {v.x / s, v.y / s};
}
constexpr bool operator==(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vec2 a, Vec2 b) {
    return !(a == b);
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    float Magnitude() const;
    constexpr float SqrMagnitude() const { return Dot(*this, *this); }
    // Vectors shorter than 1e-5 have no usable direction and come back as zero.
    Vec3 Normalized() const;

    static constexpr float Dot(Vec3 a, Vec3 b) {
        return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                                  static_cast<double>(a.z) * b.z);
    }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        using D = double;
        return {static_cast<float>(D(a.y) * b.z - D(a.z) * b.y),
                static_cast<float>(D(a.z) * b.x - D(a.x) * b.z),
                static_cast<float>(D(a.x) * b.y - D(a.y) * b.x)};
    }
    static float Distance(Vec3 a, Vec3 b);
    // Degrees in [0, 180]; 0 when either vector is too short to have a direction.
    static float Angle(Vec3 from, Vec3 to);
    // Angle() signed by the handedness of from -> to around axis: turning Forward to Right
    // about Up is +90, matching a positive yaw.
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
    // Lands exactly on target once it is within reach; a negative step backs away.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // A normal too short to have a direction leaves v as it is.
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(Vec3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vec3 operator+(Vec3 v) {
    return v;
}
constexpr Vec3 operator*(Vec3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr Vec3 operator/(Vec3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr bool operator==(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(Vec3 a, Vec3 b) {
    return !(a == b);
}

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

constexpr bool operator==(Color p, Color q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
constexpr bool operator!=(Color p, Color q) {
    return !(p == q);
}

// Rotations. Every function accepts any nonzero quaternion and treats it as the rotation its
// normalised form describes; the zero quaternion is read as "no rotation".
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    // Roll (z) is applied first, then pitch (x), then yaw (y), so yaw always turns about the
    // world's up axis. Positive pitch tips the nose down, positive yaw turns it to the right.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 deg);
    static Quat EulerRad(Vec3 rad);
    // Inverse of Euler with each angle in [0, 360) (pitch within 90 of zero). At pitch +-90 yaw
    // and roll turn about the same axis, so roll is reported as 0 and yaw carries the turn.
    Vec3 EulerAngles() const;
    // Same angles in radians, each in [0, 2 pi).
    Vec3 EulerAnglesRad() const;

    // Right-handed turn about axis; an axis too short to have a direction gives the identity.
    static Quat AngleAxis(float deg, Vec3 axis);
    // Forward maps to `forward`, Up to `up` made perpendicular to it. With no usable up (zero,
    // or parallel to forward) the result is the smallest turn that points Forward at `forward`,
    // the way a camera tilts straight up or down. A zero forward gives the identity.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Smallest turn taking from's direction to to's. Opposite vectors turn 180 degrees about up
    // made perpendicular to from (about right when from is vertical); a zero input gives the
    // identity.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    static constexpr float Dot(Quat a, Quat b) {
        using D = double;
        return static_cast<float>(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z + D(a.w) * b.w);
    }
    // Degrees in [0, 180]; q and -q are the same rotation, and equal inputs give exactly 0.
    static float Angle(Quat a, Quat b);
    // All interpolation takes the shorter way round and returns a unit quaternion.
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    static Quat Lerp(Quat a, Quat b, float t);
    // Turns by at most maxDegreesDelta and returns `to` itself once it is within reach. A
    // negative delta turns away from `to`, stopping when it is 180 degrees off.
    static Quat RotateTowards(Quat from, Quat to, float maxDegreesDelta);
    // The opposite rotation, as a unit quaternion.
    static Quat Inverse(Quat q);
    Quat Normalized() const;

    // Applies b, then a.
    friend constexpr Quat operator*(Quat a, Quat b) {
        using D = double;
        return {static_cast<float>(D(a.w) * b.x + D(a.x) * b.w + D(a.y) * b.z - D(a.z) * b.y),
                static_cast<float>(D(a.w) * b.y - D(a.x) * b.z + D(a.y) * b.w + D(a.z) * b.x),
                static_cast<float>(D(a.w) * b.z + D(a.x) * b.y - D(a.y) * b.x + D(a.z) * b.w),
                static_cast<float>(D(a.w) * b.w - D(a.x) * b.x - D(a.y) * b.y - D(a.z) * b.z)};
    }
    friend Vec3 operator*(Quat q, Vec3 v);
};

Vec3 operator*(Quat q, Vec3 v);
constexpr bool operator==(Quat a, Quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Quat a, Quat b) {
    return !(a == b);
}

// Local <-> world for an object at position, rotation and per-axis scale.
Vec3 TransformPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 localPoint);
// An axis scaled to zero has squashed every local point onto its plane, so there is nothing to
// recover along it: that component comes back as 0.
Vec3 InverseTransformPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 worldPoint);

// TransformPoint for many points of one placement, bit for bit: the rotation is normalised once
// and each point costs a handful of products, inline. A cone places a dozen points a frame.
class PointTransform {
public:
    PointTransform(Vec3 position, Quat rotation, Vec3 scale);
    Vec3 operator()(Vec3 local) const {
        const double vx = double(sx_) * local.x, vy = double(sy_) * local.y,
                     vz = double(sz_) * local.z;
        // The rotation as TransformPoint makes it: t = 2 (u x v), then v + w t + u x t.
        const double tx = (qy_ * vz - qz_ * vy) * 2.0;
        const double ty = (qz_ * vx - qx_ * vz) * 2.0;
        const double tz = (qx_ * vy - qy_ * vx) * 2.0;
        const double rx = vx + tx * qw_ + (qy_ * tz - qz_ * ty);
        const double ry = vy + ty * qw_ + (qz_ * tx - qx_ * tz);
        const double rz = vz + tz * qw_ + (qx_ * ty - qy_ * tx);
        return {static_cast<float>(px_ + rx), static_cast<float>(py_ + ry),
                static_cast<float>(pz_ + rz)};
    }

private:
    double px_, py_, pz_;
    double qx_, qy_, qz_, qw_;  // unit
    float sx_, sy_, sz_;
};

// No component is NaN or infinite.
inline bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace vorla
