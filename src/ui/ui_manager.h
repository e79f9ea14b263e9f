#pragma once
// The main scene's screens: the home panel, the in-match HUD and the popups. The match drives
// the HUD through these calls only; the scene's buttons open the shop, spin and box popups.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/fields.h"
#include "core/match_hud.h"
#include "core/ref.h"
#include "core/scene_object.h"
#include "core/widget_button.h"
#include "core/widget_image.h"
#include "core/widget_label.h"

namespace vorla {

class UIManager : public Component, public MatchHud {
public:
    static UIManager* instance;

    Ref<Label> txtReadyTime;
    Ref<Label> txtGameTime;
    std::vector<Ref<Image>> ImgHideIcons;
    // 0: a hider still free, 1: a hider caught.
    std::vector<std::string> SprHideIcons;
    Ref<SceneObject> PopupSelectMode;
    Ref<SceneObject> PopupLose;
    Ref<SceneObject> PopupWin;
    Ref<SceneObject> PanelStart;
    Ref<SceneObject> PanelInGame;
    Ref<SceneObject> PopupSkin;
    Ref<SceneObject> PopupSpin;
    Ref<SceneObject> PopupBox;
    Ref<SceneObject> PopupSetting;
    Ref<SceneObject> PopupRate;
    Ref<SceneObject> Joystick;
    // The home panel's way to the wheel; its handler is attached here.
    Ref<Button> BtnShowPopupSpin;
    // The home panel's way to the key boxes.
    Ref<Button> BtnShowPopupBox;

    static void Describe(Fields<UIManager>& f);

    ~UIManager() override;
    void OnCreate() override;
    void OnFirstFrame() override;

    void ShowPanelInGame() override;
    void UpdateHideIcons(int killed, int target) override;
    void UpdateReadyTime(bool isHideMode, int time) override;
    void StopUpdateReadyTime() override;
    void UpdateGameTime(float time) override;
    void ShowJoystick() override;
    void OnShowPopupLose(bool IsEnableRevive) override;
    void OnShowPopupWin() override;
    void OnShowPopupSelectMode() override;
    void OnShowPopupSkin();
    void OnShowPopupSpin();
    void OnShowPopupBox();
    void OnShowPopupSetting();

    void CheckRate();

    // "mm:ss" of whole seconds, minutes within the hour.
    static std::string ClockText(float time);
};

}  // namespace vorla
