#include "actors/hide_skin.h"

#include <bit>
#include <climits>
#include <cstdint>

#include "core/engine.h"
#include "core/scene_object.h"
#include "progress/game_data.h"

namespace vorla {
namespace {

// FNV-1a over the bytes that tell one hider from another.
uint64_t Mix(uint64_t h, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void HideSkin::OnCreate() {
    Resolve();
}

void HideSkin::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    const Graphics& graphics = Engine::Get().Service<Graphics>();
    auto find = [&graphics](const std::vector<std::string>& names, const char* suffix) {
        std::vector<MeshHandle> out;
        out.reserve(names.size());
        for (const std::string& n : names)
            out.push_back(graphics.FindMesh(n + suffix));
        return out;
    };
    bodies_ = find(BodyMeshs, "");
    heads_ = find(HeadMeshs, "");
    hattedHeads_ = find(HeadMeshs, "@hat");
    for (size_t i = 0; i < hattedHeads_.size(); ++i) {
        if (!hattedHeads_[i]) hattedHeads_[i] = heads_[i];
    }
}

void HideSkin::OnActivated() {
    Resolve();
    if (!IsRandomSkin) {
        LoadSkinPref();
        return;
    }
    // The look is drawn apart from the match's generator, so how a bot looks never changes
    // how a match plays; it still follows from the run alone (where and when it appears).
    uint64_t h = 14695981039346656037ull;
    const Vec3 p = Object().Position();
    for (float v : {p.x, p.y, p.z})
        h = Mix(h, std::bit_cast<uint32_t>(v));
    h = Mix(h, static_cast<uint32_t>(Engine::Get().FrameCount()));
    for (char c : Object().name)
        h = Mix(h, static_cast<unsigned char>(c));
    looks_.Seed(h);
    WearBody(looks_.Range(0, static_cast<int>(BodyMeshs.size())));
    // Index 0 is never worn: a random look wears no hat one time in Hats' length.
    const int b = looks_.Range(0, static_cast<int>(Hats.size()));
    WearHat(b > 0 ? b : -1);
}

void HideSkin::LoadSkinPref() {
    if (GameData::instance == nullptr) return;
    // Stored ids start at 1; one outside the catalogue wears the first body and no hat, so a
    // damaged store never leaves the hider without a look.
    // The lowest int less one would wrap.
    auto index = [](int id) { return id > INT_MIN ? id - 1 : -1; };
    WearBody(index(GameData::instance->GetUseSkinBodyID()));
    WearHat(index(GameData::instance->GetUseSkinHatID()));
}

void HideSkin::PreviewSkin(SkinType type, int skinID) {
    Resolve();
    if (type == SkinType::Body) WearBody(skinID - 1);
    if (type == SkinType::Hat) WearHat(skinID - 1);
}

void HideSkin::WearBody(int index) {
    const int count = static_cast<int>(std::min(bodies_.size(), heads_.size()));
    if (index < 0 || index >= count) index = 0;
    body_ = index;
    if (count == 0) return;
    if (MeshRenderer* r = BodySkinMesh.get()) r->SetMesh(bodies_[static_cast<size_t>(index)]);
    ShowHead();
    // Heads differ in size and shape: hats sit where this head says.
    Vec3 at;
    float scale = 1;
    if (!Engine::Get().Service<Graphics>().FindAnchor(heads_[static_cast<size_t>(index)], "hat", at,
                                                      scale))
        return;
    for (const Ref<SceneObject>& hat : Hats) {
        if (SceneObject* o = hat.get()) {
            o->SetLocalPosition(at);
            o->SetLocalScale(Vec3(scale, scale, scale));
        }
    }
}

void HideSkin::WearHat(int index) {
    if (index < 0 || index >= static_cast<int>(Hats.size())) index = -1;
    hat_ = index;
    for (size_t i = 0; i < Hats.size(); ++i) {
        if (SceneObject* o = Hats[i].get()) o->SetActive(static_cast<int>(i) == index);
    }
    ShowHead();
}

void HideSkin::ShowHead() {
    const size_t i = static_cast<size_t>(body_);
    if (i >= heads_.size()) return;
    if (MeshRenderer* r = HeadSkinMesh.get()) r->SetMesh(hat_ >= 0 ? hattedHeads_[i] : heads_[i]);
}

}  // namespace vorla
