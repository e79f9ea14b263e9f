#pragma once
// The end of a lost match: a revive for a rewarded video inside a six-second window, or
// only a replay.
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"

namespace vorla {

class PopupLose : public Component {
public:
    Ref<Button> BtnRevive;
    Ref<Button> BtnClose;
    Ref<Label> TxtClose;
    Ref<Image> TransReviveFill;

    static void Describe(Fields<PopupLose>& f) {
        f.Add("BtnRevive", &PopupLose::BtnRevive);
        f.Add("BtnClose", &PopupLose::BtnClose);
        f.Add("TxtClose", &PopupLose::TxtClose);
        f.Add("TransReviveFill", &PopupLose::TransReviveFill);
    }

    void OnCreate() override;
    void Tick() override;

    void Setup(bool IsEnableRevive);
    void OnRevive();
    void OnReviveSuccess();
    void OnClose();

    float RemainingTime() const { return FillTime; }

private:
    float FillTime = 6;
    // A video's reward that comes after the player left, or a second time, revives nobody.
    bool IsDone = false;
};

}  // namespace vorla
