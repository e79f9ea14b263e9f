#pragma once
// The renderer's shaders. Each is one body shared by desktop GL 3.3 core and GL ES 3.0 /
// WebGL 2; only the version header in front of it differs.
namespace vorla::render {

const char* ShaderHeader(bool es);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace vorla::render
