/*
 * Draws one frame's list of meshes, ground blobs and particles with OpenGL or OpenGL ES, keeping
 * the GPU copies of meshes, textures and the map between frames. Create builds the programs and
 * fixed buffers, SetTarget names the framebuffer and its size, and Draw then uploads what is new,
 * culls, sorts into instanced groups and issues the calls. Their shared state sits in Impl, where
 * asset meshes and textures are indexed by handle id less one. Shader variants are built when a
 * draw first asks for them and then kept. The GL context must be current for all of it, the
 * destructor included.
 */
#include "host/render/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <type_traits>

#include "host/render/gl_shaders.h"
#include "host/render/primitives.h"

namespace vorla::render {

namespace {

// 3 + 3 + 4 + 2 floats, so a vertex takes 48 bytes. Interleave, the runtime mesh upload in Draw
// and PointVertexAttribs must all agree on this order.
constexpr int kVertexFloats = 12;    // position, normal, colour, uv
// 16 + 4 + 4 floats, read by the shaders as six four-float attributes. PutInstance writes them and
// PointInstanceAttribs describes them, so the three change together.
constexpr int kInstanceFloats = 24;  // model matrix, tint, motion and phase
constexpr int kBlobFloats = 4;
// Draw copies ParticleInstance records byte for byte into a buffer read with this stride, so that
// struct must stay 12 floats long.
constexpr int kParticleFloats = 12;
// The hunt view's light mask over the whole map: a few texels per cell, softened by the
// linear filter, costs one texture read per pixel where a test against the fan would not.
constexpr int kMaskSize = 512;

// The look, picked so that walls (dark), floor (light), cone (brightest) and characters
// (saturated, rimmed) differ in lightness as well as hue.
// Beyond the map's edges: the flat sky of the screens, so the world reads as floating in it.
constexpr Color kClear{0.50f, 0.78f, 0.98f, 1};
constexpr Color kFloorColor{0.97f, 0.91f, 0.80f, 1};
constexpr Color kWallSide{0.27f, 0.30f, 0.55f, 1};
constexpr Color kWallTop{0.44f, 0.48f, 0.78f, 1};
constexpr Color kCrateSide{0.90f, 0.55f, 0.26f, 1};
constexpr Color kCrateTop{1.0f, 0.76f, 0.42f, 1};
constexpr Vec3 kSunColor{0.50f, 0.47f, 0.42f};
constexpr Vec3 kSky{0.56f, 0.58f, 0.68f};
constexpr Vec3 kGround{0.40f, 0.36f, 0.40f};

// A mesh on the GPU. The byte counts are the sizes of the buffers' stores, which may be larger
// than the data now in them; count alone says how many indices are drawn.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    size_t vboBytes = 0, iboBytes = 0;
};

// One built variant of the mesh shader with its uniform locations. A location is -1 where the
// variant lacks that uniform, and GL ignores a write to -1, so the same code sets the uniforms of
// every variant.
struct MeshProgram {
    GLuint id = 0;
    int64_t frame = -1;  // the frame whose shared uniforms it holds
    GLint viewProj, time, base, rim, glow, tex, shade, shadeRect, eye, sun, sunColor, sky, ground,
        mask, maskRect, floorLight, apex, outline;
};

GLuint Compile(GLenum kind, const char* body, bool es, std::string* error,
               const std::string& defines) {
    // GL joins the three strings into one source. The defines stand ahead of the body so that they
    // hold for its whole text.
    const char* parts[] = {ShaderHeader(es), defines.c_str(), body};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error != nullptr) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on failure, with the log in error if the caller gave one. The defines go to both
// stages, so the vertex and fragment shaders always agree on the variant.
GLuint Link(const char* vs, const char* fs, bool es, std::string* error,
            const std::string& defines = {}) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, es, error, defines);
    GLuint f = v != 0 ? Compile(GL_FRAGMENT_SHADER, fs, es, error, defines) : 0;
    if (f == 0) {
        // v may be 0 here, when the vertex shader itself failed; GL ignores the deletion of shader
        // 0.
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The program still holds both shaders, so this only marks them: GL frees them when the
    // program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error != nullptr) *error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Describes the vertex layout to the bound vertex array, reading from the bound array buffer:
// locations 0 to 3 start at bytes 0, 12, 24 and 40. Both must be bound before the call.
void PointVertexAttribs() {
    const auto stride = static_cast<GLsizei>(kVertexFloats * sizeof(float));
    const GLint sizes[] = {3, 3, 4, 2};
    size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[i]);
    }
}

// Points the per-instance attributes of the bound vertex array at `buffer` from `offset`.
void PointInstanceAttribs(GLuint buffer, size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(4 + i);
        // The start of a group is given through the pointer, as OpenGL ES 3 has no draw call with
        // a base instance. A group whose first instance is 10 begins at byte 10 * 24 * 4 = 960,
        // and its six attributes follow 16 bytes apart.
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(byteOffset + i * 4 * sizeof(float)));
        // Steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(4 + i, 1);
    }
}

// Creates the mesh's objects on first use, then replaces its contents. Buffers grow when needed
// and do not shrink; smaller data leaves old bytes behind it, which are not drawn because count
// covers the new indices alone.
void Fill(GpuMesh& g, const float* verts, size_t vertBytes, const uint32_t* idx, size_t count) {
    if (g.vao == 0) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        PointVertexAttribs();
    }
    glBindVertexArray(g.vao);
    // The vertex array remembers the index buffer but not the array buffer binding, so the latter
    // must be bound again before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const size_t idxBytes = count * sizeof(uint32_t);
    // Same size as before (the cone's fan every time): rewrite in place.
    if (vertBytes <= g.vboBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertBytes), verts);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertBytes), verts, GL_DYNAMIC_DRAW);
        g.vboBytes = vertBytes;
    }
    if (idxBytes <= g.iboBytes) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(idxBytes), idx);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idxBytes), idx,
                     GL_DYNAMIC_DRAW);
        g.iboBytes = idxBytes;
    }
    g.count = static_cast<GLsizei>(count);
}

