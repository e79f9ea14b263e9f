/*
 * Supplies the GLSL text for meshes, the hunt light mask, blob shadows and particles. The bodies
 * carry no version line, so a source is put together as ShaderHeader, then for meshes the chosen
 * kVariantDefines, then the body. The mask program draws the cone across the rectangle uMaskRect
 * and the HUNT mesh variant samples that picture through a rectangle of the same name, so both
 * need equal values and the mask has to be drawn first. Mesh, blob and particle colours leave
 * premultiplied by alpha, and blending has to match.
 */
#include "host/render/gl_shaders.h"

namespace vorla::render {

// GLSL wants the version directive ahead of everything but blanks and comments, so this text goes
// before the defines and the body.
const char* ShaderHeader(bool es) {
    // ES fragment shaders have no default float precision and would not compile without the
    // precision line. The closing newline keeps a following #define on a line of its own.
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

// The order has to follow the Variant enum, since bit i picks entry i: key 34 is kVertexColors (2)
// plus kHunt (32) and takes entries 1 and 5. Some bits override others in kMeshFragment:
// CONE_LIGHT skips floor shade, lighting, glow and HUNT, and FLOOR makes UNLIT irrelevant.
const char* const kVariantDefines[kVariantBits] = {
    "#define UNLIT\n", "#define VERTEX_COLORS\n", "#define TEXTURED\n",
    "#define FLOOR\n", "#define CONE_LIGHT\n",    "#define HUNT\n",
};

// The instance matrix arrives as four columns. iParams.x picks the motion, tested at halves so
// that a float near 1 or 2 still lands right: 0 stays still, 1 spins about y and bobs, 2 swells x
// and z by up to 10% and feeds vPulse to the fragment's glow. iParams.y shifts the phase so that
// instances need not move in step. Motion is applied before the model matrix, hence in the mesh's
// own space, and the bob runs from 0 to 0.24, never below the resting height. Normals turn with
// the spin, or the light would stay fixed to the mesh.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vTint;
out vec2 vUV;
out float vPulse;
void main() {
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec3 p = aPos;
    vec3 n = aNormal;
    vPulse = 0.0;
    if (iParams.x > 0.5 && iParams.x < 1.5) {
        float a = uTime * 2.2 + iParams.y;
        float c = cos(a);
        float s = sin(a);
        p = vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
        n = vec3(c * n.x + s * n.z, n.y, -s * n.x + c * n.z);
        p.y += 0.12 + 0.12 * sin(uTime * 3.0 + iParams.y);
    } else if (iParams.x > 1.5) {
        float k = 0.5 + 0.5 * sin(uTime * 4.0 + iParams.y);
        p.xz *= 1.0 + 0.1 * k;
        vPulse = k;
    }
    vec4 w = model * vec4(p, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(model) * n;
    vColor = aColor;
    vTint = iTint;
    vUV = aUV;
    gl_Position = uViewProj * w;
}
)";

// Built in variants by defines (UNLIT, VERTEX_COLORS, TEXTURED, FLOOR, CONE_LIGHT, HUNT), so
// that no pixel pays for a branch it does not take: software rasterisers run both sides.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vTint;
in vec2 vUV;
in float vPulse;
out vec4 fragColor;
uniform vec4 uBase;
uniform vec4 uRim;
uniform float uGlow;
uniform float uOutline;
uniform sampler2D uTex;
uniform sampler2D uShade;
uniform vec4 uShadeRect;
uniform vec3 uEye;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform sampler2D uMask;
uniform vec4 uMaskRect;
uniform vec3 uFloorLight;
uniform vec2 uApex;

void main() {
    vec4 base = uBase * vTint;
#ifdef VERTEX_COLORS
    base *= vColor;
#endif
#ifdef TEXTURED
    base *= texture(uTex, vUV);
#endif
    vec3 col = base.rgb;
    float alpha = base.a;
#ifdef CONE_LIGHT
    // The cone's light: full near the seeker, fading to the far edge and the sides.
    float v = max(vUV.y, 1e-3);
    float across = abs(vUV.x - 0.5) * 2.0 / v;
    alpha *= smoothstep(0.0, 0.3, 1.0 - across) * (1.0 - smoothstep(0.55, 1.0, v)) *
             smoothstep(0.0, 0.08, v);
#else
#ifdef FLOOR
    // The floor faces up everywhere: its light is worked out once, not per pixel.
    col *= uFloorLight;
#elif !defined(UNLIT)
    vec3 N = normalize(vNormal);
    vec3 V = normalize(uEye - vWorld);
    float ndl = dot(N, uSun);
    float band = 0.62 * smoothstep(-0.02, 0.06, ndl) + 0.38 * smoothstep(0.55, 0.62, ndl);
    vec3 ambient = mix(uGround, uSky, N.y * 0.5 + 0.5);
    col *= ambient + uSunColor * band;
    float facing = abs(dot(N, V));
    float edge = 1.0 - facing;
    float rim = edge * edge * edge * uRim.a;
    col += uRim.rgb * (rim * 0.55);
    // See-through surfaces thicken toward their edges, so a ghost keeps a bright outline.
    alpha = min(1.0, alpha + rim * 0.45);
    col = mix(col, col * vec3(0.22, 0.16, 0.3), uOutline * (1.0 - smoothstep(0.18, 0.32, facing)));
#endif
#ifdef FLOOR
    vec2 st = (vWorld.xz - uShadeRect.xy) / uShadeRect.zw;
    col *= texture(uShade, vec2(st.x, 1.0 - st.y)).r;
#endif
    col += base.rgb * (uGlow + vPulse * 0.35);
#ifdef HUNT
    // The seeker carries a little light of its own, so the player always sees the hunter.
    float lit = max(texture(uMask, (vWorld.xz - uMaskRect.xy) / uMaskRect.zw).r,
                    1.0 - smoothstep(1.2, 2.2, distance(vWorld.xz, uApex)));
    // Night keeps a little of each colour, so crates and walls still tell apart in the dark.
    vec3 night = mix(vec3(dot(col, vec3(0.3, 0.59, 0.11))) * vec3(0.48, 0.53, 0.72), col * 0.5,
                     0.35);
    col = mix(night, col, lit);
#endif
#endif
    fragColor = vec4(col * alpha, alpha);
}
)";

// The player's cone seen from straight above, into the hunt view's light mask.
const char* const kMaskVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform vec4 uMaskRect;
out vec2 vUV;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vUV = aUV;
    gl_Position = vec4((w.xz - uMaskRect.xy) / uMaskRect.zw * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Across the cone, u spreads in proportion to v, so dividing by v gives 0 on the axis and 1 at
// either side: u 0.7 at v 0.8 gives 0.2 * 2 / 0.8 = 0.5, which is fully lit. The 1e-3 floor avoids
// a division by zero at the apex. Light holds until v 0.88 and is half gone at 0.94, a crisper
// edge than the visible cone's in kMeshFragment, which starts fading at 0.55. HUNT reads the red
// channel alone.
const char* const kMaskFragment = R"(
in vec2 vUV;
out vec4 fragColor;
void main() {
    float v = max(vUV.y, 1e-3);
    float across = abs(vUV.x - 0.5) * 2.0 / v;
    float lit = smoothstep(0.0, 0.12, 1.0 - across) * (1.0 - smoothstep(0.88, 1.0, v));
    fragColor = vec4(lit, lit, lit, 1.0);
}
)";

// iBlob holds the centre's world x and z, then the radius: (3, 5, 0.5) with corner (1, -1) lands
// at x 3.5, z 4.5. The 0.015 lift keeps the quad from fighting the floor at y = 0 for depth.
const char* const kBlobVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;
uniform mat4 uViewProj;
out vec2 vCorner;
void main() {
    vCorner = aCorner;
    vec3 w = vec3(iBlob.x + aCorner.x * iBlob.z, 0.015, iBlob.y + aCorner.y * iBlob.z);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Alpha is 0.5 out to r 0.2, 0.25 at r 0.6 and nothing from r 1 on, so the quad's corners vanish
// and the shadow reads as a disc. The colour is scaled by the same alpha to stay premultiplied.
const char* const kBlobFragment = R"(
in vec2 vCorner;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = 0.5 * (1.0 - smoothstep(0.2, 1.0, r));
    fragColor = vec4(0.10 * a, 0.06 * a, 0.20 * a, a);
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iShape;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vShape;
out float vSpin;
void main() {
    float c = cos(iShape.y);
    float s = sin(iShape.y);
    vec2 k = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
    vCorner = aCorner;
    vColor = iColor;
    vShape = int(iShape.x + 0.5);
    vSpin = iShape.y;
    vec3 w = iPosSize.xyz + (uRight * k.x + uUp * k.y) * iPosSize.w;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Shapes: 0 puff, 1 star, 2 spark (added light), 3 coin. Premultiplied alpha throughout.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
flat in int vShape;
in float vSpin;
out vec4 fragColor;
void main() {
    vec2 p = vCorner;
    float r = length(p);
    vec3 col = vColor.rgb;
    float a = 0.0;
    float added = 0.0;
    if (vShape == 0) {
        // A round puff lit from the top left, with a slightly darker edge like an ink wash.
        a = 1.0 - smoothstep(0.86, 1.0, r);
        col *= 0.85 + 0.3 * clamp(0.5 + p.y * 0.5 - p.x * 0.2, 0.0, 1.0);
        col *= 1.0 - 0.18 * smoothstep(0.6, 0.95, r);
    } else if (vShape == 1) {
        float t = atan(p.y, p.x) + 1.5707963;
        float star = 0.5 + 0.5 * pow(abs(cos(t * 2.5)), 3.0);
        a = 1.0 - smoothstep(star - 0.06, star, r);
        col = mix(col, vec3(1.0), 0.35 * (1.0 - r));
    } else if (vShape == 2) {
        float d = abs(p.x) + abs(p.y);
        float core = pow(max(0.0, 1.0 - d), 2.0) + pow(max(0.0, 1.0 - r * 2.2), 2.0);
        added = core;
    } else {
        float squash = max(abs(cos(vSpin * 2.0)), 0.25);
        vec2 q = vec2(p.x / squash, p.y);
        float rq = length(q);
        a = 1.0 - smoothstep(0.9, 1.0, rq);
        col *= rq > 0.72 ? 0.78 : 1.0;
        col += vec3(0.45) * (1.0 - smoothstep(0.0, 0.25, abs(q.x + q.y * 0.6 + 0.15)));
    }
    a *= vColor.a;
    added *= vColor.a;
    fragColor = vec4(col * (a + added), a);
}
)";

}  // namespace vorla::render
