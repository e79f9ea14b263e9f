#include "ui/popup_spin.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/animation.h"
#include "core/engine.h"
#include "core/random.h"
#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "ui/loot_reward.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

template <class F>
void Music(F play) {
    if (SoundManager::instance != nullptr) play(*SoundManager::instance);
}

}  // namespace

void PopupSpin::Describe(Fields<PopupSpin>& f) {
    f.Add("BtnFreeSpin", &PopupSpin::BtnFreeSpin);
    f.Add("BtnAdsSpin", &PopupSpin::BtnAdsSpin);
    f.Add("TxtAdsSpin", &PopupSpin::TxtAdsSpin);
    f.Add("RootItems", &PopupSpin::RootItems);
    f.Add("animationCurve", &PopupSpin::animationCurve);
    f.Add("UISpinItems", &PopupSpin::UISpinItems);
    f.Add("AnimatorItems", &PopupSpin::AnimatorItems);
    f.Add("SprSkinItems", &PopupSpin::SprSkinItems);
    f.Add("SprGoldItem", &PopupSpin::SprGoldItem);
    f.Add("ObjReward", &PopupSpin::ObjReward);
    f.Add("ImgReward", &PopupSpin::ImgReward);
    f.Add("TxtReward", &PopupSpin::TxtReward);
    f.Add("BtnClose", &PopupSpin::BtnClose);
}

