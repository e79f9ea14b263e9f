/*
 * Keeps the home panel's gold, level and key slots in step with the progress by rewriting them on
 * each tick, and passes its two buttons on to the game manager and the UI manager.
 */
#include "ui/panel_start.h"

#include <string>

#include "flow/game_manager.h"
#include "progress/game_data.h"
#include "ui/ui_manager.h"
#include "ui/ui_support.h"

namespace vorla {

void PanelStart::OnCreate() {
    ui::Bind(BtnTapToStart, [this] { OnTapToStart(); });
    ui::Bind(BtnSetting, [this] { OnShowPopupSetting(); });
}

void PanelStart::Tick() {
    GameData* data = GameData::instance;
    if (data == nullptr) return;
    if (Label* gold = TxtGold.get()) gold->text = std::to_string(data->GetGold());
    if (Label* level = TxtLevel.get()) level->text = "LEVEL " + std::to_string(data->GetLevel());
    // With 2 keys, slots 0 and 1 are drawn in full colour and later slots greyed; keys beyond the
    // number of slots do not show.
    const int keys = data->GetBoxKey();
    for (size_t i = 0; i < ImgKeys.size(); ++i) {
        if (Image* key = ImgKeys[i].get()) {
            key->color =
                static_cast<int>(i) < keys ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
        }
    }
}

void PanelStart::OnTapToStart() {
    ui::PlaySoundTouch();
    if (GameManager::instance != nullptr) GameManager::instance->OnTapToStartLevel();
    Object().SetActive(false);
}

void PanelStart::OnShowPopupSetting() {
    ui::PlaySoundTouch();
    if (UIManager::instance != nullptr) UIManager::instance->OnShowPopupSetting();
}

}  // namespace vorla
