#pragma once
// The lucky wheel: eight slots of gold and locked hats, one free spin a day and a daily
// allowance of video spins; the prize is drawn before the wheel turns.
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/sequence.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "core/widget_rect.h"
#include "ui/chance_table.h"

namespace vorla {

class Animator;

// One slot of the wheel.
class UISpinItem : public Component {
public:
    Ref<Image> imgItem;
    Ref<Label> txtValue;
    static void Describe(Fields<UISpinItem>& f) {
        f.Add("imgItem", &UISpinItem::imgItem);
        f.Add("txtValue", &UISpinItem::txtValue);
    }
};

class PopupSpin : public Component {
public:
    Ref<Button> BtnFreeSpin;
    Ref<Button> BtnAdsSpin;
    Ref<Label> TxtAdsSpin;
    Ref<WidgetRect> RootItems;
    // Keys (elapsed fraction, turned fraction), in time order, joined by straight lines.
    std::vector<Vec2> animationCurve;
    std::vector<Ref<UISpinItem>> UISpinItems;
    std::vector<Ref<Animator>> AnimatorItems;
    std::vector<std::string> SprSkinItems;
    std::string SprGoldItem;
    Ref<SceneObject> ObjReward;
    Ref<Image> ImgReward;
    Ref<Label> TxtReward;
    Ref<Button> BtnClose;
    ChanceTable chanceTable;
    bool IsSpinning = false;

    static void Describe(Fields<PopupSpin>& f);

    void OnCreate() override;
    void OnActivated() override;

    void CreatItem();
    void FreeSpin();
    void AdsSpin();
    void AdsSpinSuccess();
    void AdsSpinClose();
    void OnClose();

    float Curve(float t) const;
    // The wheel's turn, in degrees counter-clockwise.
    float WheelAngle() const;

private:
    Sequence ISpin();
    void SetWheel(float angle);
    void RefreshButtons();
    void Fire(size_t slot, const char* trigger);
};

}  // namespace vorla