// Indices the GPU would follow out of the vertex buffer: such a mesh is drawn as nothing.
template <class Index>
size_t DrawableIndexCount(const std::vector<Index>& indices, size_t vertices) {
    // One bad index rejects the whole mesh, since the result is the count for all of it. Otherwise
    // a tail that makes no full triangle is cut off: 8 indices give 6.
    for (Index i : indices) {
        if constexpr (std::is_signed_v<Index>) {
            if (i < 0) return 0;
        }
        if (static_cast<size_t>(i) >= vertices) return 0;
    }
    return indices.size() - indices.size() % 3;
}

void Free(GpuMesh& g) {
    if (g.vao == 0) return;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    // Clearing the handles makes a second Free harmless, and clearing the sizes makes the next
    // Fill allocate new stores instead of writing into deleted ones.
    g = {};
}

// Flattens the vertices into the order PointVertexAttribs describes. These meshes carry no texture
// coordinates, so the last two floats are zero. The caller's vector is reused to spare an
// allocation per mesh.
void Interleave(const models::MeshData& m, std::vector<float>& out) {
    out.clear();
    for (const auto& v : m.vertices) {
        out.insert(out.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                               v.normal.z, v.color.r, v.color.g, v.color.b, v.color.a, 0, 0});
    }
}

// Writes exactly kInstanceFloats floats, so out must have room for 24. The last two are padding
// that fills up the sixth attribute.
void PutInstance(float* out, const Mat4& world, Color tint, float motion, float phase) {
    std::copy_n(world.m, 16, out);
    out[16] = tint.r, out[17] = tint.g, out[18] = tint.b, out[19] = tint.a;
    out[20] = motion, out[21] = phase, out[22] = 0, out[23] = 0;
}

// Paints the faces of a block that look up in its top colour.
models::MeshData Block(Vec3 size, Color side, Color top, float bevel) {
    models::MeshData m = BoxMesh(size, side, bevel);
    for (auto& v : m.vertices) {
        // For a unit normal this takes in slopes up to 60 degrees from level, so a face tilted by
        // 45 degrees, with y about 0.71, gets the top colour too.
        if (v.normal.y > 0.5f) v.color = top;
    }
    return m;
}

}  // namespace

struct GlBackend::Impl {
    bool es = false;
    // Indexed by the variant's key, whose bits choose the defines.
    std::array<MeshProgram, 1 << kVariantBits> variants{};
    // Remembers a variant that would not build, so that Draw does not compile it again for every
    // draw that asks.
    std::array<bool, 1 << kVariantBits> variantFailed{};
    std::string variantError;
    // Counts the frames drawn with a valid view. It is raised before use, so the first such frame
    // is 1 and no program, starting at -1, seems up to date.
    int64_t frame = 0;
    GLuint blobProgram = 0, particleProgram = 0, maskProgram = 0;
    GLint maskRectLoc = -1;
    GLuint maskFbo = 0, maskTexture = 0;
    GLint blobViewProj = -1, partViewProj = -1, partRight = -1, partUp = -1;

    // Asset meshes and their bounds grow together, one entry each per mesh, and the textures
    // follow the same rule: the entry for handle id n is at n - 1.
    std::vector<GpuMesh> assetMeshes;
    std::vector<Vec4> assetBounds;  // bounding sphere in the mesh's space: centre, radius
    std::vector<GpuMesh> runtimeMeshes;
    RuntimeMeshSlots slots;
    std::vector<GLuint> textures;

    // The static world of the current grid.
    uint64_t gridRevision = ~uint64_t{0};
    GpuMesh floor, wall, crate;
    // One buffer for the whole map: the walls' instances, then the crates', then a single identity
    // instance for the floor. With 10 walls and 4 crates they start at 0, 10 and 14.
    GLuint worldInstances = 0;
    int wallCount = 0, crateCount = 0;
    GLuint shadeTexture = 0;
    // Least x, least z, width and depth of the ground that the shade texture covers.
    float shadeRect[4] = {0, 0, 1, 1};
    bool hasFloor = false;

    GLuint instanceVbo = 0;
    size_t instanceBytes = 0;
    GLuint quadVbo = 0, blobVao = 0, blobVbo = 0, particleVao = 0, particleVbo = 0;
    size_t blobBytes = 0, particleBytes = 0;

    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    // The size the multisampled storage was last made for; 0 means there is none yet.
    int msaaW = 0, msaaH = 0;
    GLuint target = 0;
    int width = 1, height = 1;

    // Per-frame scratch, kept between frames.
    std::vector<float> instanceData;
    // Indexed by the draw's place in the frame's list, as runtimeSlot is; a draw that is left out
    // still has an entry.
    std::vector<uint64_t> keys;
    // The places of the kept draws in that list, in the order they will be drawn.
    std::vector<uint32_t> order;
    std::vector<size_t> runtimeSlot;
    std::vector<float> blobData;
    std::vector<float> scratch;
    std::vector<uint32_t> scratchIdx;
    // A stretch of neighbouring instances in the sorted instance buffer that goes out as one
    // instanced call.
    struct Group {
        uint64_t key;
        uint32_t first;  // first instance
        uint32_t count;
        uint32_t draw;  // one draw of the group, for its mesh and material
    };
    std::vector<Group> groups;
};

