// The HUD half of the match's door: without an installed one, the match talks to the main
// scene's UI manager, and a main scene without one plays on unseen.
#include "flow/match_outlets.h"
#include "audio/sound_manager.h"
#include "core/controls.h"
#include "core/engine.h"
#include "core/scene_object.h"
#include "ui/chase_alerts.h"
#include "ui/ui_manager.h"

namespace vorla {

namespace {

template <class F>
void Hud(F call) {
    if (UIManager::instance != nullptr) call(*UIManager::instance);
}

}  // namespace

void MatchOutlets::OnChaseAlert(SceneObject& seeker) {
    if (!Engine::Get().Service<Controls>().Alerts()) return;
    const bool sound =
        ChaseAlerts::instance == nullptr || ChaseAlerts::instance->OnChaseAlert(seeker);
    if (sound && SoundManager::instance != nullptr) SoundManager::instance->PlaySoundChaseAlert();
}

void MatchOutlets::ShowPanelInGame() {
    Hud([](UIManager& ui) { ui.ShowPanelInGame(); });
}
void MatchOutlets::ShowJoystick() {
    Hud([](UIManager& ui) { ui.ShowJoystick(); });
}
void MatchOutlets::UpdateReadyTime(bool isHideMode, int time) {
    Hud([=](UIManager& ui) { ui.UpdateReadyTime(isHideMode, time); });
}
void MatchOutlets::StopUpdateReadyTime() {
    Hud([](UIManager& ui) { ui.StopUpdateReadyTime(); });
}
void MatchOutlets::UpdateGameTime(float time) {
    Hud([=](UIManager& ui) { ui.UpdateGameTime(time); });
}
void MatchOutlets::UpdateHideIcons(int killed, int target) {
    Hud([=](UIManager& ui) { ui.UpdateHideIcons(killed, target); });
}
void MatchOutlets::OnShowPopupWin() {
    Hud([](UIManager& ui) { ui.OnShowPopupWin(); });
}
void MatchOutlets::OnShowPopupLose(bool IsEnableRevive) {
    Hud([=](UIManager& ui) { ui.OnShowPopupLose(IsEnableRevive); });
}
void MatchOutlets::OnShowPopupSelectMode() {
    Hud([](UIManager& ui) { ui.OnShowPopupSelectMode(); });
}

}  // namespace vorla
