#pragma once
// Dresses a hider model: the body and head meshes of one body skin and at most one hat. The
// player's hider and the shop's preview wear the stored skins; hider bots wear a random look.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/graphics.h"
#include "core/mesh_renderer.h"
#include "core/random.h"
#include "core/ref.h"
#include "progress/skin_type.h"

namespace vorla {

class HideSkin : public Component {
public:
    Ref<MeshRenderer> BodySkinMesh;
    Ref<MeshRenderer> HeadSkinMesh;
    // Mesh names, body skin id k at k - 1; looked up when the model is created.
    std::vector<std::string> BodyMeshs;
    std::vector<std::string> HeadMeshs;
    std::vector<Ref<SceneObject>> Hats;
    bool IsRandomSkin = false;

    static void Describe(Fields<HideSkin>& f) {
        f.Add("BodySkinMesh", &HideSkin::BodySkinMesh);
        f.Add("HeadSkinMesh", &HideSkin::HeadSkinMesh);
        f.Add("BodyMeshs", &HideSkin::BodyMeshs);
        f.Add("HeadMeshs", &HideSkin::HeadMeshs);
        f.Add("Hats", &HideSkin::Hats);
        f.Add("IsRandomSkin", &HideSkin::IsRandomSkin);
    }

    void OnCreate() override;
    void OnActivated() override;
    void LoadSkinPref();
    void PreviewSkin(SkinType type, int skinID);

    // What the model wears now: the 0-based body index and the hat index, -1 for none.
    int WornBody() const { return body_; }
    int WornHat() const { return hat_; }

private:
    void WearBody(int index);
    void WearHat(int index);
    void Resolve();
    void ShowHead();

    std::vector<MeshHandle> bodies_;
    std::vector<MeshHandle> heads_;
    // The same heads without the tufts a hat would poke through, where the host has them.
    std::vector<MeshHandle> hattedHeads_;
    bool resolved_ = false;
    int body_ = 0;
    int hat_ = -1;
    Random looks_;
};

}  // namespace vorla
