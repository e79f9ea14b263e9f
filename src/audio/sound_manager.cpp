/*
 * Turns requests for effects and music into calls on audio sources, using clips that OnCreate
 * looks up once by name and keeps in clips_. Effects other than the touch sound go through
 * PlayEffect, which reads the sound switch and takes a source from GetSoundSoure. Music shares the
 * single MusicSource, so a new piece replaces the current one, and stopping or resuming match
 * music changes only its volume. OnCreate must have run before any play method, since until then
 * the clips are empty.
 */
#include "audio/sound_manager.h"

#include "core/engine.h"
#include "core/pool.h"
#include "core/random.h"
#include "progress/game_data.h"

namespace vorla {

SoundManager* SoundManager::instance = nullptr;

namespace {

// An absent progress store reads its defaults: sound and music on.
bool SoundOn() {
    return GameData::instance == nullptr || GameData::instance->IsSoundOn();
}

bool MusicOn() {
    return GameData::instance == nullptr || GameData::instance->IsMusicOn();
}

// Random picks draw from the audio service's own generator, so every call advances a state shared
// with that service's other users.
Random& SoundRng() {
    return Engine::Get().Service<Audio>().Rng();
}

}  // namespace

void SoundManager::Describe(Fields<SoundManager>& f) {
    f.Add("SoundSource", &SoundManager::SoundSource);
    f.Add("MusicSource", &SoundManager::MusicSource);
    f.Add("Touch", &SoundManager::Touch);
    f.Add("Hit", &SoundManager::Hit);
    f.Add("Attack", &SoundManager::Attack);
    f.Add("VorlaVoice", &SoundManager::VorlaVoice);
    f.Add("BrambletVoices", &SoundManager::BrambletVoices);
    f.Add("CollectCoin", &SoundManager::CollectCoin);
    f.Add("CollectBooster", &SoundManager::CollectBooster);
    f.Add("Win", &SoundManager::Win);
    f.Add("Lose", &SoundManager::Lose);
    f.Add("StartCountdowns", &SoundManager::StartCountdowns);
    f.Add("EndCountdown", &SoundManager::EndCountdown);
    f.Add("GameMusics", &SoundManager::GameMusics);
    f.Add("HomeMusic", &SoundManager::HomeMusic);
    f.Add("SpinMusic", &SoundManager::SpinMusic);
    f.Add("SpinReward", &SoundManager::SpinReward);
    f.Add("ChaseAlert", &SoundManager::ChaseAlert);
}

// A duplicate that OnCreate turned away also ends here, so the pointer is cleared only by the
// object it names.
SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::OnCreate() {
    // An instance already marked destroyed does not count: the newcomer takes its place, and the
    // old one's destructor then leaves the pointer alone. A rejected duplicate returns before any
    // clip look-up.
    if (instance != nullptr && !instance->Object().IsDestroyed()) {
        Engine::Get().Destroy(&Object());
        return;
    }
    instance = this;
    Engine::Get().KeepAcrossLoads(&Object());

    // Names resolve once; a name the bank lacks is reported here and that sound stays quiet.
    Audio& audio = Engine::Get().Service<Audio>();
    auto find = [&](const std::string& name) {
        // An empty name means the sound was left out on purpose, so it gives an empty clip without
        // an error.
        if (name.empty()) return AudioClip{};
        AudioClip c = audio.FindClip(name);
        if (!c.Valid()) LogError("SoundManager: no sound \"" + name + "\" in the sound bank");
        return c;
    };
    auto findAll = [&](const std::vector<std::string>& names) {
        std::vector<AudioClip> out;
        // Names that were not found keep their slot as an empty clip, so positions match the name
        // list: if the second of three countdown names is missing, index 2 still means the third.
        for (const auto& n : names)
            out.push_back(find(n));
        return out;
    };
    clips_.touch = find(Touch);
    clips_.hit = find(Hit);
    clips_.attack = find(Attack);
    clips_.chaseAlert = find(ChaseAlert);
    clips_.vorlaVoice = find(VorlaVoice);
    clips_.collectCoin = find(CollectCoin);
    clips_.collectBooster = find(CollectBooster);
    clips_.win = find(Win);
    clips_.lose = find(Lose);
    clips_.endCountdown = find(EndCountdown);
    clips_.homeMusic = find(HomeMusic);
    clips_.spinMusic = find(SpinMusic);
    clips_.spinReward = find(SpinReward);
    clips_.brambletVoices = findAll(BrambletVoices);
    clips_.startCountdowns = findAll(StartCountdowns);
    clips_.gameMusics = findAll(GameMusics);
}

void SoundManager::OnFirstFrame() {
    if (MusicOn()) PlayMusicHome();
}

// Gives the main source if it is idle, otherwise a pooled item placed at this object's position.
// The item is not returned here: ReturnWhenSilent hands it back once it falls silent. The result
// is null if nothing was spawned or the item has no AudioSource.
AudioSource* SoundManager::GetSoundSoure() {
    if (SoundSource && !SoundSource->IsPlaying()) return SoundSource.get();
    SceneObject* item = Engine::Get().Service<ObjectPools>().Spawn("Sound", "SoundSource",
                                                                   Object().Position(), Quat());
    return item != nullptr ? item->GetComponent<AudioSource>() : nullptr;
}

void SoundManager::PlayEffect(AudioClip clip) {
    // Checked before a source is sought, so that no pool item is spawned while sound is off.
    if (!SoundOn()) return;
    if (AudioSource* source = GetSoundSoure()) source->PlayOneShot(clip);
}

// Plays on the main source even when it is busy, so touches never take an item from the pool.
void SoundManager::PlaySoundTouch() {
    if (!SoundOn() || !SoundSource) return;
    SoundSource->PlayOneShot(clips_.touch);
}

void SoundManager::PlaySoundHit() {
    PlayEffect(clips_.hit);
}
void SoundManager::PlaySoundAttack() {
    PlayEffect(clips_.attack);
}
void SoundManager::PlaySoundChaseAlert() {
    PlayEffect(clips_.chaseAlert);
}
void SoundManager::PlaySoundCollectCoin() {
    PlayEffect(clips_.collectCoin);
}
void SoundManager::PlaySoundCollectBooster() {
    PlayEffect(clips_.collectBooster);
}

void SoundManager::PlaySoundVorlaVoice() {
    // PlayEffect tests the switch too; testing it here keeps the log line out while sound is off.
    if (!SoundOn()) return;
    Log("PlaySoundVorlaVoice");
    PlayEffect(clips_.vorlaVoice);
}

void SoundManager::PlaySoundBrambletVoice() {
    if (!SoundOn() || clips_.brambletVoices.empty()) return;
    int n = static_cast<int>(clips_.brambletVoices.size());
    // The pick relies on Range leaving out its upper end: with three voices it must give 0, 1 or
    // 2.
    PlayEffect(clips_.brambletVoices[static_cast<size_t>(SoundRng().Range(0, n))]);
}

void SoundManager::PlaySoundStartCountdown(int index) {
    // An index outside the list is ignored without a report; with three clips, 0 to 2 play and -1
    // or 3 do nothing.
    if (index < 0 || static_cast<size_t>(index) >= clips_.startCountdowns.size()) return;
    PlayEffect(clips_.startCountdowns[static_cast<size_t>(index)]);
}

void SoundManager::PlaySoundEndCountdown() {
    PlayEffect(clips_.endCountdown);
}
void SoundManager::PlaySoundWin() {
    PlayEffect(clips_.win);
}
void SoundManager::PlaySoundLose() {
    PlayEffect(clips_.lose);
}
void SoundManager::PlaySoundSpinReward() {
    PlayEffect(clips_.spinReward);
}

// With music off the source is left untouched, so the loop does not start by itself when the
// switch is turned on later.
void SoundManager::PlayLoop(AudioClip clip) {
    if (!MusicOn() || !MusicSource) return;
    MusicSource->SetClip(clip);
    MusicSource->SetLoop(true);
    MusicSource->Play();
    // Match music may have left the volume at 0, through StopMusicGame or the music switch, and
    // the loop would otherwise be silent.
    MusicSource->SetVolume(1);
}

void SoundManager::PlayMusicHome() {
    PlayLoop(clips_.homeMusic);
}

void SoundManager::PlayMusicSpin() {
    PlayLoop(clips_.spinMusic);
}

void SoundManager::PlayMusicGame() {
    if (!MusicSource || clips_.gameMusics.empty()) return;
    int n = static_cast<int>(clips_.gameMusics.size());
    MusicSource->SetClip(clips_.gameMusics[static_cast<size_t>(SoundRng().Range(0, n))]);
    // The match music always runs, silently while music is off, so switching music on in a
    // match is heard at once.
    MusicSource->SetVolume(MusicOn() ? 1.0f : 0.0f);
    MusicSource->SetLoop(true);
    MusicSource->Play();
}

// Only mutes: the source keeps running, so ResumeMusicGame picks the piece up further on, not
// where it went quiet.
void SoundManager::StopMusicGame() {
    if (MusicSource) MusicSource->SetVolume(0);
}

// Does not read the music switch, so it also makes audible a match piece that PlayMusicGame
// started at volume 0.
void SoundManager::ResumeMusicGame() {
    if (MusicSource) MusicSource->SetVolume(1);
}

}  // namespace vorla
