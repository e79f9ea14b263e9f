#pragma once
// The side chosen from level 5 on: seeker or hider for a rewarded video, or, after a short
// wait, the level's own mode for free.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"

namespace vorla {

class PopupSelectMode : public Component {
public:
    Ref<Button> BtnSeek;
    Ref<Button> BtnHide;
    Ref<Button> BtnDefault;

    static void Describe(Fields<PopupSelectMode>& f) {
        f.Add("BtnSeek", &PopupSelectMode::BtnSeek);
        f.Add("BtnHide", &PopupSelectMode::BtnHide);
        f.Add("BtnDefault", &PopupSelectMode::BtnDefault);
    }

    void OnCreate() override;
    void Tick() override;

    void OnSelectSeekMode();
    void OnSelectSeekModeSuccess();
    void OnSelectHideMode();
    void OnSelectHideModeSuccess();
    void OnDefaultMode();

private:
    float time = 0;
    // One choice starts one match: a late or repeated reward starts none.
    bool IsChosen = false;
};

}  // namespace vorla
