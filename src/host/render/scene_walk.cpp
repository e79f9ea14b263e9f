/*
 * Walks the runtime's active objects once and turns their components into draws, blobs, bursts,
 * trails and one view. In the hunt view the player's cone may turn up after the renderers it
 * hides, so those are gathered behind the other draws and tested only when the walk is over.
 * InsideCone does that test on the floor plane, with the fan that TakeCone copied out of the
 * cone's mesh.
 */
#include "host/render/scene_walk.h"

#include <cmath>

#include "core/camera.h"
#include "core/mesh.h"
#include "core/mesh_renderer.h"
#include "core/particles.h"
#include "core/scene_object.h"
#include "host/scene/runtime.h"

namespace vorla::render {

namespace {

float Cross(Vec2 a, Vec2 b, Vec2 p) {
    // The sign tells on which side of the line from a to b the point lies, and zero means on it.
    // With a (0,0), b (1,0) and p (0,1) it is 1.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A stable phase from the object's place, so a pickup's bob does not depend on frame order.
float PhaseOf(Vec3 p) {
    const float h = std::sin(p.x * 12.9898f + p.z * 78.233f) * 43758.5453f;
    // Subtracting the floor leaves a fraction from 0 up to 1 even for a negative h, so the phase
    // covers one full turn in radians.
    return (h - std::floor(h)) * 6.2831853f;
}

const std::shared_ptr<Mesh>* RuntimeMeshOf(const SceneObject& o) {
    const auto* filter = o.GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->mesh) return nullptr;
    return &filter->mesh;
}

void TakeCone(const SceneObject& o, const Mesh& mesh, ConeShape& cone) {
    const auto& v = mesh.Vertices();
    // Fewer than three points make no triangle, so the cone stays invalid and InsideCone answers
    // false for every point.
    if (v.size() < 3) return;
    // The array holds 16 points, so a mesh of 20 vertices gives its first 16, which make 14
    // triangles.
    cone.count = static_cast<int>(std::min(v.size(), cone.xz.size()));
    for (int i = 0; i < cone.count; ++i) {
        const Vec3 w = o.TransformPoint(v[static_cast<size_t>(i)]);
        cone.xz[static_cast<size_t>(i)] = Vec2(w.x, w.z);
    }
    cone.valid = true;
}

}  // namespace

bool InsideCone(const ConeShape& cone, Vec2 p) {
    if (!cone.valid) return false;
    const Vec2 apex = cone.xz[0];
    // Each neighbouring pair of far points forms a triangle with the apex: a count of 5 tests the
    // pairs 1-2, 2-3 and 3-4. Points on an edge count as inside.
    for (int k = 1; k + 1 < cone.count; ++k) {
        const Vec2 a = cone.xz[static_cast<size_t>(k)];
        const Vec2 b = cone.xz[static_cast<size_t>(k + 1)];
        const float c0 = Cross(apex, a, p);
        const float c1 = Cross(a, b, p);
        const float c2 = Cross(b, apex, p);
        // Either winding counts: the fan's order depends on how its builder laid it out.
        if ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0)) return true;
    }
    return false;
}

void FillRenderList(const Runtime& runtime, bool hunt, RenderList& list) {
    list.Clear();
    list.hunt = hunt;
    list.time = runtime.Time();
    list.dt = runtime.DeltaTime();
    // Draws that the hunt view may drop wait at the back until the cone is known.
    size_t firstConditional = 0;
    for (const auto& owned : runtime.Objects()) {
        const SceneObject& o = *owned;
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        for (const auto& c : o.Components()) {
            if (!c->enabled) continue;
            if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                DrawItem d;
                d.object = &o;
                d.mesh = r->mesh;
                if (!d.mesh) d.runtimeMesh = RuntimeMeshOf(o);
                if (!d.mesh && d.runtimeMesh == nullptr) continue;
                // The cone is read after this skip and before the draw is stored, from the first
                // player cone whose renderer uses a runtime mesh.
                if (hunt && r->cone == ConeRole::BotCone) continue;
                if (hunt && r->cone == ConeRole::PlayerCone && d.runtimeMesh != nullptr &&
                    !list.playerCone.valid) {
                    TakeCone(o, **d.runtimeMesh, list.playerCone);
                }
                const Vec3 p = o.Position();
                d.material = r->material;
                d.world = Mat4::TRS(p, o.Rotation(), o.LossyScale());
                d.tint = r->tint;
                d.motion = r->motion;
                d.phase = PhaseOf(p);
                d.cone = r->cone;
                const bool conditional = hunt && r->hunt == HuntVisibility::InsideCone;
                list.draws.push_back(d);
                if (r->blobShadow > 0) list.blobs.push_back({p, r->blobShadow});
                if (!conditional) {
                    // Keep the unconditional ones in front, in their walk order.
                    std::swap(list.draws[firstConditional], list.draws.back());
                    ++firstConditional;
                }
            } else if (const auto* cam = dynamic_cast<const Camera*>(c.get())) {
                // The first enabled camera without a target sprite becomes the view. Those with
                // one belong to SkinPictures::DrawViews.
                if (list.view.valid || !cam->targetSprite.empty()) continue;
                list.view = {true,          o.Position(), o.Rotation(), cam->fieldOfView,
                             cam->nearClip, cam->farClip};
            } else if (auto* fx = dynamic_cast<ParticleEffect*>(c.get())) {
                const Vec3 p = o.Position();
                // The count is taken once, when the loop starts, so 2 new plays add two bursts at
                // the same place.
                for (uint64_t n = fx->TakeNewPlays(); n > 0; --n)
                    list.bursts.push_back({fx, p});
                if (fx->emitting) list.trails.push_back({fx, p});
            }
        }
    }
    // Outside the hunt view no draw was conditional, so there is nothing to filter.
    if (!hunt) return;
    // Hidden outside the cone: drop the draw and the blob at the same place.
    size_t keep = firstConditional;
    for (size_t i = firstConditional; i < list.draws.size(); ++i) {
        const DrawItem& d = list.draws[i];
        // Elements 12 to 14 are the matrix's translation. The blob search below compares them
        // exactly with the position stored in the walk, so both must come from the same value.
        const Vec3 p{d.world.m[12], d.world.m[13], d.world.m[14]};
        if (InsideCone(list.playerCone, Vec2(p.x, p.z))) {
            list.draws[keep++] = d;
            continue;
        }
        for (size_t b = 0; b < list.blobs.size(); ++b) {
            if (list.blobs[b].position == p) {
                // The last blob fills the gap, which is cheap but changes the order of the blobs.
                list.blobs[b] = list.blobs.back();
                list.blobs.pop_back();
                break;
            }
        }
    }
    list.draws.erase(list.draws.begin() + static_cast<std::ptrdiff_t>(keep), list.draws.end());
}

}  // namespace vorla::render
