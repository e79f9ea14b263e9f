/*
 * Answers point, ray and path queries on one loaded Detour mesh and steps the agents that walk on
 * it. A mesh blob is checked byte by byte, copied into Detour's memory and swapped in only when
 * every stage has succeeded. Queries first snap their points to the nearest polygon the area mask
 * admits, then work from that polygon reference, where 0 means none was found. Each swap or clear
 * raises the generation count, which tells agents that their stored polygon references are stale.
 */
#include "host/nav/detour_navigation.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "host/nav/nav_agent.h"

namespace vorla {
namespace {

// Size of the node pool a path search may use; a search that runs out gives the best partial path
// it has, which FindPath then has to finish off.
constexpr int kQueryNodes = 2048;

// Detour trusts a tile's header blindly: its counts say where every section starts. A blob
// that has been kept in a level file must prove it is whole before Detour reads it.
std::string CheckBlob(const std::vector<unsigned char>& d) {
    if (d.size() < sizeof(dtMeshHeader)) return "the data is too short to be a navigation mesh";
    dtMeshHeader h;
    std::memcpy(&h, d.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return "the data is not a navigation mesh";
    if (h.version != DT_NAVMESH_VERSION) return "the mesh was made for another Detour version";
    // Keeps the size products below within int: the largest record multiplied here, a 32-byte
    // dtPoly, times 2^24 is 2^29.
    constexpr int kMaxCount = 1 << 24;
    for (int c : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                  h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
        if (c < 0 || c > kMaxCount) return "the mesh header holds an impossible count";
    }
    // The loop below reads one detail record per polygon by the same index, so the two counts must
    // agree.
    if (h.polyCount == 0 || h.detailMeshCount != h.polyCount || h.offMeshConCount != 0) {
        return "the mesh header does not describe one of our meshes";
    }
    // Rounds each section up to four bytes as Detour does when it lays a tile out, so the sum can
    // be compared exactly: 10 vertices take 120 bytes.
    auto sz = [](size_t item, int count) { return size_t(dtAlign4(int(item * size_t(count)))); };
    const size_t header = sz(sizeof(dtMeshHeader), 1);
    const size_t verts = sz(sizeof(float) * 3, h.vertCount);
    const size_t polys = sz(sizeof(dtPoly), h.polyCount);
    const size_t links = sz(sizeof(dtLink), h.maxLinkCount);
    const size_t dmeshes = sz(sizeof(dtPolyDetail), h.detailMeshCount);
    const size_t dverts = sz(sizeof(float) * 3, h.detailVertCount);
    const size_t dtris = sz(4, h.detailTriCount);
    const size_t bv = sz(sizeof(dtBVNode), h.bvNodeCount);
    const size_t expected = header + verts + polys + links + dmeshes + dverts + dtris + bv;
    // Only an exact match passes, since every offset used from here on is built from these section
    // sizes.
    if (expected != d.size()) {
        return "the mesh data is " + std::to_string(d.size()) + " bytes where its header needs " +
               std::to_string(expected);
    }
    const unsigned char* p = d.data() + header + verts;
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, p + size_t(i) * sizeof(dtPoly), sizeof poly);
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return "a polygon is broken";
        for (int j = 0; j < poly.vertCount; ++j) {
            // Without the DT_EXT_LINK bit, a neighbour is stored as its index plus one and 0 means
            // a border. In a mesh of 10 polygons the value 10 names the last one, hence the test
            // with > and not >=.
            const int nei = poly.neis[j] & ~DT_EXT_LINK;
            if (poly.verts[j] >= h.vertCount ||
                ((poly.neis[j] & DT_EXT_LINK) == 0 && nei > h.polyCount)) {
                return "a polygon refers past the end of the mesh";
            }
        }
        dtPolyDetail pd;
        std::memcpy(&pd,
                    d.data() + header + verts + polys + links + size_t(i) * sizeof(dtPolyDetail),
                    sizeof pd);
        // Widened to size_t before adding, so a base close to the 32-bit limit cannot wrap round
        // to a small sum on a 64-bit build.
        if (size_t(pd.vertBase) + pd.vertCount > size_t(h.detailVertCount) ||
            size_t(pd.triBase) + pd.triCount > size_t(h.detailTriCount)) {
            return "a polygon's height detail refers past the end of the mesh";
        }
        const unsigned char* tris = d.data() + header + verts + polys + links + dmeshes + dverts;
        for (unsigned t = 0; t < pd.triCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                // Corner numbers below poly.vertCount mean the polygon's own corners and the rest
                // its extra detail vertices. With 4 corners and 2 detail vertices, 0 to 5 are
                // valid.
                if (tris[(pd.triBase + t) * 4 + unsigned(k)] >= poly.vertCount + pd.vertCount) {
                    return "a polygon's height detail refers past its corners";
                }
            }
        }
    }
    const unsigned char* nodes =
        d.data() + header + verts + polys + links + dmeshes + dverts + dtris;
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, nodes + size_t(i) * sizeof(dtBVNode), sizeof n);
        // Leaves hold a polygon index; a negative value marks an inner node and how far to skip,
        // so it passes this test.
        if (n.i >= h.polyCount) return "the mesh's search tree refers past its polygons";
    }
    return {};
}