namespace {

// Replaces the buffer's contents for this frame. The buffer keeps its name, so vertex arrays that
// point into it stay valid.
void Stream(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Growing to at least double keeps a slowly rising count from changing the size every frame.
    // From 1000 bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // A fresh store every frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Rebuilds everything that depends on the grid: the three meshes, their instances and the shade
// texture with its rectangle. An empty grid leaves hasFloor false, and Draw then skips the walls,
// the crates and the floor.
void BuildWorld(GlBackend::Impl& s, const MapGrid& g) {
    Free(s.floor);
    Free(s.wall);
    Free(s.crate);
    s.wallCount = s.crateCount = 0;
    s.hasFloor = g.columns > 0 && g.rows > 0;
    if (!s.hasFloor) return;
    models::MeshData floor;
    std::vector<float> inst;
    std::vector<float> crates;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const Cell k = g.At(c, r);
            if (k == Cell::Outside) continue;
            const Vec3 centre = g.CellCentre(c, r);
            // One quad for each run of floor along a row.
            if (g.At(c - 1, r) == Cell::Outside) {
                // A run starts at a cell whose left neighbour is Outside and ends before the next
                // such cell. Both tests step past the row's ends, so At has to answer Outside
                // there or the search would not stop. Walls and crates count as part of the run,
                // so the floor goes on under them.
                int end = c;
                while (g.At(end + 1, r) != Cell::Outside)
                    ++end;
                const float run = static_cast<float>(end - c + 1) * g.cell;
                // The quad takes half sizes and is centred on the run, not on its first cell. Four
                // cells of size 2 make a run of 8: half width 4, with the centre moved (8 - 2) / 2
                // = 3 to the right.
                Append(floor, QuadMesh(run / 2, g.cell / 2, kFloorColor),
                       centre + Vec3((run - g.cell) / 2, 0, 0));
            }
            float one[kInstanceFloats];
            if (k == Cell::Wall) {
                PutInstance(
                    one,
                    Mat4::TRS(centre + Vec3(0, g.wallHeight / 2, 0), Quat::Identity(), Vec3::One()),
                    Color::White(), 0, 0);
                inst.insert(inst.end(), one, one + kInstanceFloats);
                ++s.wallCount;
            } else if (k == Cell::Crate) {
                // A little turn per crate keeps a row of them from looking stamped.
                const float turn = std::sin(centre.x * 3.1f + centre.z * 1.7f) * 6.0f;
                // The turn lies between -6 and 6 and comes from the crate's place alone, so
                // building the same grid again gives the same turns.
                PutInstance(one,
                            Mat4::TRS(centre + Vec3(0, g.crateHeight / 2, 0),
                                      Quat::Euler(0, turn, 0), Vec3::One()),
                            Color::White(), 0, 0);
                crates.insert(crates.end(), one, one + kInstanceFloats);
                ++s.crateCount;
            }
        }
    }
    // Crates were gathered apart because the cells mix both kinds, while each kind needs one
    // unbroken stretch of instances. Draw finds the crates at wallCount and the floor's instance
    // at wallCount + crateCount.
    inst.insert(inst.end(), crates.begin(), crates.end());
    float identity[kInstanceFloats];
    PutInstance(identity, Mat4::Identity(), Color::White(), 0, 0);
    inst.insert(inst.end(), identity, identity + kInstanceFloats);
    // The buffer is made once and refilled for later grids, unlike the meshes, which are freed
    // above.
    if (s.worldInstances == 0) glGenBuffers(1, &s.worldInstances);
    glBindBuffer(GL_ARRAY_BUFFER, s.worldInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(float)), inst.data(),
                 GL_STATIC_DRAW);

    auto upload = [&](GpuMesh& gm, const models::MeshData& m) {
        Interleave(m, s.scratch);
        Fill(gm, s.scratch.data(), s.scratch.size() * sizeof(float), m.indices.data(),
             m.indices.size());
    };
    upload(s.floor, floor);
    upload(s.wall, Block({g.cell, g.wallHeight, g.cell}, kWallSide, kWallTop, g.cell * 0.05f));
    models::MeshData crate = Block({g.cell * 0.78f, g.crateHeight * 0.96f, g.cell * 0.78f},
                                   kCrateSide, kCrateTop, g.cell * 0.07f);
    // A band round the middle, like the hoop of a barrel crate.
    Append(crate,
           Block({g.cell * 0.82f, g.crateHeight * 0.16f, g.cell * 0.82f}, {0.72f, 0.38f, 0.18f, 1},
                 {0.82f, 0.48f, 0.24f, 1}, g.cell * 0.03f),
           {0, 0, 0});
    upload(s.crate, crate);

    constexpr int kPerCell = 8;
    FloorShade shade = BakeFloorShade(g, kTowardSun, kPerCell);
    // The tiles' checker goes into the same texels: one read per pixel for both.
    for (int ty = 0; ty < shade.height; ++ty) {
        for (int tx = 0; tx < shade.width; ++tx) {
            // Every second cell is darkened, as on a chessboard. Texel (9, 3) lies in cell (1, 0),
            // whose sum is odd, so it is changed.
            if ((tx / kPerCell + ty / kPerCell) % 2 == 0) continue;
            auto& t = shade.texels[static_cast<size_t>(ty * shade.width + tx)];
            // About four per cent darker: 255 becomes 244 and 200 becomes 191. The product is
            // worked out as an int, so it does not overflow the byte.
            t = static_cast<uint8_t>(t * 244 / 255);
        }
    }
    if (s.shadeTexture == 0) glGenTextures(1, &s.shadeTexture);
    glBindTexture(GL_TEXTURE_2D, s.shadeTexture);
    // The rows are packed, one byte a texel. GL's default alignment of four would misread rows
    // whose width is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, shade.width, shade.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 shade.texels.data());
    // The texture has no mipmaps, and GL's default minifying filter needs them, so this has to be
    // set for the texture to be readable at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The grid is centred on the origin: a half width of 10 gives a least x of -10 and a width of
    // 20.
    s.shadeRect[0] = -g.HalfWidth();
    s.shadeRect[1] = -g.HalfDepth();
    s.shadeRect[2] = g.HalfWidth() * 2;
    s.shadeRect[3] = g.HalfDepth() * 2;
}

}  // namespace

