#pragma once
// Plays every sound of the game: music on one source, effects on a second one, and extra
// effect sources from the pool "Sound" while the second is busy. Honours the player's two
// switches from the progress store. Lives across scene loads; a later one destroys itself.
#include <string>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/fields.h"
#include "core/ref.h"

namespace vorla {

class SoundManager : public Component {
public:
    static void Describe(Fields<SoundManager>& f);
    ~SoundManager() override;

    static SoundManager* instance;

    Ref<AudioSource> SoundSource;
    Ref<AudioSource> MusicSource;
    // Clips by their names in the sound bank.
    std::string Touch;
    std::string Hit;
    std::string Attack;
    std::string VorlaVoice;
    std::vector<std::string> BrambletVoices;
    std::string CollectCoin;
    std::string CollectBooster;
    std::string Win;
    std::string Lose;
    std::vector<std::string> StartCountdowns;
    std::string EndCountdown;
    std::vector<std::string> GameMusics;
    std::string HomeMusic;
    std::string SpinMusic;
    std::string SpinReward;
    std::string ChaseAlert;

    void OnCreate() override;
    void OnFirstFrame() override;

    void PlaySoundTouch();
    void PlaySoundHit();
    void PlaySoundAttack();
    void PlaySoundCollectCoin();
    void PlaySoundCollectBooster();
    void PlaySoundVorlaVoice();
    void PlaySoundBrambletVoice();
    void PlaySoundStartCountdown(int index);
    void PlaySoundEndCountdown();
    void PlaySoundWin();
    void PlaySoundLose();
    void PlaySoundSpinReward();
    void PlaySoundChaseAlert();

    void PlayMusicHome();
    void PlayMusicSpin();
    void PlayMusicGame();
    void StopMusicGame();
    void ResumeMusicGame();

    AudioSource* GetSoundSoure();

private:
    struct Clips {
        AudioClip touch, hit, attack, chaseAlert, vorlaVoice, collectCoin, collectBooster, win, lose,
            endCountdown, homeMusic, spinMusic, spinReward;
        std::vector<AudioClip> brambletVoices, startCountdowns, gameMusics;
    };
    // Plays one effect on a free source, when sound is on.
    void PlayEffect(AudioClip clip);
    void PlayLoop(AudioClip clip);
    Clips clips_;
};

}  // namespace vorla
