#pragma once
// The sound and music switches, the way to the Controls page and to the game's store page.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"
#include "core/widget_label.h"

namespace vorla {

class PopupSetting : public Component {
public:
    Ref<Button> BtnSound;
    Ref<Button> BtnMusic;
    Ref<Button> BtnRate;
    Ref<Button> BtnClose;
    Ref<Label> TxtSound;
    Ref<Label> TxtMusic;
    Ref<Button> BtnControls;
    // The card with the switches, and the Controls page shown in its place.
    Ref<SceneObject> Card;
    Ref<SceneObject> PageControls;

    static void Describe(Fields<PopupSetting>& f) {
        f.Add("BtnSound", &PopupSetting::BtnSound);
        f.Add("BtnMusic", &PopupSetting::BtnMusic);
        f.Add("BtnRate", &PopupSetting::BtnRate);
        f.Add("BtnClose", &PopupSetting::BtnClose);
        f.Add("TxtSound", &PopupSetting::TxtSound);
        f.Add("TxtMusic", &PopupSetting::TxtMusic);
        f.Add("BtnControls", &PopupSetting::BtnControls);
        f.Add("Card", &PopupSetting::Card);
        f.Add("PageControls", &PopupSetting::PageControls);
    }

    void OnCreate() override;
    void OnActivated() override;

    void OnChangeSoundState();
    void OnChangeMusicState();
    void OnRate();
    void OnClose();
    void OnControls();
};

// The game's page in the store: "market://details?id=" and the package the host reports.
void OpenStorePage();

}  // namespace vorla