// The field of view is vertical. On a screen narrower than 540 by 960 it is widened so that the
// same width of the scene stays in view instead of the sides being cut off. Sizes below 1 count as
// 1, which keeps the aspect from dividing by zero.
Mat4 ViewProjectionFor(const ViewItem& view, int width, int height) {
    const float aspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    constexpr float kReference = 540.0f / 960.0f;
    float fov = view.fieldOfView;
    if (aspect < kReference) {
        // The half width seen at the reference shape, at distance 1. For 60 degrees it is 0.577 *
        // 0.5625 = 0.325; at an aspect of 0.45 the half height becomes 0.325 / 0.45 = 0.722, a
        // field of about 71.6 degrees.
        const float across = std::tan(fov * kDeg2Rad * 0.5f) * kReference;
        fov = 2 * std::atan(across / aspect) * kRad2Deg;
    }
    return Mat4::Perspective(fov, aspect, view.nearClip, view.farClip) *
           Mat4::View(view.position, view.rotation);
}

GlBackend::GlBackend() : impl_(std::make_unique<Impl>()) {}

// Compiles every combination of the variant bits, whether or not a material asks for it, and stops
// at the first that fails. Those already built are kept for drawing.
bool GlBackend::BuildAllVariants(std::string* error) {
    for (int key = 0; key < (1 << kVariantBits); ++key) {
        if (Variant(key) == nullptr) {
            if (error != nullptr) *error = impl_->variantError;
            return false;
        }
    }
    return true;
}

// Returns the program for a key, building it on the first request, or null if it does not build.
// The result is a MeshProgram behind a void pointer, since that type is private to this source;
// Draw casts it back. The key must be below 1 << kVariantBits.
const void* GlBackend::Variant(int key) {
    Impl& s = *impl_;
    MeshProgram& m = s.variants[static_cast<size_t>(key)];
    if (m.id != 0 || s.variantFailed[static_cast<size_t>(key)]) return m.id != 0 ? &m : nullptr;
    std::string defines;
    // Each set bit adds its own define: key 5 takes numbers 0 and 2.
    for (int bit = 0; bit < kVariantBits; ++bit) {
        if ((key & (1 << bit)) != 0) defines += kVariantDefines[bit];
    }
    m.id = Link(kMeshVertex, kMeshFragment, s.es, &s.variantError, defines);
    if (m.id == 0) {
        s.variantFailed[static_cast<size_t>(key)] = true;
        return nullptr;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(m.id, n); };
    m.viewProj = loc("uViewProj"), m.time = loc("uTime"), m.base = loc("uBase");
    m.rim = loc("uRim"), m.glow = loc("uGlow"), m.tex = loc("uTex");
    m.shade = loc("uShade"), m.shadeRect = loc("uShadeRect");
    m.eye = loc("uEye"), m.sun = loc("uSun"), m.sunColor = loc("uSunColor"), m.sky = loc("uSky");
    m.ground = loc("uGround"), m.mask = loc("uMask"), m.maskRect = loc("uMaskRect");
    m.floorLight = loc("uFloorLight"), m.apex = loc("uApex"), m.outline = loc("uOutline");
    // Sampler units belong to the program, so setting them once is enough: 0 for the material's
    // texture, 1 for the floor shade and 2 for the hunt mask. Draw binds its textures to these
    // same units.
    glUseProgram(m.id);
    glUniform1i(m.tex, 0);
    glUniform1i(m.shade, 1);
    glUniform1i(m.mask, 2);
    return &m;
}

// Returns null with a message in error if a shader fails; the half-built backend then frees
// itself, as the destructor copes with handles that are still 0.
std::unique_ptr<GlBackend> GlBackend::Create(std::string* error, int samples) {
    std::unique_ptr<GlBackend> b(new GlBackend());
    Impl& s = *b->impl_;
    s.es = !epoxy_is_desktop_gl();
    // The plainest variant proves the shaders build here; the rest are built on first use.
    if (b->Variant(0) == nullptr) {
        if (error != nullptr) *error = b->impl_->variantError;
        return nullptr;
    }
    s.blobProgram = Link(kBlobVertex, kBlobFragment, s.es, error);
    // Linked only if the blob program did, so the one test below covers both and error keeps the
    // first message.
    s.particleProgram =
        s.blobProgram != 0 ? Link(kParticleVertex, kParticleFragment, s.es, error) : 0;
    if (s.particleProgram == 0) return nullptr;
    s.maskProgram = Link(kMaskVertex, kMaskFragment, s.es, error);
    if (s.maskProgram == 0) return nullptr;
    s.maskRectLoc = glGetUniformLocation(s.maskProgram, "uMaskRect");
    glGenTextures(1, &s.maskTexture);
    glBindTexture(GL_TEXTURE_2D, s.maskTexture);
    // Storage only: Draw clears the mask before filling it in a hunt frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kMaskSize, kMaskSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &s.maskFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.maskFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.maskTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.blobViewProj = glGetUniformLocation(s.blobProgram, "uViewProj");
    s.partViewProj = glGetUniformLocation(s.particleProgram, "uViewProj");
    s.partRight = glGetUniformLocation(s.particleProgram, "uRight");
    s.partUp = glGetUniformLocation(s.particleProgram, "uUp");

    glGenBuffers(1, &s.instanceVbo);
    // The corners in triangle strip order, shared by blobs and particles.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &s.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // Location 0 steps through the quad's corners; the locations after it hold one record per
    // instance, cut into groups of four floats. That makes one such attribute for a blob and three
    // for a particle.
    auto billboardVao = [&](GLuint& vao, GLuint& vbo, int floats) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        for (GLuint i = 0; i < static_cast<GLuint>(floats / 4); ++i) {
            glEnableVertexAttribArray(1 + i);
            glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(floats * sizeof(float)),
                                  reinterpret_cast<const void*>(i * 4 * sizeof(float)));
            glVertexAttribDivisor(1 + i, 1);
        }
    };
    billboardVao(s.blobVao, s.blobVbo, kBlobFloats);
    billboardVao(s.particleVao, s.particleVbo, kParticleFloats);
    glBindVertexArray(0);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (samples == kAutoSamples) {
        // A software rasteriser pays for every sample on the CPU: there the edges stay plain.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString may return null, and building a std::string from null is undefined.
        const std::string name = renderer != nullptr ? renderer : "";
        const bool software = name.find("llvmpipe") != std::string::npos ||
                              name.find("softpipe") != std::string::npos ||
                              name.find("SwiftShader") != std::string::npos;
        samples = software ? 0 : 4;
    }
    // Asking for more samples than the driver offers would make the storage call fail.
    b->samples_ = std::min(samples, static_cast<int>(maxSamples));
    // A single sample smooths nothing. 0 tells SetTarget and Draw to go straight to the target
    // without the extra framebuffer and copy.
    if (b->samples_ < 2) b->samples_ = 0;
    // Room for 4096 instances from the start, so that ordinary frames do not allocate; larger
    // frames still grow the vectors.
    s.instanceData.reserve(4096 * kInstanceFloats);
    s.keys.reserve(4096);
    s.order.reserve(4096);
    s.runtimeSlot.reserve(4096);
    s.groups.reserve(512);
    s.blobData.reserve(512 * kBlobFloats);
    return b;
}

