#pragma once
// What a match asks of the HUD, the sounds, the follow camera and the player hider's look.
// Those parts answer through this one door; while none is installed the HUD calls go to the
// main scene's UI manager, the sounds to the sound manager, the camera and the look to their
// components, and the rest are skipped, as a missing reference is.
namespace vorla {

class SceneObject;

class MatchOutlets {
public:
    virtual ~MatchOutlets() = default;

    // HUD and popups.
    virtual void ShowPanelInGame();
    virtual void ShowJoystick();
    virtual void UpdateReadyTime(bool isHideMode, int time);
    virtual void StopUpdateReadyTime();
    virtual void UpdateGameTime(float time);
    virtual void UpdateHideIcons(int killed, int target);
    virtual void OnShowPopupWin();
    virtual void OnShowPopupLose(bool IsEnableRevive);
    virtual void OnShowPopupSelectMode();

    // Music and sounds.
    virtual void PlayMusicGame();
    virtual void StopMusicGame();
    virtual void ResumeMusicGame();
    virtual void PlaySoundWin();
    virtual void PlaySoundLose();
    virtual void PlaySoundStartCountdown(int index);
    virtual void PlaySoundEndCountdown();
    virtual void PlaySoundVorlaVoice();
    virtual void PlaySoundBrambletVoice();
    // The screens' button click.
    virtual void PlaySoundTouch();
    // A seeker bot has started after the player's hider: a sound and a pulse at the screen's
    // edge toward it, unless the player switched alerts off.
    virtual void OnChaseAlert(SceneObject& seeker);

    // Camera and the player hider.
    virtual void ChangeOffsetRun();
    virtual void OnRevive(SceneObject& /*hider*/) {}
    virtual void LoadSkinPref(SceneObject& hider);

    // The installed outlets, or null.
    static inline MatchOutlets* instance = nullptr;
    // The installed outlets, or the defaults.
    static MatchOutlets& Current();
};

}  // namespace vorla
