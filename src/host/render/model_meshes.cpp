/*
 * Flattens catalogue models into single meshes, and registers those and the standard materials
 * with the render assets. AddCatalogueMeshes walks the seekers, props, hats and bodies; for each,
 * Merge picks parts by a predicate and bakes their bones' rest pivots and scales into the
 * vertices. A body model is cut at its head bone into separate meshes. Character meshes are also
 * reported to the poser when there is one.
 */
#include "host/render/model_meshes.h"

#include <vector>

namespace vorla::render {
namespace {

// How much the bones above a bone scale what hangs on it.
std::vector<float> BoneScales(const models::Model& m) {
    // Relies on parents standing before their children in the bone list: a parent listed later
    // would still read as 1. A root at 2 with a child at 0.5 gives the child 2 * 0.5 = 1.
    std::vector<float> s(m.bones.size(), 1.0f);
    for (size_t i = 0; i < m.bones.size(); ++i) {
        const models::Bone& b = m.bones[i];
        s[i] = b.restScale * (b.parent >= 0 ? s[static_cast<size_t>(b.parent)] : 1.0f);
    }
    return s;
}

// Is bone `i` the bone `root` or below it?
bool Under(const models::Model& m, int i, int root) {
    // Climbs the parent links until it meets root or runs past the top bone, whose parent is
    // negative.
    for (; i >= 0; i = m.bones[static_cast<size_t>(i)].parent) {
        if (i == root) return true;
    }
    return false;
}

// Keep decides part by part what goes in; if it refuses all of them the mesh comes out empty.
template <class Keep>
models::MeshData Merge(const models::Model& m, Keep keep) {
    const std::vector<float> scales = BoneScales(m);
    models::MeshData out;
    for (const models::Part& p : m.parts) {
        if (!keep(p)) continue;
        const size_t bone = static_cast<size_t>(p.bone);
        const Vec3 pivot = m.bones[bone].pivot;
        const float s = scales[bone];
        // Each part's indices count from its own first vertex, so they are shifted by the number
        // of vertices already merged.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        // Taken by value, so the catalogue's own vertex stays as it was. Only the offset from the
        // pivot is scaled; the pivot itself is used as it stands.
        for (models::Vertex v : p.mesh.vertices) {
            v.position = pivot + v.position * s;
            out.vertices.push_back(v);
        }
        for (uint32_t i : p.mesh.indices)
            out.indices.push_back(base + i);
    }
    return out;
}

const auto kAll = [](const models::Part&) { return true; };

}  // namespace

void AddCatalogueMeshes(const models::Catalogue& catalogue, RenderAssets& assets,
                        CharacterPoser* poser) {
    // Without a poser this does nothing. A model that lacks the named bone is reported with bone 0
    // instead.
    auto tell = [poser](MeshHandle h, const models::Model& m, const char* bone) {
        if (poser == nullptr) return;
        const int b = m.BoneIndex(bone);
        poser->AddMesh(h, &m, b >= 0 ? b : 0);
    };
    for (const auto& m : catalogue.seekers)
        tell(assets.AddMesh("Seeker:" + m->name, Merge(*m, kAll)), *m, "body");
    for (const auto& m : catalogue.props)
        assets.AddMesh("Prop:" + m->name, Merge(*m, kAll));
    for (const auto& m : catalogue.hats)
        assets.AddMesh("Hat:" + m->name, Merge(*m, kAll));
    for (const auto& m : catalogue.bodies) {
        const int head = m->BoneIndex("head");
        // For a model with no head bone this is false for every part: the body mesh then holds the
        // whole model and both head meshes are empty.
        auto onHead = [&](const models::Part& p) { return head >= 0 && Under(*m, p.bone, head); };
        tell(assets.AddMesh("Body:" + m->name,
                            Merge(*m, [&](const models::Part& p) { return !onHead(p); })),
             *m, "body");
        const MeshHandle bare = assets.AddMesh("Head:" + m->name, Merge(*m, onHead));
        const MeshHandle hatted = assets.AddMesh(
            "Head:" + m->name + "@hat",
            Merge(*m, [&](const models::Part& p) { return onHead(p) && !p.hiddenByHat; }));
        tell(bare, *m, "head");
        tell(hatted, *m, "head");
        const int hat = m->BoneIndex("hat");
        // Skips just the anchors, as they are the last step for a model; anything added below this
        // line would be skipped too.
        if (hat < 0) continue;
        const float scale = BoneScales(*m)[static_cast<size_t>(hat)];
        // Both head meshes carry the anchor, so a hat finds the same place and scale whichever of
        // them is shown.
        for (MeshHandle h : {bare, hatted})
            assets.AddAnchor(h, "hat", m->bones[static_cast<size_t>(hat)].pivot, scale);
    }
}

void DefineStandardMaterials(GraphicsService& graphics) {
    DefineStandardMaterials(graphics.Assets());
}

void DefineStandardMaterials(RenderAssets& graphics) {
    MaterialDesc toon;
    toon.vertexColors = true;
    toon.rim = 0.55f;
    toon.rimColor = {1.0f, 0.95f, 0.85f, 1};
    toon.outline = 1;
    graphics.AddMaterial("Character", toon);
    graphics.AddMaterial("Ghost", MaterialDesc::Ghost({0.8f, 0.9f, 1.0f, 1}));
    MaterialDesc coneLight;
    coneLight.shading = Shading::Unlit;
    coneLight.blend = Blend::Alpha;
    coneLight.coneLight = true;
    coneLight.baseColor = {1.0f, 0.97f, 0.74f, 0.62f};
    graphics.AddMaterial("Cone", coneLight);
    // BotCone differs from Cone in its base colour alone; shading, blend and the cone flag carry
    // over.
    coneLight.baseColor = {1.0f, 0.50f, 0.38f, 0.55f};
    graphics.AddMaterial("BotCone", coneLight);
    // Pickup and Pad start as copies of the character look, so a change to toon above reaches them
    // too, except in the fields they set themselves.
    MaterialDesc shiny = toon;
    shiny.outline = 0.6f;
    shiny.glow = 0.18f;
    shiny.rim = 0.8f;
    graphics.AddMaterial("Pickup", shiny);
    MaterialDesc pad = toon;
    pad.glow = 0.25f;
    graphics.AddMaterial("Pad", pad);
}

}  // namespace vorla::render
