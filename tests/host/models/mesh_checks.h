#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/models/mesh_data.h"

namespace vorla::models {

// Closed and consistently wound: every edge a -> b is matched by an edge b -> a, the volume
// it encloses is positive (faces point out; near `volume` when that is above 0) and each
// vertex normal agrees with its faces.
inline void ExpectClosedAndOutward(const MeshData& m, float volume, const std::string& what) {
    ASSERT_FALSE(m.indices.empty()) << what;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    double v6 = 0;
    std::vector<Vec3> faceSum(m.vertices.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
        const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position,
                   pc = m.vertices[c].position;
        v6 += Vec3::Dot(pa, Vec3::Cross(pb, pc));
        const Vec3 n = Vec3::Cross(pb - pa, pc - pa);
        for (uint32_t i : {a, b, c})
            faceSum[i] += n;
    }
    int open = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != n) ++open;
    }
    EXPECT_EQ(open, 0) << what;
    EXPECT_GT(v6, 0) << what;
    if (volume > 0) {
        EXPECT_NEAR(v6 / 6, volume, volume * 0.06) << what;
    }
    int disagree = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        disagree += Vec3::Dot(faceSum[i], m.vertices[i].normal) <= 0;
    }
    // Only at sharp creases may the gradient lean past a face; a flipped mesh disagrees
    // everywhere.
    EXPECT_LE(disagree, static_cast<int>(m.vertices.size() / 20)) << what;
}

}  // namespace vorla::models
