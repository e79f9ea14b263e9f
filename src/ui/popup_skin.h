#pragma once
// The skin shop: hats and bodies for the hider and looks for the seeker, each bought with
// gold or with rewarded videos watched one at a time across visits, with a turning 3D
// preview of the skin on the player's own look.
#include <string>
#include <vector>

#include "actors/hide_skin.h"
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/template_ref.h"
#include "core/widget_button.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "progress/skin_type.h"

namespace vorla {

class UISkinElement;

class PopupSkin : public Component {
public:
    Ref<Label> TxtGold;
    Ref<SceneObject> CameraRender3D;
    // 0: the hider model of the hat and body tabs; n: seeker look n.
    std::vector<Ref<SceneObject>> ObjRender3D;
    Ref<HideSkin> ModelSkinView;
    // Pictures, skin id n at n - 1; each list's length is its tab's number of cards.
    std::vector<std::string> SprSkinHats;
    std::vector<std::string> SprSkinBodys;
    std::vector<std::string> SprSkinVorlas;
    Ref<Button> BtnTabHat;
    Ref<Button> BtnTabBody;
    Ref<Button> BtnTabVorla;
    Ref<Label> TxtTabHat;
    Ref<Label> TxtTabBody;
    Ref<Label> TxtTabVorla;
    // 0: the open tab's caption, 1: the other two.
    std::vector<Color> TxtTabColor;
    Ref<WidgetRect> RootUI;
    TemplateRef UISkinElement;
    std::vector<Ref<vorla::UISkinElement>> ListUISkinElement;
    Ref<Button> BtnClose;

    static void Describe(Fields<PopupSkin>& f);

    void OnCreate() override;
    void OnActivated() override;
    void Tick() override;

    void OnSelectTabHat();
    void OnSelectTabBody();
    void OnSelectTabVorla();
    void OnReloadUI();
    void OnPreviewSkin(SkinType type, int skinID);
    void OnChangeSelectedEff(int skinID);
    void OnClose();

    SkinType OpenTab() const { return tab_; }
    // The preview object shown: 0 the hider, n seeker look n, -1 none.
    int ShownModel() const { return shownModel_; }

private:
    void OnRenderModelView(int index);
    void BuildTab(SkinType type);
    SkinType tab_ = SkinType::Body;
    int shownModel_ = -1;
};

}  // namespace vorla