// The polygon whose closest point is nearest the center, by plain 3D distance. Detour's own
// nearest-polygon search prefers a polygon straight below the point over a closer one beside
// it; sampling promises the nearest point, so we measure it ourselves.
class NearestPoly final : public dtPolyQuery {
public:
    NearestPoly(const dtNavMeshQuery& q, const float* center) : q_(q), center_(center) {}
    // Detour hands over polygons in batches, so the best so far lives in the members and carries
    // across calls. On equal distances the first one seen stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float pt[3];
            if (dtStatusFailed(q_.closestPointOnPoly(refs[i], center_, pt, nullptr))) continue;
            const float d = dtVdistSqr(center_, pt);
            if (d < bestDist) {
                bestDist = d;
                best = refs[i];
                dtVcopy(bestPoint, pt);
            }
        }
    }
    dtPolyRef best = 0;
    float bestDist = FLT_MAX;
    float bestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& q_;
    // Not copied: the array must outlive the query object, as the local one in Nearest does.
    const float* center_;
};

// Gives the area as a mask bit, so area 3 becomes 8; a reference Detour rejects gives 0.
int AreaMaskOf(const dtNavMesh& mesh, dtPolyRef ref) {
    unsigned char area = 0;
    if (dtStatusFailed(mesh.getPolyArea(ref, &area))) return 0;
    return 1 << area;
}

}  // namespace

