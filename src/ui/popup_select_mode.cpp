#include "ui/popup_select_mode.h"

#include "core/engine.h"
#include "flow/level_control.h"
#include "services/ads_controller.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

template <class F>
void Rewarded(PopupSelectMode* popup, F success) {
    if (AdsController::instance == nullptr) return;
    Ref<PopupSelectMode> self(popup);
    AdsController::instance->ShowRewardedAd(
        [self, success] {
            if (PopupSelectMode* p = self.get()) (p->*success)();
        },
        nullptr);
}

}  // namespace

void PopupSelectMode::OnCreate() {
    time = 0;
    ui::Bind(BtnSeek, [this] { OnSelectSeekMode(); });
    ui::Bind(BtnHide, [this] { OnSelectHideMode(); });
    ui::Bind(BtnDefault, [this] { OnDefaultMode(); });
}

void PopupSelectMode::Tick() {
    time += Engine::Get().DeltaTime();
    ui::ShowOf(BtnDefault, time >= 2);
}

void PopupSelectMode::OnSelectSeekMode() {
    ui::PlaySoundTouch();
    Rewarded(this, &PopupSelectMode::OnSelectSeekModeSuccess);
}

void PopupSelectMode::OnSelectSeekModeSuccess() {
    if (IsChosen || !Object().ActiveInHierarchy()) return;
    IsChosen = true;
    if (LevelControl::instance != nullptr) LevelControl::instance->OnChangeSeekMode();
    Object().SetActive(false);
}

void PopupSelectMode::OnSelectHideMode() {
    ui::PlaySoundTouch();
    Rewarded(this, &PopupSelectMode::OnSelectHideModeSuccess);
}

void PopupSelectMode::OnSelectHideModeSuccess() {
    if (IsChosen || !Object().ActiveInHierarchy()) return;
    IsChosen = true;
    if (LevelControl::instance != nullptr) LevelControl::instance->OnChangeHideMode();
    Object().SetActive(false);
}

void PopupSelectMode::OnDefaultMode() {
    if (IsChosen) return;
    IsChosen = true;
    ui::PlaySoundTouch();
    if (LevelControl::instance != nullptr) LevelControl::instance->OnDefaultMode();
    Object().SetActive(false);
}

}  // namespace vorla
