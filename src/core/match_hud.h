#pragma once
// The screens as the match drives them: the in-match panel, its clock and hider icons, the
// joystick, and the popups that open and close a match. The main scene's screens publish
// themselves here, so the match needs nothing of the screens' own code.
namespace vorla {

class MatchHud {
public:
    virtual ~MatchHud() = default;
    virtual void ShowPanelInGame() = 0;
    virtual void ShowJoystick() = 0;
    virtual void UpdateReadyTime(bool isHideMode, int time) = 0;
    virtual void StopUpdateReadyTime() = 0;
    virtual void UpdateGameTime(float time) = 0;
    virtual void UpdateHideIcons(int killed, int target) = 0;
    virtual void OnShowPopupWin() = 0;
    virtual void OnShowPopupLose(bool IsEnableRevive) = 0;
    virtual void OnShowPopupSelectMode() = 0;

    // The main scene's screens while they exist, else null.
    static inline MatchHud* instance = nullptr;
};

}  // namespace vorla
