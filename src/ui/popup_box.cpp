/*
 * Runs the popup where keys open boxes. OnOpenBox takes a key and starts the IOpenBox sequence,
 * which draws a prize, pays it and shows it for a moment; GetAdsKey asks for a rewarded video,
 * whose reward arrives in GetAdsKeySuccess as a key. Key is a copy of the stored key count that
 * ShowKeys refreshes, so ShowKeys has to run before ShowAdsButton, whose hint reads it. IsOpenning
 * blocks both a second box and closing while a prize is on its way.
 */
#include "ui/popup_box.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/engine.h"
#include "core/random.h"
#include "core/widget_rect.h"
#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "ui/loot_reward.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

// Every hat a box can give; the catalogue's later hats come from the shop only.
constexpr int kBoxHats = 7;

}  // namespace

void PopupBox::Describe(Fields<PopupBox>& f) {
    f.Add("ImgKeys", &PopupBox::ImgKeys);
    f.Add("BtnAdsGetKey", &PopupBox::BtnAdsGetKey);
    f.Add("TxtAdsGetKey", &PopupBox::TxtAdsGetKey);
    f.Add("BtnBoxs", &PopupBox::BtnBoxs);
    f.Add("AnimBoxs", &PopupBox::AnimBoxs);
    f.Add("ObjReward", &PopupBox::ObjReward);
    f.Add("ImgReward", &PopupBox::ImgReward);
    f.Add("TxtReward", &PopupBox::TxtReward);
    f.Add("SprSkinItems", &PopupBox::SprSkinItems);
    f.Add("SprGoldItem", &PopupBox::SprGoldItem);
    f.Add("BtnClose", &PopupBox::BtnClose);
    f.Add("TxtHint", &PopupBox::TxtHint);
}

