#include "actors/radar_view.h"

#include "actors/actor_support.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "entity/base_entity.h"

namespace vorla {

namespace {

// The seeing rays end this far short of the wall (or of the far edge), so a hider pressed
// against the far side of a wall never shows through it.
constexpr float kRayShortfall = 0.4f;

Vec2 RectUV(Vec3 p, Vec2 size) {
    return {p.x / size.x * 0.5f + 0.5f, p.z / size.y};
}

}  // namespace

Physics& RadarView::World() const {
    // The cone's shape can be worked out before any engine runs.
    return Engine::Exists() ? Engine::Get().Service<Physics>() : NullService<Physics>();
}

LayerMask RadarView::GetRadarAllLayerMask() const {
    return World().GetMask({"Default"});
}

LayerMask RadarView::GetVictimLayerMask() const {
    return World().GetMask({"Enemy"});
}

Vec3 RadarView::Convert(Vec3 v) const {
    return Object().TransformPoint(v);
}

namespace {

// The cone's object as placed this frame. Each world point asked of the object walks its
// parents again; the fan asks for a dozen a frame, so the walk is done once.
struct Placement {
    explicit Placement(const SceneObject& o)
        : position(o.Position()),
          rotation(o.Rotation()),
          scale(o.LossyScale()),
          transform(position, rotation, scale) {}
    Vec3 operator()(Vec3 local) const { return transform(local); }
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    PointTransform transform;
};

}  // namespace

Vec3 RadarView::RectCenterLocal() const {
    return {0, 0, _size.y * 0.5f};
}

Vec3 RadarView::RectHalfExtents() const {
    return {_size.x, 0, _size.y * 0.5f};
}

void RadarView::OnActivated() {
    if (!_built) Build();
}

void RadarView::Build() {
    const float sx = _size.x;
    const float sy = _size.y;
    _vertices[0] = Vec3(0, 0, 0);
    _uvs[0] = Vec2(0.5f, 0);
    // The far edge is a straight line in eight equal steps from -sx to +sx.
    for (int k = 1; k < kVertexCount; ++k) {
        const float t = static_cast<float>(k - 1) / 8.0f;
        _vertices[k] = Vec3((-1.0f + 2.0f * t) * sx, 0, sy);
        _uvs[k] = Vec2(t, 1);
    }
    _distances.fill(0);
    _tempDistances.fill(0);
    _tempUvs.fill(Vec2());
    _linecastDistances.fill(0);
    _tempVertices = _vertices;
    _layerMask = GetRadarAllLayerMask();
    _victimLayerMask = GetVictimLayerMask();
    for (int k = 1; k <= 8; ++k) {
        _triangles[(k - 1) * 3 + 0] = 0;
        _triangles[(k - 1) * 3 + 1] = k;
        _triangles[(k - 1) * 3 + 2] = k + 1;
    }
    for (int k = 1; k < kVertexCount; ++k)
        _distances[k] = _vertices[k].Magnitude();
    _mesh = std::make_shared<Mesh>();
    _mesh->SetVertices(_vertices);
    _mesh->SetUVs(_uvs);
    _mesh->SetTriangles(_triangles);
    _built = true;
    HandMeshToFilter();
}

void RadarView::HandMeshToFilter() {
    // Templates made before the renderer existed name no filter; one on the cone's own
    // object is the obvious place for the fan.
    MeshFilter* filter = _meshFilter.get();
    if (filter == nullptr) filter = Object().GetComponent<MeshFilter>();
    if (filter != nullptr) filter->SetMesh(_mesh);
}

void RadarView::LateTick() {
    if (!_built) return;
    Physics& world = World();

    float cut = 0;
    for (float d : _linecastDistances)
        cut += d;
    const Placement at(Object());
    if (cut <= 0 &&
        !world.CheckBox(at(RectCenterLocal()), RectHalfExtents(), at.rotation, _layerMask)) {
        return;
    }

    const Vec3 apex = at.position;
    std::array<Vec3, kVertexCount - 1> ends;
    std::array<RaycastHit, kVertexCount - 1> hits;
    for (int k = 1; k < kVertexCount; ++k)
        ends[k - 1] = at(_vertices[k]);
    world.LinecastFan(apex, ends, hits, _layerMask);
    bool changed = false;
    for (int k = 1; k < kVertexCount; ++k) {
        const RaycastHit& hit = hits[k - 1];
        const float d = hit.collider != nullptr ? hit.distance : 0;
        _linecastDistances[k] = d;
        if (!Approximately(_tempDistances[k], d)) {
            _tempDistances[k] = d;
            changed = true;
        }
    }
    if (!changed) return;

    for (int k = 1; k < kVertexCount; ++k) {
        const float d = _linecastDistances[k];
        if (d > 0 && d < _distances[k]) {
            // Slide the far point along its own line to the wall, and cut the texture there
            // rather than squeezing it.
            _tempVertices[k] = _vertices[k] * (d / _distances[k]);
            _tempUvs[k] = RectUV(_tempVertices[k], _size);
        } else {
            _tempVertices[k] = _vertices[k];
            _tempUvs[k] = _uvs[k];
        }
    }
    _tempUvs[0] = Vec2(0.5f, 0);
    _mesh->SetUVs(_tempUvs);
    _mesh->SetVertices(_tempVertices);
    HandMeshToFilter();
}

void RadarView::GetSeenVictim(std::vector<Collider*>& seen) const {
    seen.clear();
    if (!_built) return;
    Physics& world = World();
    const Placement at(Object());
    if (!world.CheckBox(at(RectCenterLocal()), RectHalfExtents(), at.rotation, _victimLayerMask)) {
        return;
    }

    // A collider on the hiders' layer without an actor behind it is a content slip; the
    // seekers act on the actor of everything listed, so such a collider is left out.
    auto add = [&seen](Collider* c) {
        if (EntityOf(c) != nullptr) seen.push_back(c);
    };

    const Vec3 apex = at.position;
    std::array<Vec3, kLastSeeingLine - kFirstSeeingLine + 1> ends;
    std::array<RaycastHit, kLastSeeingLine - kFirstSeeingLine + 1> walls;
    for (int i = kFirstSeeingLine; i <= kLastSeeingLine; ++i)
        ends[i - kFirstSeeingLine] = at(_vertices[i]);
    world.LinecastFan(apex, ends, walls, _layerMask);
    for (int i = kFirstSeeingLine; i <= kLastSeeingLine; ++i) {
        // Cut where the wall stands now, by the same rule as the drawn fan.
        const RaycastHit& wall = walls[i - kFirstSeeingLine];
        const float d = wall.collider != nullptr ? wall.distance : 0;
        const float scale = d > 0 && d < _distances[i] ? d / _distances[i] : 1.0f;
        const Vec3 to = (ends[i - kFirstSeeingLine] - apex) * scale;
        const float length = to.Magnitude() - kRayShortfall;
        if (length <= 0) continue;
        world.RaycastAllInto(apex, to, length, _rayHits, _victimLayerMask);
        for (const RaycastHit& hit : _rayHits)
            add(hit.collider);
    }

    if (const auto* box = Object().GetComponent<BoxCollider>()) {
        const Bounds bounds = box->GetBounds();
        world.OverlapBoxInto(apex, bounds.extents, Quat(), _boxHits, _victimLayerMask);
        for (Collider* c : _boxHits)
            add(c);
    }
}

}  // namespace vorla