void PopupSpin::OnCreate() {
    ui::Bind(BtnFreeSpin, [this] { FreeSpin(); });
    ui::Bind(BtnAdsSpin, [this] { AdsSpin(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
}

float PopupSpin::Curve(float t) const {
    if (animationCurve.empty()) return t;
    if (t <= animationCurve.front().x) return animationCurve.front().y;
    for (size_t i = 1; i < animationCurve.size(); ++i) {
        const Vec2 a = animationCurve[i - 1], b = animationCurve[i];
        if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
    }
    return animationCurve.back().y;
}

float PopupSpin::WheelAngle() const {
    WidgetRect* wheel = RootItems.get();
    return wheel != nullptr ? -wheel->angle : 0.0f;
}

// Content turns clockwise on screen; the wheel's turn is counted the other way.
void PopupSpin::SetWheel(float angle) {
    if (WidgetRect* wheel = RootItems.get()) wheel->angle = -angle;
}

void PopupSpin::RefreshButtons() {
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    if (Label* text = TxtAdsSpin.get())
        text->text =
            std::to_string(data->GetAdsSpinAvaiable()) + "/" + std::to_string(data->AdsSpinMax);
    ui::ShowOf(BtnFreeSpin, data->IsFreeSpin());
    ui::ShowOf(BtnAdsSpin, data->GetAdsSpinAvaiable() > 0);
}

void PopupSpin::OnActivated() {
    IsSpinning = false;
    ui::Show(ObjReward, false);
    for (const auto* b : {&BtnFreeSpin, &BtnAdsSpin}) {
        if (Button* button = b->get()) button->interactable = true;
    }
    RefreshButtons();
    CreatItem();
}

void PopupSpin::CreatItem() {
    GameData* data = GameData::instance;
    std::vector<int> locked;
    for (int id = 1; id <= 5; ++id) {
        if (data == nullptr || !data->IsUnlockSkinHat(id)) locked.push_back(id);
    }
    auto nextSkin = [&locked](int slot, const char* type, LootItem gold) {
        if (locked.empty()) return gold;
        LootItem skin{slot, locked.front(), type, 1, 5};
        if (skin.type == "SKIN_") skin.type += std::to_string(skin.subID);
        locked.erase(locked.begin());
        return skin;
    };
    std::vector<LootItem> items;
    items.push_back(nextSkin(0, "SKIN", {0, 0, "GOLD", 200, 15}));
    items.push_back({1, 0, "GOLD", 200, 15});
    items.push_back({2, 0, "GOLD", 300, 30});
    items.push_back(nextSkin(3, "SKIN_", {3, 0, "GOLD", 350, 30}));
    items.push_back({4, 0, "GOLD", 400, 20});
    items.push_back({5, 0, "GOLD", 450, 15});
    items.push_back(nextSkin(6, "SKIN_", {6, 0, "GOLD", 500, 15}));
    items.push_back({7, 0, "GOLD", 600, 8});
    chanceTable = ChanceTable{};
    for (size_t i = 0; i < items.size(); ++i) {
        const LootItem& item = items[i];
        if (i < UISpinItems.size()) {
            if (UISpinItem* slot = UISpinItems[i].get()) {
                if (Image* icon = slot->imgItem.get()) {
                    const size_t skin = static_cast<size_t>(std::max(item.subID - 1, 0));
                    icon->sprite = item.IsGold()                ? SprGoldItem
                                   : skin < SprSkinItems.size() ? SprSkinItems[skin]
                                                                : std::string();
                    SetIconSide(icon, item.IsGold() ? 140.0f : 200.0f);
                }
                if (Label* value = slot->txtValue.get()) {
                    value->text = std::to_string(item.value);
                    value->Object().SetActive(item.value > 1);
                }
            }
        }
        chanceTable.AddDropItem(item);
    }
}

void PopupSpin::FreeSpin() {
    if (IsSpinning) return;
    ui::ShowOf(BtnFreeSpin, false);
    if (GameData::instance != nullptr) GameData::instance->SaveFreeSpin(1);
    ui::PlaySoundTouch();
    StartSequence(ISpin());
}

void PopupSpin::AdsSpin() {
    ui::ShowOf(BtnAdsSpin, false);
    ui::PlaySoundTouch();
    if (AdsController::instance == nullptr) return;
    Ref<PopupSpin> self(this);
    AdsController::instance->ShowRewardedAd(
        [self] {
            if (PopupSpin* p = self.get()) p->AdsSpinSuccess();
        },
        [self] {
            if (PopupSpin* p = self.get()) p->AdsSpinClose();
        });
}

void PopupSpin::AdsSpinSuccess() {
    // A reward for a popup that was closed meanwhile, or one already turning, spins nothing
    // and spends nothing.
    if (IsSpinning || !Object().ActiveInHierarchy()) return;
    if (GameData::instance != nullptr) GameData::instance->ConsumeAdsSpinAvaiable();
    if (Label* text = TxtAdsSpin.get(); text != nullptr && GameData::instance != nullptr)
        text->text = std::to_string(GameData::instance->GetAdsSpinAvaiable()) + "/" +
                     std::to_string(GameData::instance->AdsSpinMax);
    StartSequence(ISpin());
}

void PopupSpin::AdsSpinClose() {
    ui::ShowOf(BtnAdsSpin, true);
}

void PopupSpin::Fire(size_t slot, const char* trigger) {
    if (slot < AnimatorItems.size()) {
        if (Animator* a = AnimatorItems[slot].get()) a->SetTrigger(trigger);
    }
}

Sequence PopupSpin::ISpin() {
    IsSpinning = true;
    for (size_t i = 0; i < AnimatorItems.size(); ++i)
        Fire(i, "IsReset");
    Music([](SoundManager& s) { s.PlayMusicSpin(); });
    for (const auto* b : {&BtnFreeSpin, &BtnAdsSpin}) {
        if (Button* button = b->get()) button->interactable = false;
    }
    Random& rng = Engine::Get().Rng();
    const std::optional<LootItem> drawn = chanceTable.RandomItem(rng);
    const LootItem item = drawn.value_or(LootItem{0, 0, "GOLD", 0, 0});
    const float TimeSpin = 5;
    const float startAngle = 0;  // the popup itself never turns
    const int count = std::max<int>(static_cast<int>(UISpinItems.size()), 1);
    const float TargetAngle = 360.0f / static_cast<float>(count) * static_cast<float>(item.id) -
                              1080.0f - static_cast<float>(rng.Range(-15, 15));
    float timer = 0;
    while (timer < TimeSpin) {
        SetWheel(TargetAngle * Curve(timer / TimeSpin) - startAngle);
        timer += Engine::Get().DeltaTime();
        co_await WaitFrame();
    }
    SetWheel(TargetAngle);
    Log(item.ToJson());
    PayLoot(item);
    ShowLoot(item, ImgReward.get(), TxtReward.get(), SprGoldItem, SprSkinItems);
    Fire(static_cast<size_t>(item.id), "IsClaim");
    co_await WaitSeconds(1);
    for (const auto* b : {&BtnFreeSpin, &BtnAdsSpin}) {
        if (Button* button = b->get()) button->interactable = true;
    }
    RefreshButtons();
    Music([](SoundManager& s) {
        s.PlaySoundSpinReward();
        s.PlayMusicHome();
    });
    ui::Show(ObjReward, true);
    co_await WaitSeconds(2.5);
    IsSpinning = false;
    ui::Show(ObjReward, false);
    Fire(static_cast<size_t>(item.id), "IsReset");
    SetWheel(startAngle);
    CreatItem();
}

void PopupSpin::OnClose() {
    if (IsSpinning) return;
    ui::PlaySoundTouch();
    Object().SetActive(false);
}

}  // namespace vorla