void PopupBox::OnCreate() {
    // Sized once here and not cleared in OnActivated, so a box stays spent when the popup is
    // closed and shown again.
    opened_.assign(BtnBoxs.size(), false);
    for (size_t i = 0; i < BtnBoxs.size(); ++i) {
        // Captured by value, so each button keeps its own index after the loop has moved on.
        const int id = static_cast<int>(i);
        ui::Bind(BtnBoxs[i], [this, id] { OnOpenBox(id); });
    }
    ui::Bind(BtnAdsGetKey, [this] { GetAdsKey(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
}

void PopupBox::ShowKeys() {
    Key = GameData::instance != nullptr ? GameData::instance->GetBoxKey() : 0;
    for (size_t i = 0; i < ImgKeys.size(); ++i) {
        if (Image* icon = ImgKeys[i].get())
            icon->color = static_cast<int>(i) < Key ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    }
}

void PopupBox::RefreshAdsText() {
    GameData* data = GameData::instance;
    if (Label* text = TxtAdsGetKey.get(); text != nullptr && data != nullptr)
        text->text =
            std::to_string(data->GetAdsBoxAvaiable()) + "/" + std::to_string(data->AdsBoxMax);
}

void PopupBox::ShowAdsButton(bool shown) {
    ui::ShowOf(BtnAdsGetKey, shown);
    if (Label* hint = TxtHint.get()) {
        hint->Object().SetActive(!shown);
        hint->text = Key > 0 ? "TAP A BOX TO OPEN IT" : "FIND KEYS ON THE MAPS";
    }
}

void PopupBox::OnActivated() {
    ui::Show(ObjReward, false);
    IsOpenning = false;
    ShowKeys();
    GameData* data = GameData::instance;
    ShowAdsButton(data != nullptr && data->GetAdsBoxAvaiable() > 0 && Key <= 0);
    RefreshAdsText();
}

bool PopupBox::IsOpened(int id) const {
    return id >= 0 && static_cast<size_t>(id) < opened_.size() && opened_[static_cast<size_t>(id)];
}

void PopupBox::OnOpenBox(int id) {
    GameData* data = GameData::instance;
    if (data == nullptr || data->GetBoxKey() < 1 || IsOpenning) return;
    // A box pays once: one already open (or not in the row) takes no key.
    if (id < 0 || static_cast<size_t>(id) >= BtnBoxs.size() || IsOpened(id)) return;
    ui::PlaySoundTouch();
    // The box is marked and the key taken before the sequence starts, so another tap during the
    // wait can neither reopen this box nor open a neighbour with the same key.
    IsOpenning = true;
    BoxID = id;
    opened_[static_cast<size_t>(id)] = true;
    if (Button* box = BtnBoxs[static_cast<size_t>(id)].get()) box->interactable = false;
    if (static_cast<size_t>(id) < AnimBoxs.size()) {
        if (SkeletonView* view = AnimBoxs[static_cast<size_t>(id)].get())
            view->SetAnimation(0, "open", false);
    }
    data->ConsumeBoxKey();
    ShowKeys();
    ShowAdsButton(data->GetAdsBoxAvaiable() > 0 && Key <= 0);
    StartSequence(IOpenBox());
}

std::vector<int> PopupBox::LockedHats() {
    std::vector<int> locked;
    for (int id = 1; id <= kBoxHats; ++id) {
        // Without progress data every box hat counts as locked.
        if (GameData::instance == nullptr || !GameData::instance->IsUnlockSkinHat(id))
            locked.push_back(id);
    }
    return locked;
}

LootItem PopupBox::DrawLoot(Random& rng, const std::vector<int>& lockedHats) {
    // One draw of 0..99 against the running weights: gold below 95, a hat from 95 on; with
    // no hat left, gold takes all hundred.
    ChanceTable table;
    const bool hats = !lockedHats.empty();
    table.AddDropItem({0, 0, "GOLD", 0, hats ? 95 : 100});
    if (hats) table.AddDropItem({1, 0, "SKIN", 1, 5});
    // The weights add up to 100 in both cases, so the draw always lands on an entry and the
    // fallback only satisfies the optional.
    LootItem item = table.RandomItem(rng).value_or(LootItem{0, 0, "GOLD", 0, 100});
    if (item.IsGold()) {
        item.value = rng.Range(50, 150);
    } else {
        // The list cannot be empty here, since the SKIN entry is added only when a hat is locked.
        // With hats {2, 5} left, a draw of 0 gives hat 2 and a draw of 1 gives hat 5.
        item.subID = lockedHats[static_cast<size_t>(rng.Range(0, static_cast<int>(lockedHats.size())))];
    }
    return item;
}

Sequence PopupBox::IOpenBox() {
    co_await WaitSeconds(1);
    // The locked hats are read at the moment of the draw, and the prize is paid before it is
    // shown, so the progress holds it by the time the panel appears.
    const LootItem item = DrawLoot(Engine::Get().Rng(), LockedHats());
    PayLoot(item);
    ShowLoot(item, ImgReward.get(), TxtReward.get(), SprGoldItem, SprSkinItems);
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySoundSpinReward();
    ui::Show(ObjReward, true);
    co_await WaitSeconds(2);
    ui::Show(ObjReward, false);
    IsOpenning = false;
}

void PopupBox::GetAdsKey() {
    ShowAdsButton(false);
    ui::PlaySoundTouch();
    if (AdsController::instance == nullptr) return;
    // Set before the video is requested, so that a reward delivered during the call itself is
    // still accepted.
    adPending_ = true;
    // The callback holds a Ref instead of `this` and checks it, because the popup may be gone when
    // the reward comes.
    Ref<PopupBox> self(this);
    AdsController::instance->ShowRewardedAd(
        [self] {
            if (PopupBox* p = self.get()) p->GetAdsKeySuccess();
        },
        nullptr);
}

void PopupBox::GetAdsKeySuccess() {
    // One key per watched video, even when the popup was closed meanwhile; a second reward
    // for the same video, or one past the day's allowance, gives nothing.
    GameData* data = GameData::instance;
    if (!adPending_ || data == nullptr || data->GetAdsBoxAvaiable() <= 0) return;
    adPending_ = false;
    // At the cap the key would be lost, so the allowance is kept for later.
    if (data->GetBoxKey() < data->AdsBoxMax) {
        data->ConsumeAdsBoxAvaiable();
        data->IncreaseBoxKey();
    }
    ShowKeys();
    RefreshAdsText();
    // Unlike OnActivated, which offers a video only when no key is left, this keeps the offer up
    // with keys in hand, so videos can be watched in a row until the cap or the allowance is
    // reached.
    ShowAdsButton(data->GetAdsBoxAvaiable() > 0 && Key < data->AdsBoxMax);
}

void PopupBox::OnClose() {
    if (IsOpenning) return;
    ui::PlaySoundTouch();
    Object().SetActive(false);
}

}  // namespace vorla
