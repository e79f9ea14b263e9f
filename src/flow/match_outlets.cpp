/*
 * Default answers for the match's sound, camera and skin calls, each passed on to a receiver
 * looked up at the moment of the call and dropped when there is none. Callers reach them through
 * Current(), which hands out the installed outlets or a plain fallback object.
 */
#include "flow/match_outlets.h"

#include "actors/camera_follow.h"
#include "actors/hide_skin.h"
#include "audio/sound_manager.h"
#include "core/scene_object.h"

namespace vorla {

namespace {

// Keeps the null test in one place; the lambda runs before this returns, so its captures need not
// outlive the call.
template <class F>
void Sound(F play) {
    if (SoundManager::instance != nullptr) play(*SoundManager::instance);
}

}  // namespace

void MatchOutlets::PlayMusicGame() {
    Sound([](SoundManager& s) { s.PlayMusicGame(); });
}
void MatchOutlets::StopMusicGame() {
    Sound([](SoundManager& s) { s.StopMusicGame(); });
}
void MatchOutlets::ResumeMusicGame() {
    Sound([](SoundManager& s) { s.ResumeMusicGame(); });
}
void MatchOutlets::PlaySoundTouch() {
    Sound([](SoundManager& s) { s.PlaySoundTouch(); });
}
void MatchOutlets::PlaySoundWin() {
    Sound([](SoundManager& s) { s.PlaySoundWin(); });
}
void MatchOutlets::PlaySoundLose() {
    Sound([](SoundManager& s) { s.PlaySoundLose(); });
}
void MatchOutlets::PlaySoundStartCountdown(int index) {
    Sound([index](SoundManager& s) { s.PlaySoundStartCountdown(index); });
}
void MatchOutlets::PlaySoundEndCountdown() {
    Sound([](SoundManager& s) { s.PlaySoundEndCountdown(); });
}
void MatchOutlets::PlaySoundVorlaVoice() {
    Sound([](SoundManager& s) { s.PlaySoundVorlaVoice(); });
}
void MatchOutlets::PlaySoundBrambletVoice() {
    Sound([](SoundManager& s) { s.PlaySoundBrambletVoice(); });
}

void MatchOutlets::ChangeOffsetRun() {
    if (CameraFollow::instance != nullptr) CameraFollow::instance->ChangeOffsetRun();
}

// A hider without the skin component is left as it is.
void MatchOutlets::LoadSkinPref(SceneObject& hider) {
    if (HideSkin* skin = hider.GetComponent<HideSkin>()) skin->LoadSkinPref();
}

// The fallback is built on first use and then shared. The instance is read again on each call, so
// a reference kept across an install would still point at the old outlets.
MatchOutlets& MatchOutlets::Current() {
    static MatchOutlets defaults;
    return instance != nullptr ? *instance : defaults;
}

}  // namespace vorla