// Handles never created are 0, and GL ignores 0 in all these delete calls, so nothing needs
// testing first.
GlBackend::~GlBackend() {
    Impl& s = *impl_;
    for (auto& g : s.assetMeshes)
        Free(g);
    for (auto& g : s.runtimeMeshes)
        Free(g);
    Free(s.floor);
    Free(s.wall);
    Free(s.crate);
    for (GLuint t : s.textures)
        glDeleteTextures(1, &t);
    const GLuint buffers[] = {s.worldInstances, s.instanceVbo, s.quadVbo, s.blobVbo, s.particleVbo};
    glDeleteBuffers(5, buffers);
    const GLuint vaos[] = {s.blobVao, s.particleVao};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(1, &s.shadeTexture);
    glDeleteFramebuffers(1, &s.msaaFbo);
    glDeleteRenderbuffers(1, &s.msaaColor);
    glDeleteRenderbuffers(1, &s.msaaDepth);
    for (const MeshProgram& p : s.variants)
        glDeleteProgram(p.id);
    glDeleteProgram(s.maskProgram);
    glDeleteTextures(1, &s.maskTexture);
    glDeleteFramebuffers(1, &s.maskFbo);
    glDeleteProgram(s.blobProgram);
    glDeleteProgram(s.particleProgram);
}

