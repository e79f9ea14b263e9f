#pragma once
// The sound and music switches, and the way to the game's store page.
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

    static void Describe(Fields<PopupSetting>& f) {
        f.Add("BtnSound", &PopupSetting::BtnSound);
        f.Add("BtnMusic", &PopupSetting::BtnMusic);
        f.Add("BtnRate", &PopupSetting::BtnRate);
        f.Add("BtnClose", &PopupSetting::BtnClose);
        f.Add("TxtSound", &PopupSetting::TxtSound);
        f.Add("TxtMusic", &PopupSetting::TxtMusic);
    }

    void OnCreate() override;
    void OnActivated() override;

    void OnChangeSoundState();
    void OnChangeMusicState();
    void OnRate();
    void OnClose();
};

// The game's page in the store: "market://details?id=" and the package the host reports.
void OpenStorePage();

}  // namespace vorla
