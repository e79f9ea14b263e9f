#include "ui/popup_lose.h"

#include "core/engine.h"
#include "flow/game_manager.h"
#include "services/ads_controller.h"
#include "ui/ui_support.h"

namespace vorla {

void PopupLose::OnCreate() {
    ui::Bind(BtnRevive, [this] { OnRevive(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
}

void PopupLose::Setup(bool IsEnableRevive) {
    IsDone = false;
    ui::ShowOf(BtnRevive, IsEnableRevive);
    if (IsEnableRevive) {
        FillTime = 6;
        if (Image* ring = TransReviveFill.get()) ring->SetFillAmount(1);
        if (Label* text = TxtClose.get()) text->text = "NO THANKS!";
    } else {
        FillTime = 0;
        if (Label* text = TxtClose.get()) text->text = "REPLAY!";
    }
    ui::ShowOf(BtnClose, false);
}

void PopupLose::Tick() {
    const float dt = Engine::Get().DeltaTime();
    if (FillTime > 0) {
        FillTime -= dt;
        if (Image* ring = TransReviveFill.get()) ring->SetFillAmount(ring->fillAmount - dt / 6);
        if (FillTime <= 0 && GameManager::instance != nullptr)
            GameManager::instance->OnHideModeCancleRevive();
    } else {
        if (Label* text = TxtClose.get()) text->text = "REPLAY!";
        ui::ShowOf(BtnRevive, false);
    }
    ui::ShowOf(BtnClose, FillTime <= 3);
}

void PopupLose::OnRevive() {
    ui::PlaySoundTouch();
    if (AdsController::instance == nullptr) return;
    Ref<PopupLose> self(this);
    AdsController::instance->ShowRewardedAd(
        [self] {
            if (PopupLose* popup = self.get()) popup->OnReviveSuccess();
        },
        nullptr);
}

void PopupLose::OnReviveSuccess() {
    if (IsDone || !Object().ActiveInHierarchy() || FillTime <= 0) return;
    IsDone = true;
    if (GameManager::instance != nullptr) GameManager::instance->OnHideModeRevive();
    Object().SetActive(false);
}

void PopupLose::OnClose() {
    if (IsDone) return;
    IsDone = true;
    ui::PlaySoundTouch();
    if (GameManager::instance != nullptr) GameManager::instance->OnLoadMainScene();
    Object().SetActive(false);
}

}  // namespace vorla
