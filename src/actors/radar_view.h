#pragma once
// The seeker's vision cone: a flat fan in the object's local x-z plane opening along +z.
// It paints itself cut off at walls, and it tells the seekers which hiders it sees: those on
// the five middle lines of the fan, short of any wall, and those in the cone's own apex box.
//
// The drawn fan clips itself in LateTick and so trails a turn by a frame. Seeing does not:
// each question measures its five lines against the walls as they stand, since a seeker
// turns up to ten degrees a frame and would otherwise catch a hider fully behind a wall. The
// object is expected to have unit scale: wall distances are measured in the world and
// compared with lengths of the local shape.
//
// The apex box takes only the size of the cone object's own box collider and centres it on
// the apex. The collider itself is a trigger the templates keep ahead of the seeker and off
// the floor, where it meets as few other colliders as it can: it exists to be measured.
#include <array>
#include <memory>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/math.h"
#include "core/mesh.h"
#include "core/physics.h"
#include "core/ref.h"

namespace vorla {

class RadarView : public Component {
public:
    RadarView() {
        _rayHits.reserve(16);
        _boxHits.reserve(16);
    }

    static constexpr int kVertexCount = 10;
    static constexpr int kIndexCount = 24;
    // The middle lines of the fan, the only ones that see.
    static constexpr int kFirstSeeingLine = 3;
    static constexpr int kLastSeeingLine = 7;

    static void Describe(Fields<RadarView>& f) { f.Add("_meshFilter", &RadarView::_meshFilter); }

    void OnActivated() override;
    void LateTick() override;

    // The hider colliders seen now, ray by ray (middle line 3 to 7) and then the apex box; a
    // hider crossed by several lines is listed once per line. Only colliders whose object
    // carries a BaseEntity are listed. Into `seen`, emptied first: a caller that keeps its
    // list looks every frame without allocating.
    void GetSeenVictim(std::vector<Collider*>& seen) const;
    // The same as a fresh list.
    std::vector<Collider*> GetSeenVictim() const {
        std::vector<Collider*> seen;
        GetSeenVictim(seen);
        return seen;
    }

    LayerMask GetRadarAllLayerMask() const;
    LayerMask GetVictimLayerMask() const;
    // A point of the cone's local space in the world.
    Vec3 Convert(Vec3 v) const;

    // What the fan looks like now, for the renderer and for checks. Null before the first
    // activation.
    const Mesh* GetMesh() const { return _mesh.get(); }
    const std::array<Vec3, kVertexCount>& DrawnVertices() const { return _tempVertices; }
    const std::array<Vec2, kVertexCount>& DrawnUVs() const { return _tempUvs; }

private:
    void Build();
    Physics& World() const;
    // The flat rectangle that holds the whole fan: its centre in the cone's own space.
    Vec3 RectCenterLocal() const;
    Vec3 RectHalfExtents() const;
    void HandMeshToFilter();

    Ref<MeshFilter> _meshFilter;
    Vec2 _size{2.5f, 4.5f};
    bool _built = false;
    std::array<Vec3, kVertexCount> _vertices{};
    std::array<Vec2, kVertexCount> _uvs{};
    std::array<float, kVertexCount> _distances{};
    std::array<float, kVertexCount> _tempDistances{};
    std::array<Vec3, kVertexCount> _tempVertices{};
    std::array<Vec2, kVertexCount> _tempUvs{};
    std::array<float, kVertexCount> _linecastDistances{};
    std::array<int, kIndexCount> _triangles{};
    std::shared_ptr<Mesh> _mesh;
    // The seeing queries' buffers, kept so that looking every frame does not allocate.
    mutable std::vector<RaycastHit> _rayHits;
    mutable std::vector<Collider*> _boxHits;
    LayerMask _layerMask = 0;
    LayerMask _victimLayerMask = 0;
};

}  // namespace vorla
