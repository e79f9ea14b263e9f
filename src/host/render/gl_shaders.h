#pragma once
// The renderer's shaders. Each is one body shared by desktop GL 3.3 core and GL ES 3.0 /
// WebGL 2; only the version header in front of it differs.
namespace vorla::render {

const char* ShaderHeader(bool es);

// The mesh shader's variants: bit i of a variant adds kVariantDefines[i].
enum Variant : int {
    kUnlit = 1,
    kVertexColors = 2,
    kTextured = 4,
    kFloor = 8,
    kConeLight = 16,
    kHunt = 32,
};
inline constexpr int kVariantBits = 6;
extern const char* const kVariantDefines[kVariantBits];

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kMaskVertex;
extern const char* const kMaskFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace vorla::render
