#pragma once
// The end of a won match: 100 gold, or 300 for a video, and a five-step bar toward the lowest
// body skin not yet owned, offered for a video on every fifth counted win.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/sequence.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"

namespace vorla {

class PopupWin : public Component {
public:
    Ref<SceneObject> ObjReward;
    Ref<Image> ImgRewardShadow;
    Ref<Image> ImgRewardFill;
    Ref<Label> TxtRewardFill;
    // The picture of body id n at n - 1.
    std::vector<std::string> SprRewardIcons;
    Ref<Button> BtnClaimSkin;
    Ref<Button> BtnCancleClaimSkin;
    Ref<Button> BtnClaimX3;
    Ref<Button> BtnClaim;

    static void Describe(Fields<PopupWin>& f);

    void OnCreate() override;
    void OnActivated() override;
    void Tick() override;

    void OnClaim();
    void OnClaimX3();
    void OnClaimX3Success();
    void OnClaimSkin();
    void OnClaimSkinSuccess();
    void OnCancleClaimSkin();

    bool IsSkinOffered() const { return IsEnableClaimSkin; }
    int OfferedSkin() const { return SkinRewardIndex; }

private:
    void LoadReward();
    Sequence IFillEffect(int index);
    void Trigger(const char* name);

    float time = 0;
    int SkinRewardIndex = 0;
    bool IsEnableClaimSkin = false;
    int WinCount = 0;
    // The gold of one win is paid once, however many taps or late rewards arrive.
    bool IsPaid = false;
};

}  // namespace vorla
