#include "ui/popup_setting.h"

#include "core/engine.h"
#include "progress/game_data.h"
#include "ui/ui_support.h"

namespace vorla {

namespace {

void SetText(const Ref<Label>& label, const char* text) {
    if (Label* l = label.get()) l->text = text;
}

}  // namespace

void OpenStorePage() {
    Engine& engine = Engine::Get();
    engine.OpenURL("market://details?id=" + engine.PackageId());
}

void PopupSetting::OnCreate() {
    ui::Bind(BtnSound, [this] { OnChangeSoundState(); });
    ui::Bind(BtnMusic, [this] { OnChangeMusicState(); });
    ui::Bind(BtnRate, [this] { OnRate(); });
    ui::Bind(BtnClose, [this] { OnClose(); });
    ui::Bind(BtnControls, [this] { OnControls(); });
}

void PopupSetting::OnActivated() {
    // The popup always opens on its card, wherever the player left it.
    ui::Show(PageControls, false);
    ui::Show(Card, true);
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    SetText(TxtSound, data->IsSoundOn() ? "SOUND ON" : "SOUND OFF");
    SetText(TxtMusic, data->IsMusicOn() ? "MUSIC ON" : "MUSIC OFF");
}

void PopupSetting::OnChangeSoundState() {
    // The click comes first, so it is heard only when sound was on before the change.
    ui::PlaySoundTouch();
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    data->ChangeSoundState();
    SetText(TxtSound, data->IsSoundOn() ? "SOUND ON" : "SOUND OFF");
}

void PopupSetting::OnChangeMusicState() {
    ui::PlaySoundTouch();
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    data->ChangeMusicState();
    if (data->IsMusicOn()) {
        ui::Sounds().ResumeMusicGame();
        SetText(TxtMusic, "MUSIC ON");
    } else {
        ui::Sounds().StopMusicGame();
        SetText(TxtMusic, "MUSIC OFF");
    }
}

void PopupSetting::OnRate() {
    ui::PlaySoundTouch();
    OpenStorePage();
}

void PopupSetting::OnControls() {
    ui::PlaySoundTouch();
    ui::Show(Card, false);
    ui::Show(PageControls, true);
}

void PopupSetting::OnClose() {
    ui::PlaySoundTouch();
    Object().SetActive(false);
}

}  // namespace vorla
