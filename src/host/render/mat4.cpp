/*
 * Builds and applies the renderer's 4x4 transforms. TRS places an object in the world, View undoes
 * a camera's placement, and Perspective or Ortho maps view space to clip space. Chained by the
 * matrix product as projection * view, they form the matrix ProjectToScreen uses to turn a world
 * point into a pixel.
 */
#include "host/render/mat4.h"

#include <cmath>

namespace vorla::render {

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    const Vec3 x = r * Vec3(s.x, 0, 0);
    const Vec3 y = r * Vec3(0, s.y, 0);
    const Vec3 z = r * Vec3(0, 0, s.z);
    Mat4 o;
    o.m[0] = x.x, o.m[1] = x.y, o.m[2] = x.z, o.m[3] = 0;
    o.m[4] = y.x, o.m[5] = y.y, o.m[6] = y.z, o.m[7] = 0;
    o.m[8] = z.x, o.m[9] = z.y, o.m[10] = z.z, o.m[11] = 0;
    o.m[12] = t.x, o.m[13] = t.y, o.m[14] = t.z, o.m[15] = 1;
    return o;
}

// The inverse rotation's axes fill the columns. The eye is negated and rotated too, so the eye
// itself lands on the view-space origin.
Mat4 Mat4::View(Vec3 eye, Quat rotation) {
    const Quat inv = Quat::Inverse(rotation);
    const Vec3 x = inv * Vec3(1, 0, 0);
    const Vec3 y = inv * Vec3(0, 1, 0);
    const Vec3 z = inv * Vec3(0, 0, 1);
    const Vec3 t = inv * (Vec3() - eye);
    Mat4 o;
    o.m[0] = x.x, o.m[1] = x.y, o.m[2] = x.z, o.m[3] = 0;
    o.m[4] = y.x, o.m[5] = y.y, o.m[6] = y.z, o.m[7] = 0;
    o.m[8] = z.x, o.m[9] = z.y, o.m[10] = z.z, o.m[11] = 0;
    o.m[12] = t.x, o.m[13] = t.y, o.m[14] = t.z, o.m[15] = 1;
    return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
    const float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Mat4 o;
    o.m[0] = f / aspect;
    o.m[5] = f;
    // View space looks along +z, GL's clip space along -z: depth grows with +z here.
    o.m[10] = (farZ + nearZ) / (farZ - nearZ);
    // Copies view z into w, so the later divide by w shrinks distant things. With near 1 and far
    // 3, m[10] is 2 and m[14] is -3: z = 1 gives -1/1 = -1 and z = 3 gives 3/3 = 1.
    o.m[11] = 1;
    o.m[14] = -2 * farZ * nearZ / (farZ - nearZ);
    // A new Mat4 starts as identity, so this 1 has to be cleared; Ortho keeps it, which leaves w
    // at 1.
    o.m[15] = 0;
    return o;
}

Mat4 Mat4::Ortho(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 o;
    o.m[0] = 1 / halfWidth;
    o.m[5] = 1 / halfHeight;
    o.m[10] = 2 / (farZ - nearZ);
    o.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return o;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 o;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(r, k) * b.at(k, c);
            o.at(r, c) = s;
        }
    }
    return o;
}

Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a.at(0, 0) * v.x + a.at(0, 1) * v.y + a.at(0, 2) * v.z + a.at(0, 3) * v.w,
            a.at(1, 0) * v.x + a.at(1, 1) * v.y + a.at(1, 2) * v.z + a.at(1, 3) * v.w,
            a.at(2, 0) * v.x + a.at(2, 1) * v.y + a.at(2, 2) * v.z + a.at(2, 3) * v.w,
            a.at(3, 0) * v.x + a.at(3, 1) * v.y + a.at(3, 2) * v.z + a.at(3, 3) * v.w};
}

ScreenPoint ProjectToScreen(const Mat4& viewProjection, Vec3 world, int width, int height) {
    const Vec4 c = viewProjection * Vec4{world.x, world.y, world.z, 1};
    ScreenPoint p;
    p.inFront = c.w > 0;
    // Dividing by a w of zero or less would mirror the point or blow up, so x, y and depth stay 0.
    if (!p.inFront) return p;
    const float nx = c.x / c.w;
    const float ny = c.y / c.w;
    p.x = (nx * 0.5f + 0.5f) * static_cast<float>(width);
    // Pixel rows count downward while clip y points up: ny = 1 gives row 0 and ny = -1 gives
    // height.
    p.y = (0.5f - ny * 0.5f) * static_cast<float>(height);
    p.depth = c.z / c.w * 0.5f + 0.5f;
    return p;
}

}  // namespace vorla::render
