#include "host/models/model_builder.h"

#include <algorithm>

#include "host/models/mesher.h"

namespace vorla::models {
namespace {

BoneRole RoleOf(const std::string& name) {
    static const std::pair<const char*, BoneRole> kRoles[] = {
        {"root", BoneRole::Root},    {"body", BoneRole::Body},    {"head", BoneRole::Head},
        {"hat", BoneRole::Hat},      {"hand.L", BoneRole::HandL}, {"hand.R", BoneRole::HandR},
        {"foot.L", BoneRole::FootL}, {"foot.R", BoneRole::FootR}, {"ear.L", BoneRole::EarL},
        {"ear.R", BoneRole::EarR},   {"tail", BoneRole::Tail},    {"jaw", BoneRole::Jaw},
        {"eyes", BoneRole::Eyes},
    };
    for (const auto& [n, role] : kRoles) {
        if (name == n) return role;
    }
    return BoneRole::None;
}

}  // namespace

int Model::BoneIndex(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return static_cast<int>(i);
    }
    return -1;
}

size_t Model::TriangleCount() const {
    size_t n = 0;
    for (const Part& p : parts)
        n += p.mesh.indices.size() / 3;
    return n;
}

Model BuildModel(const std::string& name, const ModelDesc& desc) {
    Model m;
    m.name = name;
    for (const BoneDesc& b : desc.bones) {
        Bone bone;
        bone.name = b.name;
        bone.parent = b.parent;
        bone.pivot = b.at;
        bone.restScale = b.scale;
        // A scaled parent scales the offsets of its children with it, so the rest offset is
        // kept in the parent's own units.
        if (b.parent >= 0) {
            const Bone& p = m.bones[b.parent];
            float s = 1;  // the parent's scale, all the way up
            for (int a = b.parent; a >= 0; a = m.bones[a].parent)
                s *= m.bones[a].restScale;
            bone.restPosition = (b.at - p.pivot) / s;
        } else {
            bone.restPosition = b.at;
        }
        bone.role = RoleOf(b.name);
        m.bones.push_back(bone);
    }
    m.boundsMin = {1e9f, 1e9f, 1e9f};
    m.boundsMax = {-1e9f, -1e9f, -1e9f};
    for (const PartDesc& pd : desc.parts) {
        Part part;
        part.name = pd.name;
        part.bone = pd.bone;
        part.hiddenByHat = pd.hiddenByHat;
        const float spacing = MeshPart(pd, desc.cell, part.mesh);
        // A tenth of a cell keeps the outline as smooth as the grid made it.
        if (desc.simplify) SimplifyMesh(part.mesh, 0.1f * spacing);
        const Vec3 pivot = m.bones[pd.bone].pivot;
        // The bone's scale applies when it is drawn, so the mesh is kept at the inverse
        // size; at rest the part then stands exactly where its description put it.
        float scale = 1;
        for (int a = pd.bone; a >= 0; a = m.bones[a].parent)
            scale *= m.bones[a].restScale;
        for (Vertex& v : part.mesh.vertices) {
            m.boundsMin = {std::min(m.boundsMin.x, v.position.x),
                           std::min(m.boundsMin.y, v.position.y),
                           std::min(m.boundsMin.z, v.position.z)};
            m.boundsMax = {std::max(m.boundsMax.x, v.position.x),
                           std::max(m.boundsMax.y, v.position.y),
                           std::max(m.boundsMax.z, v.position.z)};
            v.position = (v.position - pivot) / scale;
        }
        m.parts.push_back(std::move(part));
    }
    return m;
}

std::optional<ContentError> BuildModelFromText(const std::string& name, const std::string& file,
                                               const std::string& text, Model& out) {
    ModelDesc desc;
    if (auto e = ParseModelDesc(file, text, desc)) return e;
    out = BuildModel(name, desc);
    return std::nullopt;
}

}  // namespace vorla::models