// Must be called before Draw when the target or its size changes. The multisampled storage is
// remade only for a new size, so switching between targets of one size costs nothing.
void GlBackend::SetTarget(uint32_t framebuffer, int width, int height) {
    Impl& s = *impl_;
    s.target = framebuffer;
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    if (samples_ == 0 || (s.msaaW == s.width && s.msaaH == s.height)) return;
    if (s.msaaFbo == 0) {
        glGenFramebuffers(1, &s.msaaFbo);
        glGenRenderbuffers(1, &s.msaaColor);
        glGenRenderbuffers(1, &s.msaaDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, s.width, s.height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, s.width,
                                     s.height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.msaaDepth);
    // If the driver refuses the combination, smoothing is switched off for this backend and Draw
    // renders directly into the target.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) samples_ = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.msaaW = s.width;
    s.msaaH = s.height;
}

// The steps depend on one another: culling reads bounds made by the upload, grouping needs the
// runtime slots, and the mask must be ready before any mesh reads it. Without a valid view the
// uploads still happen and the target is cleared, but no scene is drawn into it.
void GlBackend::Draw(const FrameInput& frame) {
    Impl& s = *impl_;
    stats_ = {};
    const RenderList& list = frame.list;

    // New meshes and textures since the last frame.
    while (s.assetMeshes.size() < frame.assets.MeshCount()) {
        // Handle ids start at 1 and 0 means none, so the next mesh to fetch has id size + 1. An
        // asset is uploaded once; changing it later under the same id would not reach the GPU.
        const auto* m =
            frame.assets.Mesh(MeshHandle{static_cast<uint32_t>(s.assetMeshes.size() + 1)});
        GpuMesh g;
        Interleave(*m, s.scratch);
        Fill(g, s.scratch.data(), s.scratch.size() * sizeof(float), m->indices.data(),
             DrawableIndexCount(m->indices, m->vertices.size()));
        s.assetMeshes.push_back(g);
        Vec3 lo{1e30f, 1e30f, 1e30f};
        Vec3 hi{-1e30f, -1e30f, -1e30f};
        for (const auto& v : m->vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                  std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                  std::max(hi.z, v.position.z)};
        }
        // The sphere sits at the middle of the bounding box and reaches its corner, with some
        // margin. A box from -1 to 1 has a corner distance of 1.73, giving a radius of 1.73 * 1.2
        // + 0.3 = 2.38.
        const Vec3 centre = m->vertices.empty() ? Vec3() : (lo + hi) * 0.5f;
        // Room for the idle motions, which lift and swell a mesh a little.
        const float radius = m->vertices.empty() ? 0 : Vec3::Distance(hi, centre) * 1.2f + 0.3f;
        s.assetBounds.push_back({centre.x, centre.y, centre.z, radius});
    }
    while (s.textures.size() < frame.assets.TextureCount()) {
        const TextureData* t =
            frame.assets.Texture(TextureHandle{static_cast<uint32_t>(s.textures.size() + 1)});
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // With four bytes a texel every row is a multiple of four, so the unpack alignment
        // BuildWorld may have changed makes no difference here.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        s.textures.push_back(id);
    }
    // Building the map is costly, so the revision decides; the grid itself is not compared.
    if (s.gridRevision != frame.gridRevision) {
        BuildWorld(s, frame.grid);
        s.gridRevision = frame.gridRevision;
    }

    // What the camera sees: meshes wholly outside the view are left out here, on the CPU,
    // which a software rasteriser would otherwise transform and clip one triangle at a time.
    std::array<Vec4, 6> planes{};
    if (list.view.valid) {
        viewProjection_ = ViewProjectionFor(list.view, s.width, s.height);
        const Mat4& m = viewProjection_;
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            // A point is inside when each of its clip coordinates lies between -w and w, so the
            // planes are the matrix's last row plus or minus another row. For i = 3 that is row 1
            // with a minus sign, the top plane. The normals point inwards.
            Vec4 p{m.at(3, 0) + sign * m.at(row, 0), m.at(3, 1) + sign * m.at(row, 1),
                   m.at(3, 2) + sign * m.at(row, 2), m.at(3, 3) + sign * m.at(row, 3)};
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            // Dividing all four parts by the normal's length turns the plane test into a distance
            // in world units, which can be compared with a radius.
            planes[static_cast<size_t>(i)] = {p.x / len, p.y / len, p.z / len, p.w / len};
        }
    }
    auto visible = [&](const DrawItem& d) {
        // Needs a mesh id that is neither 0 nor beyond the uploaded meshes; the loop below checks
        // that before it calls this.
        const Vec4& b = s.assetBounds[d.mesh.id - 1];
        const Mat4& w = d.world;
        const Vec3 c{w.m[0] * b.x + w.m[4] * b.y + w.m[8] * b.z + w.m[12],
                     w.m[1] * b.x + w.m[5] * b.y + w.m[9] * b.z + w.m[13],
                     w.m[2] * b.x + w.m[6] * b.y + w.m[10] * b.z + w.m[14]};
        // The largest of the three axis scales, so the sphere still holds the mesh when it is
        // stretched unevenly.
        const float scale = std::max({Vec3(w.m[0], w.m[1], w.m[2]).Magnitude(),
                                      Vec3(w.m[4], w.m[5], w.m[6]).Magnitude(),
                                      Vec3(w.m[8], w.m[9], w.m[10]).Magnitude()});
        for (const Vec4& p : planes) {
            // The whole sphere must be behind one plane. With a radius of 2 and a scale of 1.5 the
            // centre has to be more than 3 outside. A mesh near a corner of the view may be kept
            // although it does not show, which costs time but no pixels.
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -b.w * scale) return false;
        }
        return true;
    };

    // Sort the draws into groups of one mesh and one material, opaque first.
    s.keys.clear();
    s.order.clear();
    s.runtimeSlot.clear();
    // Every pass through this loop adds one entry to keys and one to runtimeSlot, also for draws
    // left out, so both can be read by draw index. Only kept draws enter order.
    for (uint32_t i = 0; i < list.draws.size(); ++i) {
        const DrawItem& d = list.draws[i];
        uint64_t meshKey = d.mesh.id;
        size_t slot = 0;
        if (d.runtimeMesh != nullptr) {
            // Gives the slot whose buffers serve this mesh and says whether its data has to be
            // sent again.
            const auto use = s.slots.Use(*d.runtimeMesh);
            slot = use.slot;
            if (s.runtimeMeshes.size() <= slot) s.runtimeMeshes.resize(slot + 1);
            if (use.upload) {
                const Mesh& rm = **d.runtimeMesh;
                s.scratch.clear();
                for (size_t v = 0; v < rm.Vertices().size(); ++v) {
                    const Vec3 p = rm.Vertices()[v];
                    const Vec2 uv = v < rm.UVs().size() ? rm.UVs()[v] : Vec2();
                    // Runtime meshes get a normal pointing straight up and white as their colour;
                    // a vertex without a texture coordinate gets zero.
                    s.scratch.insert(s.scratch.end(),
                                     {p.x, p.y, p.z, 0, 1, 0, 1, 1, 1, 1, uv.x, uv.y});
                }
                s.scratchIdx.assign(rm.Triangles().begin(), rm.Triangles().end());
                Fill(s.runtimeMeshes[slot], s.scratch.data(), s.scratch.size() * sizeof(float),
                     s.scratchIdx.data(), DrawableIndexCount(rm.Triangles(), rm.Vertices().size()));
                ++stats_.runtimeUploads;
            }
            // Bit 31 keeps runtime slots apart from asset ids: slot 5 and asset mesh 5 must not
            // fall into one group.
            meshKey = (uint64_t{1} << 31) | slot;
        } else if (d.mesh.id == 0 || d.mesh.id > s.assetMeshes.size()) {
            s.runtimeSlot.push_back(0);
            // A filler that keeps the indices in step. It is not looked at again, as this draw is
            // not in order.
            s.keys.push_back(~uint64_t{0});
            continue;
        }
        // Runtime meshes have no stored bounds, so they are not culled.
        if (d.runtimeMesh == nullptr && list.view.valid && !visible(d)) {
            s.runtimeSlot.push_back(0);
            s.keys.push_back(~uint64_t{0});
            continue;
        }
        const MaterialDesc& mat = frame.assets.Material(d.material);
        const uint64_t pass = mat.blend == Blend::Opaque ? 0 : mat.blend == Blend::Alpha ? 1 : 2;
        s.runtimeSlot.push_back(slot);
        // From the top: two bits of pass, the material from bit 32, the mesh below it. Sorting by
        // this number puts opaque before alpha before the last pass, then groups by material and
        // then by mesh. A material id must stay below 2^30 or it would run into the pass.
        s.keys.push_back(pass << 62 | uint64_t{d.material.id} << 32 | meshKey);
        s.order.push_back(i);
    }
    // Ties keep the scene's order, so see-through instances do not swap from frame to frame.
    std::sort(s.order.begin(), s.order.end(), [&](uint32_t a, uint32_t b) {
        return s.keys[a] != s.keys[b] ? s.keys[a] < s.keys[b] : a < b;
    });
    s.instanceData.resize(s.order.size() * kInstanceFloats);
    s.groups.clear();
    for (uint32_t n = 0; n < s.order.size(); ++n) {
        const uint32_t i = s.order[n];
        const DrawItem& d = list.draws[i];
        // Instances are written in sorted order, so the members of a group lie side by side. Tint,
        // motion and phase are kept per instance and therefore do not split a group.
        PutInstance(&s.instanceData[n * kInstanceFloats], d.world, d.tint,
                    static_cast<float>(d.motion), d.phase);
        // Keys A, A, B give two groups: first 0 with count 2, and first 2 with count 1.
        if (s.groups.empty() || s.groups.back().key != s.keys[i]) {
            s.groups.push_back({s.keys[i], n, 0, i});
        }
        ++s.groups.back().count;
    }
    Stream(s.instanceVbo, s.instanceBytes, s.instanceData.data(),
           s.instanceData.size() * sizeof(float));

    // The hunt view's mask: the player's cone from above, over the map (or around the cone).
    float maskRect[4] = {s.shadeRect[0], s.shadeRect[1], s.shadeRect[2], s.shadeRect[3]};
    // Without a map there is no rectangle to cover, so a square 48 units wide is centred on the
    // cone's apex. An apex at (10, 5) gives the least corner (-14, -19).
    if (!s.hasFloor && list.playerCone.valid) {
        maskRect[0] = list.playerCone.xz[0].x - 24;
        maskRect[1] = list.playerCone.xz[0].y - 24;
        maskRect[2] = maskRect[3] = 48;
    }
    if (list.hunt) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.maskFbo);
        glViewport(0, 0, kMaskSize, kMaskSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // Black means unlit; if no player cone is in the list, the whole mask stays so.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const auto& g : s.groups) {
            const DrawItem& d = list.draws[g.draw];
            // Looks for the player's cone among the groups, through the one draw that stands for
            // each. The loop ends after the first match, so one cone makes the mask.
            if (d.cone != ConeRole::PlayerCone || d.runtimeMesh == nullptr) continue;
            glUseProgram(s.maskProgram);
            glUniform4fv(s.maskRectLoc, 1, maskRect);
            const GpuMesh& gm = s.runtimeMeshes[s.runtimeSlot[g.draw]];
            glBindVertexArray(gm.vao);
            PointInstanceAttribs(s.instanceVbo, g.first * kInstanceFloats * sizeof(float));
            glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr, 1);
            ++stats_.drawCalls;
            break;
        }
    }

    // Target and camera.
    const bool msaa = samples_ > 0;
    glBindFramebuffer(GL_FRAMEBUFFER, msaa ? s.msaaFbo : s.target);
    glViewport(0, 0, s.width, s.height);
    const Color clear = clear_.value_or(kClear);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (list.view.valid) {
        // A new number makes every variant's shared uniforms stale, so each is refreshed when this
        // frame first uses it.
        ++s.frame;
        const Vec3 sun = kTowardSun.Normalized();
        const MeshProgram* current = nullptr;
        // Switches to the variant a draw needs; its shared uniforms are set once a frame.
        auto use = [&](int key) -> const MeshProgram* {
            // The hunt bit is added here, in one place, so the world, the floor and the scene's
            // meshes all switch together.
            if (list.hunt) key |= kHunt;
            auto* m = static_cast<const MeshProgram*>(Variant(key));
            if (m == nullptr) return nullptr;
            if (m != current) glUseProgram(m->id);
            current = m;
            if (m->frame == s.frame) return m;
            // Variant hands out a const pointer, so the entry is found again by its place in the
            // array in order to mark it.
            s.variants[static_cast<size_t>(m - s.variants.data())].frame = s.frame;
            glUniformMatrix4fv(m->viewProj, 1, GL_FALSE, viewProjection_.m);
            // Wrapped at 3600 before it becomes a float, because a float's steps grow coarser as
            // the number grows and slow the shader's motion into jerks.
            glUniform1f(m->time, static_cast<float>(std::fmod(list.time, 3600.0)));
            glUniform3f(m->eye, list.view.position.x, list.view.position.y, list.view.position.z);
            glUniform3f(m->sun, sun.x, sun.y, sun.z);
            glUniform3f(m->sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
            glUniform3f(m->sky, kSky.x, kSky.y, kSky.z);
            glUniform3f(m->ground, kGround.x, kGround.y, kGround.z);
            glUniform4fv(m->shadeRect, 1, s.shadeRect);
            glUniform4fv(m->maskRect, 1, maskRect);
            // With no cone the apex is put far beyond any map.
            const Vec2 apex = list.playerCone.valid ? list.playerCone.xz[0] : Vec2(1e6f, 1e6f);
            glUniform2f(m->apex, apex.x, apex.y);
            // What the toon light gives a surface facing straight up.
            const float band = sun.y > 0.62f ? 1.0f : sun.y > 0.06f ? 0.62f : 0.0f;
            // An upward normal meets the sun at sun.y, so that alone picks the band. At 0.3 the
            // band is 0.62, and red comes to 0.56 + 0.50 * 0.62 = 0.87.
            glUniform3f(m->floorLight, kSky.x + kSunColor.x * band, kSky.y + kSunColor.y * band,
                        kSky.z + kSunColor.z * band);
            return m;
        };
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, s.maskTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, s.shadeTexture);
        // Unit 0 has to be the active one from here on, because the material step binds its
        // texture to whichever unit is active.
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);

        // False when this material's variant does not build here: the draw is left out.
        auto material = [&](const MaterialDesc& mat, int extraFlags) {
            int key = extraFlags;
            if (mat.shading == Shading::Unlit) key |= kUnlit;
            if (mat.vertexColors) key |= kVertexColors;
            // A texture id that has not been uploaded falls back to the untextured variant.
            const bool textured = mat.texture && mat.texture.id <= s.textures.size();
            if (textured) key |= kTextured;
            // Replaces the key instead of adding to it: a cone light takes none of the other
            // material bits, nor the extra flags.
            if (mat.coneLight) key = kConeLight;
            const MeshProgram* m = use(key);
            if (m == nullptr) return false;
            if (textured) glBindTexture(GL_TEXTURE_2D, s.textures[mat.texture.id - 1]);
            // Set for every draw, since materials that share a variant also share these uniforms.
            glUniform4f(m->base, mat.baseColor.r, mat.baseColor.g, mat.baseColor.b,
                        mat.baseColor.a);
            glUniform4f(m->rim, mat.rimColor.r, mat.rimColor.g, mat.rimColor.b, mat.rim);
            glUniform1f(m->glow, mat.glow);
            glUniform1f(m->outline, mat.outline);
            return true;
        };
        auto drawStatic = [&](GpuMesh& g, size_t firstInstance, int count, int flags) {
            if (g.vao == 0 || count == 0) return;
            MaterialDesc look;
            // Block painted the sides and tops into the vertices, and the floor quads carry their
            // colour there too.
            look.vertexColors = true;
            look.rim = 0.12f;
            if (!material(look, flags)) return;
            glBindVertexArray(g.vao);
            PointInstanceAttribs(s.worldInstances, firstInstance * kInstanceFloats * sizeof(float));
            glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, count);
            ++stats_.drawCalls;
            stats_.instances += count;
        };
        // Blocks first and the floor after every opaque thing, so the floor's pixels hidden
        // under them fail the depth test before they are shaded. The blocks are closed, wound
        // clockwise seen from outside, so their far sides are skipped.
        if (s.hasFloor) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            drawStatic(s.wall, 0, s.wallCount, 0);
            drawStatic(s.crate, static_cast<size_t>(s.wallCount), s.crateCount, 0);
            glDisable(GL_CULL_FACE);
        }

        uint64_t pass = 0;
        bool blobsDrawn = false;
        // Draws the floor and then the blobs on it, once a frame: after the last opaque group and
        // before the first see-through one.
        auto drawBlobs = [&] {
            blobsDrawn = true;
            if (s.hasFloor)
                drawStatic(s.floor, static_cast<size_t>(s.wallCount + s.crateCount), 1, kFloor);
            s.blobData.clear();
            for (const BlobItem& b : list.blobs)
                s.blobData.insert(s.blobData.end(), {b.position.x, b.position.z, b.radius, 1});
            if (s.blobData.empty()) return;
            Stream(s.blobVbo, s.blobBytes, s.blobData.data(), s.blobData.size() * sizeof(float));
            glUseProgram(s.blobProgram);
            glUniformMatrix4fv(s.blobViewProj, 1, GL_FALSE, viewProjection_.m);
            glEnable(GL_BLEND);
            // Source factor one: the shader's colour counts as already multiplied by its alpha.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blobs are tested against depth but do not write it, so they do not hide what is
            // drawn later.
            glDepthMask(GL_FALSE);
            glBindVertexArray(s.blobVao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.blobs.size()));
            ++stats_.drawCalls;
            // The blob program is now in use, so the next mesh draw must bind its own even if it
            // is the same variant as before. The early return above skips this because no program
            // was changed.
            current = nullptr;
        };
        for (const auto& g : s.groups) {
            const uint64_t groupPass = g.key >> 62;
            // The groups are sorted by pass, so the state changes at most twice: to alpha and to
            // additive blending.
            if (groupPass != pass || (!blobsDrawn && groupPass > 0)) {
                if (!blobsDrawn) drawBlobs();
                pass = groupPass;
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                if (pass == 2) {
                    // Pure addition, where drawing order does not affect the result.
                    glBlendFunc(GL_ONE, GL_ONE);
                } else {
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            const DrawItem& d = list.draws[g.draw];
            const MaterialDesc& mat = frame.assets.Material(d.material);
            // The group is passed over, while the rest of the frame is still drawn.
            if (!material(mat, 0)) continue;
            const GpuMesh& gm = d.runtimeMesh != nullptr ? s.runtimeMeshes[s.runtimeSlot[g.draw]]
                                                         : s.assetMeshes[d.mesh.id - 1];
            if (mat.coneLight) {
                // The fan lies on the floor: pull it forward in depth instead of lifting it.
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Negative values move the fan towards the camera in the depth test, so it wins
                // over the floor in the same plane without shifting on the screen.
                glPolygonOffset(-2, -8);
            }
            glBindVertexArray(gm.vao);
            PointInstanceAttribs(s.instanceVbo, g.first * kInstanceFloats * sizeof(float));
            glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(g.count));
            if (mat.coneLight) glDisable(GL_POLYGON_OFFSET_FILL);
            ++stats_.drawCalls;
            stats_.instances += static_cast<int>(g.count);
        }
        // A frame with no see-through group has not reached the floor yet.
        if (!blobsDrawn) drawBlobs();

        if (!frame.particles.empty()) {
            Stream(s.particleVbo, s.particleBytes, frame.particles.data(),
                   frame.particles.size() * sizeof(ParticleInstance));
            glUseProgram(s.particleProgram);
            glUniformMatrix4fv(s.partViewProj, 1, GL_FALSE, viewProjection_.m);
            // The camera's own axes in world space, with which the shader can spread each
            // particle's quad to face the view.
            const Vec3 right = list.view.rotation * Vec3::Right();
            const Vec3 up = list.view.rotation * Vec3::Up();
            glUniform3f(s.partRight, right.x, right.y, right.z);
            glUniform3f(s.partUp, up.x, up.y, up.z);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glBindVertexArray(s.particleVao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                                  static_cast<GLsizei>(frame.particles.size()));
            ++stats_.drawCalls;
        }
        // Clearing obeys the depth mask too: left off, it would keep the next frame's glClear from
        // resetting the depth buffer.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
    if (msaa) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.target);
        // Averages the samples into the target. GL requires equal source and destination sizes for
        // a multisampled copy, which is why the storage follows the target's size. Only colour is
        // copied.
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // Leaves the caller's framebuffer bound for whatever is drawn on top, whichever path was taken
    // above.
    glBindFramebuffer(GL_FRAMEBUFFER, s.target);
}

}  // namespace vorla::render
