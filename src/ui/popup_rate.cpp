#include "ui/popup_rate.h"

#include "progress/game_data.h"
#include "ui/popup_setting.h"
#include "ui/ui_support.h"

namespace vorla {

void PopupRate::OnCreate() {
    ui::Bind(BtnRate, [this] { OnRate(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
}

void PopupRate::OnRate() {
    ui::PlaySoundTouch();
    if (GameData::instance != nullptr) GameData::instance->SaveRateGame();
    OpenStorePage();
    if (CloseCallback) CloseCallback();
    Object().SetActive(false);
}

void PopupRate::OnClose() {
    if (CloseCallback) CloseCallback();
    ui::PlaySoundTouch();
    Object().SetActive(false);
}

}  // namespace vorla
