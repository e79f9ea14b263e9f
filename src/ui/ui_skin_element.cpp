/*
 * Drives one card of the skin shop: its price, its video progress and the buttons that buy, wear
 * or remove the skin. Setup gives the card a skin and may be called again with another, so the
 * handlers read SkinType and SkinID at the time of the tap. Ownership, the worn id and the video
 * counts live in GameData; the helpers below pick the right call for the category. After a change
 * to the store the shop is asked to reload, so that its cards follow. A video reward arrives later
 * and carries its own skin along.
 */
#include "ui/ui_skin_element.h"

#include <string>

#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "ui/popup_skin.h"
#include "ui/ui_support.h"

namespace vorla {

// Shared by all cards and raised before use, so the first request is 1 and 0 can stand for none
// pending.
uint64_t UISkinElement::nextRequest_ = 0;

namespace {

// The store's operations of one category, for a card of that category.
int WornId(GameData& d, SkinType type) {
    // A new category needs a case in each of the six switches below; without one the lookups fall
    // through to 0 or false and the changes do nothing.
    switch (type) {
        case SkinType::Hat:
            return d.GetUseSkinHatID();
        case SkinType::Body:
            return d.GetUseSkinBodyID();
        case SkinType::Vorla:
            return d.GetUseSkinVorlaID();
    }
    return 0;
}
void Wear(GameData& d, SkinType type, int id) {
    switch (type) {
        case SkinType::Hat:
            d.UseSkinHat(id);
            break;
        case SkinType::Body:
            d.UseSkinBody(id);
            break;
        case SkinType::Vorla:
            d.UseSkinVorla(id);
            break;
    }
}
bool Owned(const GameData& d, SkinType type, int id) {
    switch (type) {
        case SkinType::Hat:
            return d.IsUnlockSkinHat(id);
        case SkinType::Body:
            return d.IsUnlockSkinBody(id);
        case SkinType::Vorla:
            return d.IsUnlockSkinVorla(id);
    }
    return false;
}
void Own(GameData& d, SkinType type, int id) {
    switch (type) {
        case SkinType::Hat:
            d.UnlockSkinHat(id);
            break;
        case SkinType::Body:
            d.UnlockSkinBody(id);
            break;
        case SkinType::Vorla:
            d.UnlockSkinVorla(id);
            break;
    }
}
int Watched(const GameData& d, SkinType type, int id) {
    switch (type) {
        case SkinType::Hat:
            return d.GetSkinHatVideoWatched(id);
        case SkinType::Body:
            return d.GetSkinBodyVideoWatched(id);
        case SkinType::Vorla:
            return d.GetSkinVorlaVideoWatched(id);
    }
    return 0;
}
void CountVideo(GameData& d, SkinType type, int id) {
    switch (type) {
        case SkinType::Hat:
            d.IncreaseSkinHatVideoWatched(id);
            break;
        case SkinType::Body:
            d.IncreaseSkinBodyVideoWatched(id);
            break;
        case SkinType::Vorla:
            d.IncreaseSkinVorlaVideoWatched(id);
            break;
    }
}

// One video watched out of three reads "1/3".
std::string VideoText(int watched, int require) {
    return std::to_string(watched) + "/" + std::to_string(require);
}

}  // namespace

void UISkinElement::Describe(Fields<UISkinElement>& f) {
    f.Add("ImgBG", &UISkinElement::ImgBG);
    f.Add("SprBGs", &UISkinElement::SprBGs);
    f.Add("ImgIcon", &UISkinElement::ImgIcon);
    f.Add("BtnUnlockGold", &UISkinElement::BtnUnlockGold);
    f.Add("BtnUnlockVideo", &UISkinElement::BtnUnlockVideo);
    f.Add("TxtGoldPrice", &UISkinElement::TxtGoldPrice);
    f.Add("TxtVideoNum", &UISkinElement::TxtVideoNum);
    f.Add("BtnUseSkin", &UISkinElement::BtnUseSkin);
    f.Add("BtnRemoveSkin", &UISkinElement::BtnRemoveSkin);
    f.Add("BtnPreview", &UISkinElement::BtnPreview);
    f.Add("ImgLock", &UISkinElement::ImgLock);
}

// The buttons are bound once here and not in Setup, which can run many times on the same card and
// would otherwise risk adding handlers again.
void UISkinElement::OnCreate() {
    ui::Bind(BtnUnlockGold, [this] { OnUnlockGold(); });
    ui::Bind(BtnUnlockVideo, [this] { OnUnlockVideo(); });
    ui::Bind(BtnUseSkin, [this] { UseSkin(); });
    ui::Bind(BtnRemoveSkin, [this] { RemoveSkin(); });
    ui::Bind(BtnPreview, [this] { OnPreviewSkin(); });
}

// The parameter types are written with vorla:: because the members SkinType and the like hide the
// type names inside the class. A pending video request is left alone, so its reward still counts
// for the skin it was asked for.
void UISkinElement::Setup(vorla::PopupSkin* manager, int id, vorla::SkinType type,
                          const std::string& icon, int goldPrice, int videoRequire) {
    PopupSkin_ = manager;
    SkinID = id;
    SkinType = type;
    if (Image* img = ImgIcon.get()) img->sprite = icon;
    SkinGoldPrice = goldPrice;
    VideoRequireToUnlock = videoRequire;
    // LoadUI looks up the store by SkinType and SkinID, so both must be set before this call.
    LoadUI();
    if (id == GetUseSkinID()) {
        OnShowSelectedEff();
    } else {
        OnOffSelectedEff();
    }
}

// Leaves the card in one of three states: locked with both unlock buttons, owned with the use
// button, or worn with the remove button. Without GameData it shows as locked with 0 videos
// watched.
void UISkinElement::LoadUI() {
    const int watched = GetVideoWatched();
    IsUnlock = IsUnlockSkin();
    const int worn = GetUseSkinID();
    if (Label* t = TxtGoldPrice.get()) t->text = std::to_string(SkinGoldPrice);
    if (Label* t = TxtVideoNum.get()) t->text = VideoText(watched, VideoRequireToUnlock);
    ui::ShowOf(BtnUnlockGold, !IsUnlock);
    ui::ShowOf(BtnUnlockVideo, !IsUnlock);
    ui::ShowOf(ImgLock, !IsUnlock);
    ui::ShowOf(BtnUseSkin, IsUnlock && worn != SkinID);
    ui::ShowOf(BtnRemoveSkin, IsUnlock && worn == SkinID);
}

// Ownership is not tested, so a locked skin can be previewed too; nothing is written to the store
// here.
void UISkinElement::OnPreviewSkin() {
    vorla::PopupSkin* shop = PopupSkin_.get();
    if (shop == nullptr) return;
    shop->OnPreviewSkin(SkinType, SkinID);
    shop->OnChangeSelectedEff(SkinID);
}

void UISkinElement::OnUnlockGold() {
    ui::PlaySoundTouch();
    GameData* data = GameData::instance;
    // A second tap, however quick, finds the skin owned and pays nothing more.
    if (data == nullptr || IsUnlockSkin()) return;
    // Gold equal to the price is enough: 500 buys a skin of 500 and leaves 0. With 499 the tap
    // ends here without any change.
    if (data->GetGold() < SkinGoldPrice) return;
    data->ConsumeGold(SkinGoldPrice);
    UnlockSkin();
}

void UISkinElement::OnUnlockVideo() {
    ui::PlaySoundTouch();
    // The preview comes before the checks, so a tap shows the skin even when no video can be
    // offered.
    OnPreviewSkin();
    if (AdsController::instance == nullptr || IsUnlockSkin()) return;
    // The card may show another skin by the time the reward comes (it serves every tab), so
    // the reward carries the skin it was asked for.
    const uint64_t request = ++nextRequest_;
    // Only the newest request of a card is honoured: if 8 replaces 7 here, a reward for 7 is
    // dropped by the callback.
    pendingVideo_ = request;
    Ref<UISkinElement> self(this);
    const vorla::SkinType type = SkinType;
    const int id = SkinID, require = VideoRequireToUnlock;
    AdsController::instance->ShowRewardedAd(
        [self, request, type, id, require] {
            if (UISkinElement* card = self.get())
                card->OnUnlockVideoCallback(request, type, id, require);
        },
        nullptr);
}

void UISkinElement::OnUnlockVideoCallback(uint64_t request, vorla::SkinType type, int id,
                                          int require) {
    if (request != pendingVideo_) return;
    // Clearing it first makes a second callback for the same request fail the test above, so one
    // video is counted once.
    pendingVideo_ = 0;
    GameData* data = GameData::instance;
    // Ownership is asked for the carried type and id; IsUnlockSkin would answer for whatever skin
    // the card shows now.
    if (data == nullptr || Owned(*data, type, id)) return;
    CountVideo(*data, type, id);
    // Read after counting, so the video just seen is included: with 2 of 3 watched before, this
    // gives 3 and the skin unlocks.
    const int watched = Watched(*data, type, id);
    vorla::PopupSkin* shop = PopupSkin_.get();
    const bool open = shop != nullptr && shop->Object().ActiveInHierarchy();
    if (watched >= require) {
        Own(*data, type, id);
        // Worn only while the shop is open: a reward that arrives after it closed must not
        // change the look behind the player's back.
        if (open) {
            Wear(*data, type, id);
            shop->OnReloadUI();
        }
        return;
    }
    // The progress is already stored at this point; the label is touched only if the card still
    // shows that skin, or it would display another skin's count.
    if (type == SkinType && id == SkinID) {
        if (Label* t = TxtVideoNum.get()) t->text = VideoText(watched, require);
    }
}

void UISkinElement::UseSkin() {
    ui::PlaySoundTouch();
    // The store is changed before the shop reloads, or the cards would be redrawn with the
    // previously worn skin.
    if (GameData* data = GameData::instance) Wear(*data, SkinType, SkinID);
    if (vorla::PopupSkin* shop = PopupSkin_.get()) shop->OnReloadUI();
    OnPreviewSkin();
}

void UISkinElement::RemoveSkin() {
    ui::PlaySoundTouch();
    GameData* data = GameData::instance;
    vorla::PopupSkin* shop = PopupSkin_.get();
    // Bodies and seeker looks fall back to the first; a hat comes off and no card stays
    // selected.
    const int fallback = SkinType == vorla::SkinType::Hat ? 0 : 1;
    // Taking off hat 4 stores 0, taking off body 4 stores 1; removing body 1 therefore leaves it
    // worn.
    if (data != nullptr) Wear(*data, SkinType, fallback);
    if (shop != nullptr) {
        shop->OnChangeSelectedEff(fallback);
        shop->OnReloadUI();
    }
}

void UISkinElement::OnShowSelectedEff() {
    // Index 1 is the selected background and index 0 the plain one. The size test keeps a shorter
    // list from being read past its end, in which case the picture stays as it was.
    if (Image* bg = ImgBG.get(); bg != nullptr && SprBGs.size() > 1) bg->sprite = SprBGs[1];
}

void UISkinElement::OnOffSelectedEff() {
    if (Image* bg = ImgBG.get(); bg != nullptr && !SprBGs.empty()) bg->sprite = SprBGs[0];
}

int UISkinElement::GetUseSkinID() const {
    return GameData::instance != nullptr ? WornId(*GameData::instance, SkinType) : 0;
}
int UISkinElement::GetVideoWatched() const {
    return GameData::instance != nullptr ? Watched(*GameData::instance, SkinType, SkinID) : 0;
}
bool UISkinElement::IsUnlockSkin() const {
    return GameData::instance != nullptr && Owned(*GameData::instance, SkinType, SkinID);
}
// Makes the skin owned and worn in one go, without asking whether the shop is open as the video
// reward does. Payment is the caller's task and must come first.
void UISkinElement::UnlockSkin() {
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    Own(*data, SkinType, SkinID);
    Wear(*data, SkinType, SkinID);
    if (vorla::PopupSkin* shop = PopupSkin_.get()) shop->OnReloadUI();
}

}  // namespace vorla
