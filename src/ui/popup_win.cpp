/*
 * Runs the screen after a win, from the reward bar to the claim buttons. OnActivated restarts the
 * clock and calls LoadReward, which picks the skin to work toward and starts IFillEffect; that
 * fills the bar over many frames and, on its fifth step, opens the skin offer. IsEnableClaimSkin
 * ties the parts together: Tick derives the buttons from it, and taking or declining the offer
 * clears it.
 */
#include "ui/popup_win.h"

#include <algorithm>

#include "core/animation.h"
#include "core/engine.h"
#include "core/prefs.h"
#include "flow/game_manager.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"
#include "services/ads_controller.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

// Body ids run from 1 to this number, both included, which leaves 0 free in LoadReward to mean
// that no skin is left.
constexpr int kBodyCount = 13;

Prefs& Store() {
    return Engine::Get().Service<Prefs>();
}

}  // namespace

void PopupWin::Describe(Fields<PopupWin>& f) {
    f.Add("ObjReward", &PopupWin::ObjReward);
    f.Add("ImgRewardShadow", &PopupWin::ImgRewardShadow);
    f.Add("ImgRewardFill", &PopupWin::ImgRewardFill);
    f.Add("TxtRewardFill", &PopupWin::TxtRewardFill);
    f.Add("SprRewardIcons", &PopupWin::SprRewardIcons);
    f.Add("BtnClaimSkin", &PopupWin::BtnClaimSkin);
    f.Add("BtnCancleClaimSkin", &PopupWin::BtnCancleClaimSkin);
    f.Add("BtnClaimX3", &PopupWin::BtnClaimX3);
    f.Add("BtnClaim", &PopupWin::BtnClaim);
}

void PopupWin::OnCreate() {
    ui::Bind(BtnClaimX3, [this] { OnClaimX3(); });
    ui::Bind(BtnClaim, [this] { OnClaim(); });
    ui::Bind(BtnClaimSkin, [this] { OnClaimSkin(); });
    ui::Bind(BtnCancleClaimSkin, [this] { OnCancleClaimSkin(); });
}

void PopupWin::OnActivated() {
    time = 0;
    LoadReward();
}

void PopupWin::LoadReward() {
    WinCount = Store().GetInt(pref_keys::WinCount, 0);
    ui::Show(ObjReward, false);
    GameData* data = GameData::instance;
    int next = 0;
    // The lowest id not owned is taken: with 1, 2 and 4 unlocked, next becomes 3. Without GameData
    // it is 1.
    for (int id = 1; id <= kBodyCount && next == 0; ++id) {
        if (data == nullptr || !data->IsUnlockSkinBody(id)) next = id;
    }
    // With all bodies owned IFillEffect does not start, so the stored count stays as it is.
    if (next == 0) return;
    ui::Show(ObjReward, true);
    const size_t at = static_cast<size_t>(next - 1);
    const std::string sprite = at < SprRewardIcons.size() ? SprRewardIcons[at] : std::string();
    if (Image* shadow = ImgRewardShadow.get()) shadow->sprite = sprite;
    if (Image* fill = ImgRewardFill.get()) fill->sprite = sprite;
    // The label shows at once what the bar is still filling toward: a count of 2 gives 60%, a
    // count of 4 gives 100%.
    if (Label* text = TxtRewardFill.get()) text->text = std::to_string(WinCount * 20 + 20) + "%";
    StartSequence(IFillEffect(next));
}

Sequence PopupWin::IFillEffect(int index) {
    SkinRewardIndex = index;
    float amount = static_cast<float>(WinCount) * 0.2f;
    const float target = static_cast<float>(WinCount + 1) * 0.2f;
    if (Image* fill = ImgRewardFill.get()) fill->SetFillAmount(amount);
    while (amount < target) {
        // The last step is cut to what remains, so the bar ends on its target; one fifth takes
        // about 100 frames, whatever the frame rate.
        amount += std::min(0.002f, target - amount);
        if (Image* fill = ImgRewardFill.get()) fill->SetFillAmount(amount);
        co_await WaitEndOfFrame();
    }
    Prefs& prefs = Store();
    // WinCount still holds the value LoadReward read: 0 to 3 are stored one higher, while 4 opens
    // the offer and starts the next round from 0.
    if (WinCount + 1 > 4) {
        Trigger("IsReward");
        IsEnableClaimSkin = true;
        prefs.SetInt(pref_keys::WinCount, 0);
        ui::ShowOf(BtnClaimX3, false);
    } else {
        prefs.SetInt(pref_keys::WinCount, WinCount + 1);
    }
}

void PopupWin::Trigger(const char* name) {
    if (SceneObject* reward = ObjReward.get()) {
        if (auto* animator = reward->GetComponent<Animator>()) animator->SetTrigger(name);
    }
}

// Visibility is rewritten here on each call, so showing or hiding these buttons elsewhere does not
// last unless the flag agrees. The plain claim also waits until the summed frame time reaches 3.
void PopupWin::Tick() {
    time += Engine::Get().DeltaTime();
    ui::ShowOf(BtnClaim, time >= 3 && !IsEnableClaimSkin);
    ui::ShowOf(BtnClaimX3, !IsEnableClaimSkin);
    // The scene has no animation of its own for the offer: its two buttons stand exactly
    // while the offer is open.
    ui::ShowOf(BtnClaimSkin, IsEnableClaimSkin);
    ui::ShowOf(BtnCancleClaimSkin, IsEnableClaimSkin);
}

void PopupWin::OnClaim() {
    if (IsPaid) return;
    IsPaid = true;
    ui::PlaySoundTouch();
    if (GameData::instance != nullptr) GameData::instance->AddGold(100);
    if (GameManager::instance != nullptr) GameManager::instance->OnLoadMainScene();
    Object().SetActive(false);
}

void PopupWin::OnClaimX3() {
    ui::PlaySoundTouch();
    if (AdsController::instance == nullptr) return;
    Ref<PopupWin> self(this);
    AdsController::instance->ShowRewardedAd(
        [self] {
            if (PopupWin* popup = self.get()) popup->OnClaimX3Success();
        },
        nullptr);
}

void PopupWin::OnClaimX3Success() {
    if (IsPaid) return;
    IsPaid = true;
    if (GameData::instance != nullptr) GameData::instance->AddGold(300);
    if (GameManager::instance != nullptr) GameManager::instance->OnLoadMainScene();
    Object().SetActive(false);
}

void PopupWin::OnClaimSkin() {
    ui::PlaySoundTouch();
    if (AdsController::instance == nullptr) return;
    Ref<PopupWin> self(this);
    AdsController::instance->ShowRewardedAd(
        [self] {
            if (PopupWin* popup = self.get()) popup->OnClaimSkinSuccess();
        },
        nullptr);
}

void PopupWin::OnClaimSkinSuccess() {
    // Only an open offer pays: a declined one, or a second reward, unlocks nothing.
    if (!IsEnableClaimSkin) return;
    if (GameData::instance != nullptr) GameData::instance->UnlockSkinBody(SkinRewardIndex);
    // With the flag cleared, Tick brings the gold buttons back; IsPaid is not touched by the skin
    // offer.
    IsEnableClaimSkin = false;
    Trigger("IsClaimed");
}

void PopupWin::OnCancleClaimSkin() {
    ui::PlaySoundTouch();
    // The stored count was reset when the offer opened, so declining gives up this round's bar.
    IsEnableClaimSkin = false;
    ui::Show(ObjReward, false);
}

}  // namespace vorla