dtQueryFilter FilterFor(int areaMask) {
    dtQueryFilter f;
    // Detour's polygon flags are 16 bits wide, so areas above 15 cannot be selected; a mask of -1
    // becomes 0xffff, every flag.
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

DetourNavigation::DetourNavigation() = default;

DetourNavigation::~DetourNavigation() {
    Clear();
}

void DetourNavigation::Clear() {
    // The query points into the mesh, so it goes first. Both free functions accept null, which
    // lets this run with nothing loaded.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    key_ = 0;
    // Agents compare this count with the one they stored and place themselves anew when it
    // differs.
    ++generation_;
}

uint64_t NewNavMeshKey() {
    // Counting starts at 1, which leaves 0 free to mean a blob without a name; the atomic keeps
    // names distinct across threads.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Builds the new mesh and query in locals and touches the members only at the end, so each failure
// returns with the old mesh still in use.
bool DetourNavigation::LoadMesh(const std::vector<unsigned char>& navMeshData, std::string* error,
                                uint64_t key) {
    auto fail = [error](std::string why) {
        if (error != nullptr) *error = "navigation mesh: " + why;
        return false;
    };
    if (std::string why = CheckBlob(navMeshData); !why.empty()) return fail(why);
    const int size = static_cast<int>(navMeshData.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (data == nullptr || mesh == nullptr || query == nullptr) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        dtFreeNavMeshQuery(query);
        return fail("out of memory");
    }
    std::memcpy(data, navMeshData.data(), navMeshData.size());
    // DT_TILE_FREE_DATA passes ownership of the buffer to the mesh, but only on success; after a
    // failure it must be freed here.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        dtFreeNavMeshQuery(query);
        return fail("Detour refused the mesh");
    }
    if (dtStatusFailed(query->init(mesh, kQueryNodes))) {
        // The mesh owns the buffer by now, so freeing the mesh frees it too; a separate dtFree
        // would free it twice.
        dtFreeNavMesh(mesh);
        dtFreeNavMeshQuery(query);
        return fail("out of memory for mesh queries");
    }
    // Clear resets key_ to 0, so the new key has to be stored after it.
    Clear();
    mesh_ = mesh;
    query_ = query;
    key_ = key;
    return true;
}

dtPolyRef DetourNavigation::Nearest(Vec3 p, Vec3 extents, const dtQueryFilter& filter,
                                    Vec3* nearest) const {
    if (query_ == nullptr || !IsFinite(p)) return 0;
    const float center[3] = {p.x, p.y, p.z};
    const float half[3] = {extents.x, extents.y, extents.z};
    NearestPoly q(*query_, center);
    // The box only picks candidates by their bounds, so the point found may lie outside it. When
    // nothing is found, q.best stays 0 and *nearest is left as it was.
    query_->queryPolygons(center, half, &filter, &q);
    if (q.best != 0 && nearest != nullptr) {
        *nearest = {q.bestPoint[0], q.bestPoint[1], q.bestPoint[2]};
    }
    return q.best;
}

bool DetourNavigation::SamplePosition(Vec3 source, NavMeshHit* hit, float maxDistance,
                                      int areaMask) {
    NavMeshHit local;
    NavMeshHit& out = hit != nullptr ? *hit : local;
    out = NavMeshHit{};
    // Written as a negation so that NaN is refused along with negative reaches.
    if (!(maxDistance >= 0)) return false;
    // An endless reach is a fair thing to ask for; keep the box arithmetic finite.
    const float reach = std::min(maxDistance, 1e30f);
    const dtQueryFilter filter = FilterFor(areaMask);
    Vec3 point;
    const dtPolyRef ref = Nearest(source, {reach, reach, reach}, filter, &point);
    if (ref == 0) return false;
    const float dist = Vec3::Distance(source, point);
    // The search box reaches further at its corners than the sphere asked for: with a reach of 2,
    // a point 1.5 off on each axis is about 2.6 away and is refused. As it was the nearest, no
    // other candidate can do better.
    if (dist > reach) return false;
    out.position = point;
    out.distance = dist;
    out.mask = AreaMaskOf(*mesh_, ref);
    out.hit = true;
    return true;
}

// Returns true when the walk is blocked, not when it arrives. The start is snapped to the mesh
// first, and the distance is measured from that snapped point.
bool DetourNavigation::Raycast(Vec3 source, Vec3 target, NavMeshHit* hit, int areaMask) {
    NavMeshHit local;
    NavMeshHit& out = hit != nullptr ? *hit : local;
    out = NavMeshHit{};
    const dtQueryFilter filter = FilterFor(areaMask);
    Vec3 start;
    // A target that is not finite takes the same way out as a source with no mesh near it; Nearest
    // checks the source itself.
    const dtPolyRef startRef = IsFinite(target) ? Nearest(source, placeExtents, filter, &start) : 0;
    if (startRef == 0) {
        // Nowhere to walk from: blocked where it stands.
        out.position = source;
        out.hit = true;
        return true;
    }
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {target.x, target.y, target.z};
    dtPolyRef visited[kMaxPathPolys];
    dtRaycastHit rh{};
    rh.path = visited;
    rh.maxPath = kMaxPathPolys;
    const dtStatus status = query_->raycast(startRef, s, e, &filter, 0, &rh);
    if (dtStatusFailed(status)) {
        out.position = start;
        out.hit = true;
        return true;
    }
    // Detour leaves t at FLT_MAX when the ray reaches its end; otherwise t is the fraction walked,
    // so 0.25 of an 8-unit line stops 2 units in.
    const bool blocked = rh.t != FLT_MAX;
    float p[3];
    dtVlerp(p, s, e, blocked ? rh.t : 1.0f);
    dtPolyRef last = rh.pathCount > 0 ? visited[rh.pathCount - 1] : startRef;
    // A walk longer than the buffer loses the tail of the visited list, but not the hit point.
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        // The last visited entry is then not where the ray ended, so the polygon is looked up
        // again from the end point.
        last = Nearest({p[0], p[1], p[2]}, placeExtents, filter, nullptr);
    }
    if (last != 0) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(last, &tile, &poly);
        const int edge = rh.hitEdgeIndex;
        if (blocked && edge >= 0 && edge < poly->vertCount &&
            !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
            // The hit lies on that edge of the last polygon: its height is the edge's there.
            // (Asking the detail mesh for a point exactly on its border takes its slow path.)
            const float* va = &tile->verts[poly->verts[edge] * 3];
            const float* vb = &tile->verts[poly->verts[(edge + 1) % poly->vertCount] * 3];
            float along = 0;
            dtDistancePtSegSqr2D(p, va, vb, along);
            // The ray is walked in the ground plane, so the line's own height means little:
            // between ends at heights 1 and 3, halfway along gives 2.
            p[1] = va[1] + (vb[1] - va[1]) * along;
        } else {
            // If the height query fails, the height interpolated on the line stays.
            float h = p[1];
            if (dtStatusSucceed(query_->getPolyHeight(last, p, &h))) p[1] = h;
        }
        out.mask = 1 << poly->getArea();
    }
    out.position = {p[0], p[1], p[2]};
    out.distance = Vec3::Distance(start, out.position);
    if (blocked) out.normal = {rh.hitNormal[0], rh.hitNormal[1], rh.hitNormal[2]};
    out.hit = blocked;
    return blocked;
}

