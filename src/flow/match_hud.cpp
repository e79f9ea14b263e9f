// The HUD half of the match's door: without an installed one, the match talks to the main
// scene's screens, and a main scene without them plays on unseen.
#include "core/match_hud.h"
#include "flow/match_outlets.h"

namespace vorla {

namespace {

template <class F>
void Hud(F call) {
    if (MatchHud::instance != nullptr) call(*MatchHud::instance);
}

}  // namespace

void MatchOutlets::ShowPanelInGame() {
    Hud([](MatchHud& ui) { ui.ShowPanelInGame(); });
}
void MatchOutlets::ShowJoystick() {
    Hud([](MatchHud& ui) { ui.ShowJoystick(); });
}
void MatchOutlets::UpdateReadyTime(bool isHideMode, int time) {
    Hud([=](MatchHud& ui) { ui.UpdateReadyTime(isHideMode, time); });
}
void MatchOutlets::StopUpdateReadyTime() {
    Hud([](MatchHud& ui) { ui.StopUpdateReadyTime(); });
}
void MatchOutlets::UpdateGameTime(float time) {
    Hud([=](MatchHud& ui) { ui.UpdateGameTime(time); });
}
void MatchOutlets::UpdateHideIcons(int killed, int target) {
    Hud([=](MatchHud& ui) { ui.UpdateHideIcons(killed, target); });
}
void MatchOutlets::OnShowPopupWin() {
    Hud([](MatchHud& ui) { ui.OnShowPopupWin(); });
}
void MatchOutlets::OnShowPopupLose(bool IsEnableRevive) {
    Hud([=](MatchHud& ui) { ui.OnShowPopupLose(IsEnableRevive); });
}
void MatchOutlets::OnShowPopupSelectMode() {
    Hud([](MatchHud& ui) { ui.OnShowPopupSelectMode(); });
}

}  // namespace vorla
