#pragma once
// One card of the skin shop: the skin's picture, its price in gold and in videos while it is
// locked, and the button to wear it or take it off once it is owned.
#include <cstdint>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"
#include "progress/skin_type.h"

namespace vorla {

class PopupSkin;

class UISkinElement : public Component {
public:
    vorla::SkinType SkinType = vorla::SkinType::Body;
    int SkinID = 0;
    int SkinGoldPrice = 0;
    int VideoRequireToUnlock = 1;
    Ref<Image> ImgBG;
    // 0: the normal background, 1: the selected one.
    std::vector<std::string> SprBGs;
    Ref<Image> ImgIcon;
    Ref<Button> BtnUnlockGold;
    Ref<Button> BtnUnlockVideo;
    Ref<Label> TxtGoldPrice;
    Ref<Label> TxtVideoNum;
    Ref<Button> BtnUseSkin;
    Ref<Button> BtnRemoveSkin;
    bool IsUnlock = false;
    // The card itself: a press previews the skin.
    Ref<Button> BtnPreview;
    // Shown while the skin is locked.
    Ref<Image> ImgLock;

    static void Describe(Fields<UISkinElement>& f);

    void OnCreate() override;

    void Setup(PopupSkin* manager, int id, vorla::SkinType type, const std::string& icon,
               int goldPrice, int videoRequire);
    void LoadUI();
    void OnPreviewSkin();
    void OnUnlockGold();
    void OnUnlockVideo();
    void UseSkin();
    void RemoveSkin();
    void OnShowSelectedEff();
    void OnOffSelectedEff();

    bool VideoPending() const { return pendingVideo_ != 0; }

private:
    // The reward of the video asked for under `request`, for the skin the card showed then.
    void OnUnlockVideoCallback(uint64_t request, vorla::SkinType type, int id, int require);
    int GetUseSkinID() const;
    int GetVideoWatched() const;
    bool IsUnlockSkin() const;
    void UnlockSkin();

    Ref<vorla::PopupSkin> PopupSkin_;
    // The one video request whose reward may still count, 0 for none. A second reward for the
    // same video, or one for a request a later tap replaced, counts nothing.
    uint64_t pendingVideo_ = 0;
    static uint64_t nextRequest_;
};

}  // namespace vorla