int DetourNavigation::FindPath(dtPolyRef startRef, const float* start, dtPolyRef endRef,
                               float* goal, const dtQueryFilter& filter, dtPolyRef* path) const {
    int n = 0;
    if (dtStatusFailed(
            query_->findPath(startRef, endRef, start, goal, &filter, path, &n, kMaxPathPolys))) {
        return 0;
    }
    // Detour counts a partial path as a success, so a last polygon other than endRef is the sign
    // of an unreachable goal. The goal is overwritten in place, so callers pass a copy they can
    // spare.
    if (n > 0 && path[n - 1] != endRef)
        query_->closestPointOnPoly(path[n - 1], goal, goal, nullptr);
    return n;
}

// True also covers a partial path, whose last corner is then the moved goal rather than `to`. The
// corners begin with the snapped start, and the list is emptied first, so a failure leaves it
// empty.
bool DetourNavigation::CalculatePath(Vec3 from, Vec3 to, int areaMask, std::vector<Vec3>* corners) {
    if (corners != nullptr) corners->clear();
    const dtQueryFilter filter = FilterFor(areaMask);
    Vec3 a, b;
    const dtPolyRef startRef = Nearest(from, placeExtents, filter, &a);
    const dtPolyRef endRef = Nearest(to, placeExtents, filter, &b);
    if (startRef == 0 || endRef == 0) return false;
    const float s[3] = {a.x, a.y, a.z};
    float e[3] = {b.x, b.y, b.z};
    dtPolyRef path[kMaxPathPolys];
    const int n = FindPath(startRef, s, endRef, e, filter, path);
    if (n == 0) return false;
    float pts[kMaxPathPolys * 3];
    int count = 0;
    if (dtStatusFailed(query_->findStraightPath(s, e, path, n, pts, nullptr, nullptr, &count,
                                                kMaxPathPolys))) {
        return false;
    }
    if (corners != nullptr) {
        for (int i = 0; i < count; ++i)
            corners->push_back({pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]});
    }
    return true;
}

std::unique_ptr<NavAgentBackend> DetourNavigation::AttachAgent(NavMeshAgent& agent) {
    auto backend = std::make_unique<DetourAgent>(*this, agent);
    // The caller owns the backend and only a raw pointer stays here, so the backend must live as
    // long as its agent does.
    agents_.emplace_back(Ref<NavMeshAgent>(&agent), backend.get());
    return backend;
}

void DetourNavigation::StepAgents(float dt) {
    std::erase_if(agents_, [](const auto& a) { return !a.first; });
    // An index stays valid if a step attaches another agent and the vector grows, and the test
    // inside catches an agent that went away earlier in this same pass.
    for (size_t i = 0; i < agents_.size(); ++i) {
        if (agents_[i].first) agents_[i].second->Step(dt);
    }
}

std::unique_ptr<DetourNavigation> InstallNavigation(Runtime& rt) {
    auto nav = std::make_unique<DetourNavigation>();
    DetourNavigation* raw = nav.get();
    rt.AddService<Navigation>(raw);
    // The map loader is host code too and loads meshes through the concrete service.
    rt.AddService<DetourNavigation>(raw);
    // The hook keeps the raw pointer and reads the frame time afresh on each run.
    rt.hooks.Add(FramePhase::Navigation, [raw, &rt] { raw->StepAgents(rt.DeltaTime()); });
    return nav;
}

void RegisterNavComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace vorla
