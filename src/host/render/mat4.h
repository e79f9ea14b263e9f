#pragma once
// Column-major 4x4 matrices as GL wants them, for the few transforms the renderer needs.
// The world is left-handed like the game's (+x right, +y up, +z forward); the projection
// flips z so that clip space comes out as GL expects.
#include "core/math.h"

namespace vorla::render {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    // Translation, rotation, then scale applied to a point, as a scene object places it.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // The inverse of a camera's placement (rotation and position only).
    static Mat4 View(Vec3 eye, Quat rotation);
    // Vertical field of view in degrees; looks along +z of view space.
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    // An orthographic box looking along +z of view space.
    static Mat4 Ortho(float halfWidth, float halfHeight, float nearZ, float farZ);
};

Mat4 operator*(const Mat4& a, const Mat4& b);

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};
Vec4 operator*(const Mat4& a, Vec4 v);

// A world point projected to pixels (origin top left), with its depth in [0, 1]; w <= 0
// behind the eye.
struct ScreenPoint {
    float x = 0, y = 0, depth = 0;
    bool inFront = false;
};
ScreenPoint ProjectToScreen(const Mat4& viewProjection, Vec3 world, int width, int height);

}  // namespace vorla::render
