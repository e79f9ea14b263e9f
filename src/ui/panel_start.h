#pragma once
// The home panel: gold, level and the key slots, tap to start and the settings button.
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"

namespace vorla {

class PanelStart : public Component {
public:
    Ref<Label> TxtGold;
    Ref<Label> TxtLevel;
    std::vector<Ref<Image>> ImgKeys;
    // The panel's two buttons; their handlers are attached here, not in content.
    Ref<Button> BtnTapToStart;
    Ref<Button> BtnSetting;

    static void Describe(Fields<PanelStart>& f) {
        f.Add("TxtGold", &PanelStart::TxtGold);
        f.Add("TxtLevel", &PanelStart::TxtLevel);
        f.Add("ImgKeys", &PanelStart::ImgKeys);
        f.Add("BtnTapToStart", &PanelStart::BtnTapToStart);
        f.Add("BtnSetting", &PanelStart::BtnSetting);
    }

    void OnCreate() override;
    void Tick() override;

    void OnTapToStart();
    void OnShowPopupSetting();
};

}  // namespace vorla
