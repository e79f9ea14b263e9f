#pragma once
// Simple shapes meshed directly, for the world's blocks, pickups, effects and stand-ins.
// Each is centred on the origin unless it says otherwise, painted in one colour.
#include "core/math.h"
#include "host/models/mesh_data.h"

namespace vorla::render {

using models::MeshData;

// A box of full size `size`; `bevel` rounds its edges with a chamfer that catches the light.
MeshData BoxMesh(Vec3 size, Color color, float bevel = 0);
MeshData SphereMesh(float radius, Color color, int rings = 10, int segments = 16);
// Upright, from y = -halfHeight - radius to y = halfHeight + radius.
MeshData CapsuleMesh(float radius, float halfHeight, Color color, int segments = 16);
// Upright, from y = 0 to y = height.
MeshData CylinderMesh(float radius, float height, Color color, int segments = 20);
// A ring lying flat in the x-z plane.
MeshData TorusMesh(float radius, float tube, Color color, int segments = 28, int sides = 8);
// A flat square in the x-z plane, facing up.
MeshData QuadMesh(float halfWidth, float halfDepth, Color color);

// Appends `part` moved by `offset` (and turned by `rotation`), for building compound shapes.
void Append(MeshData& into, const MeshData& part, Vec3 offset, Quat rotation = Quat::Identity());

}  // namespace vorla::render
