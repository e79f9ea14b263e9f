// The sound manager in a headless runtime: the silent back end keeps each source busy for
// its clip's length, so the choice of sources and the switches read in the trace as they
// would sound. The clips are the shipped ones; the tests ask the bank for their lengths.
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include "audio/return_when_silent.h"
#include "host/audio/host_audio.h"
#include "host/audio/openal_backend.h"
#include "host/pool/object_pools.h"
#include "host/prefs/pref_store.h"
#include "host/scene/runtime_fixture.h"
#include "progress/game_data.h"
#include "progress/pref_keys.h"

namespace vorla::testing {
namespace {

// Drives the sound manager inside a small runtime and checks what it played, from trace lines or,
// in the last two tests, from samples mixed by an OpenAL loopback device. SoundFixture::Make
// builds the scenes from this JSON, installs the preferences, pools and audio, and runs one frame.
// The tests then call the manager through its static instance, and step frames where a clip has to
// run out. Sources, Music and SpawnedItems turn the trace and the runtime's objects into values to
// compare.
const char* kManager = R"(
    {"name": "SoundManager",
     "components": [{"type": "SoundManager", "fields": {
       "SoundSource": "SoundManager/SoundSource", "MusicSource": "SoundManager/MusicSource",
       "Touch": "Touch", "Hit": "Hit", "Attack": "Attack", "VorlaVoice": "VorlaVoice",
       "BrambletVoices": ["BrambletVoice1", "BrambletVoice2", "BrambletVoice3"],
       "CollectCoin": "CollectCoin", "CollectBooster": "CollectBooster",
       "Win": "Win", "Lose": "Lose",
       "StartCountdowns": ["StartCountdown1", "StartCountdown2", "StartCountdown3", "StartCountdown4"],
       "EndCountdown": "EndCountdown", "GameMusics": ["GameMusic1", "GameMusic2", "GameMusic3"],
       "HomeMusic": "HomeMusic", "SpinMusic": "SpinMusic", "SpinReward": "SpinReward"}}],
     "children": [
       {"name": "SoundSource", "components": [{"type": "AudioSource"}]},
       {"name": "MusicSource", "components": [{"type": "AudioSource"}]}]})";

// Owns the bank, preferences, pools and audio beside the runtime that uses them. Members are
// destroyed in reverse order, which would take the audio away first and the runtime last, hence
// the explicit reset in the destructor. Call Make once before any other helper.
struct SoundFixture {
    RuntimeFixture f;
    SoundBank bank;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    std::unique_ptr<HostObjectPools> pools;
    std::unique_ptr<HostAudio> audio;

    // The scene's sources go before the service they hold.
    ~SoundFixture() { f.rt.reset(); }

    // `backend` null: the silent one, as headless.
    void Make(bool soundOn, bool musicOn, std::unique_ptr<AudioBackend> backend = nullptr) {
        // The scenes and the pool template name their components by string, so the types are
        // registered before f.Make is given that JSON.
        RegisterAudioComponents(f.registry);
        f.registry.Register<SoundManager>("SoundManager");
        f.registry.Register<ReturnWhenSilent>("ReturnWhenSilent");
        f.registry.Register<GameData>("GameData");
        auto error = bank.Load(VORLA_ASSETS_DIR);
        ASSERT_FALSE(error) << error->Line();
        // "Main" has the game data and a manager; "Other" brings a second manager for the test
        // that changes scenes. The template carries ReturnWhenSilent, by which SpawnedItems knows
        // a pooled source from the manager's own two.
        f.Make({{"Main", std::string(R"({"objects": [{"name": "GameData", "components":
                                        [{"type": "GameData"}]},)") +
                             kManager + "]}"},
                {"Other", std::string(R"({"objects": [)") + kManager + "]}"}},
               {{"SoundSource", R"({"name": "SoundSource", "components": [
                    {"type": "AudioSource"}, {"type": "ReturnWhenSilent"}]})"}});
        // The stored values are inverted: 0 is on and 1 is off. They are set before the first
        // frame because the home music starts, or stays away, in that frame.
        prefs->SetInt(pref_keys::SoundState, soundOn ? 0 : 1);
        prefs->SetInt(pref_keys::MusicState, musicOn ? 0 : 1);
        f.rt->AddService<Prefs>(prefs.get());
        PoolSpecs specs;
        error = ParsePoolSpecs("pools.json",
                               R"({"Sound": {"SoundSource": {"template": "SoundSource"}}})",
                               *f.content, specs);
        ASSERT_FALSE(error) << error->Line();
        pools = InstallPools(*f.rt, specs);
        audio = InstallAudio(*f.rt, bank, AudioOutput::Silent, 0);
        // As a window does once it is up: the device takes over before the first frame.
        if (backend) audio->UseBackend(std::move(backend), bank.RenderAll(8));
        // With music on, this frame starts the home music, so the trace of such a test already
        // holds one music line when Make returns.
        f.Frames(1);
    }
    SoundManager& Sm() { return *SoundManager::instance; }
    // Asking the bank keeps the waits right when a shipped clip changes length.
    double Length(const char* clip) { return audio->ClipLength(audio->FindClip(clip)); }
    // Counts 60 frames to the second, rounds up and adds one, so the wait is never short: 1 s
    // gives 61 frames and 0.05 s gives 4.
    void Seconds(double s) { f.Frames(static_cast<int>(std::ceil(s * 60)) + 1); }
    // The `source` of each trace line of `kind`, in order.
    std::vector<std::string> Sources(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& l : f.Kind(kind))
            out.push_back(nlohmann::json::parse(l)["source"]);
        return out;
    }
    // A music line is written for a start and for a change of volume alike; its "start" field
    // tells them apart.
    std::vector<nlohmann::json> Music() {
        std::vector<nlohmann::json> out;
        for (const auto& l : f.Kind("music"))
            out.push_back(nlohmann::json::parse(l));
        return out;
    }
};

// Makes 15 calls: seven single effects, four start countdowns, then four more. Tests index the
// trace by this order, so moving a call shifts their expected positions.
void PlayEveryEffect(SoundManager& s) {
    s.PlaySoundTouch();
    s.PlaySoundHit();
    s.PlaySoundAttack();
    s.PlaySoundCollectCoin();
    s.PlaySoundCollectBooster();
    s.PlaySoundVorlaVoice();
    s.PlaySoundBrambletVoice();
    for (int i = 0; i < 4; ++i)
        s.PlaySoundStartCountdown(i);
    s.PlaySoundEndCountdown();
    s.PlaySoundWin();
    s.PlaySoundLose();
    s.PlaySoundSpinReward();
}

TEST(SoundManager, WithSoundOffNoEffectPlaysAndTheMusicDoes) {
    SoundFixture sf;
    sf.Make(/*soundOn=*/false, /*musicOn=*/true);
    PlayEveryEffect(sf.Sm());
    sf.Sm().PlayMusicGame();
    EXPECT_TRUE(sf.f.Kind("sound").empty());
    EXPECT_TRUE(sf.f.Kind("log").empty()) << "not even the voice's log line";
    ASSERT_EQ(sf.Music().size(), 2u);
    EXPECT_EQ(sf.Music()[0]["clip"], "HomeMusic") << "at the first frame";
    EXPECT_EQ(sf.Music()[1]["volume"], 1.0);
}

TEST(SoundManager, WithSoundOnEveryEffectPlaysItsClipOnce) {
    SoundFixture sf;
    sf.Make(true, true);
    PlayEveryEffect(sf.Sm());
    std::vector<std::string> clips;
    for (const auto& l : sf.f.Kind("sound"))
        clips.push_back(nlohmann::json::parse(l)["clip"]);
    // Stops the test before the fixed indices below could run past the end. Index 6 is the
    // Bramblet voice, 10 the last of the countdowns at 7 to 10, and 14 the spin reward.
    ASSERT_EQ(clips.size(), 15u);
    EXPECT_EQ(clips[0], "Touch");
    // The scene lists three of these voices, so only the common prefix is certain.
    EXPECT_EQ(clips[6].rfind("BrambletVoice", 0), 0u) << clips[6];
    EXPECT_EQ(clips[10], "StartCountdown4");
    EXPECT_EQ(clips[14], "SpinReward");
    EXPECT_EQ(sf.f.Kind("log").size(), 1u);
    EXPECT_NE(sf.f.Kind("log")[0].find("\"PlaySoundVorlaVoice\""), std::string::npos);
}

TEST(SoundManager, WithMusicOffTheMatchMusicRunsMutedUntilResumed) {
    SoundFixture sf;
    sf.Make(true, /*musicOn=*/false);
    EXPECT_TRUE(sf.Music().empty()) << "no home music at the start";
    sf.Sm().PlayMusicGame();
    // Music that is switched off still starts its clip, at volume 0, and so still writes a line.
    ASSERT_EQ(sf.Music().size(), 1u);
    EXPECT_EQ(sf.Music()[0]["volume"], 0.0);
    EXPECT_EQ(sf.Music()[0]["clip"].get<std::string>().rfind("GameMusic", 0), 0u);
    // After the match, home music with music off leaves the muted match music running.
    sf.Sm().PlayMusicHome();
    sf.Seconds(1);
    EXPECT_EQ(sf.Music().size(), 1u);
    EXPECT_TRUE(sf.Sm().MusicSource->IsPlaying());
    sf.Sm().ResumeMusicGame();
    ASSERT_EQ(sf.Music().size(), 2u);
    EXPECT_EQ(sf.Music()[1]["volume"], 1.0);
    // The second line is a change of volume only, so the muted clip was kept, not started afresh.
    EXPECT_EQ(sf.Music()[1]["start"], false) << "the clip keeps running";
}

TEST(SoundManager, StopMutesAndHomeMusicRestartsFromTheBeginning) {
    SoundFixture sf;
    sf.Make(true, true);
    sf.Sm().PlayMusicGame();
    sf.Sm().StopMusicGame();
    sf.Sm().PlayMusicHome();
    sf.Sm().PlayMusicHome();
    sf.Sm().PlayMusicSpin();
    std::vector<std::string> seen;
    // Each line becomes the clip's first four letters, "+" for a start or "=" for a volume change,
    // and the volume: "Game=0" is the match music muted while it runs.
    for (const auto& m : sf.Music())
        seen.push_back(m["clip"].get<std::string>().substr(0, 4) + (m["start"] ? "+" : "=") +
                       std::to_string(int(m["volume"].get<double>())));
    // Home music starts at the volume the match left (0) and is then turned up.
    EXPECT_EQ(seen, (std::vector<std::string>{"Home+1", "Game+1", "Game=0", "Home+0", "Home=1",
                                              "Home+1", "Spin+1"}));
}

// The pooled "SoundSource" items out of their pool now.
int SpawnedItems(SoundFixture& sf) {
    int n = 0;
    for (const auto& o : sf.f.rt->Objects()) {
        // The component rules out the manager's own sources, and IsSpawned rules out the items
        // resting in the pool.
        if (!o->IsDestroyed() && o->GetComponent<ReturnWhenSilent>() != nullptr &&
            sf.pools->IsSpawned(o.get()))
            ++n;
    }
    return n;
}

TEST(SoundManager, ABusySourceHandsTheEffectToAPooledOneThatReturnsWhenItsClipEnds) {
    SoundFixture sf;
    sf.Make(true, true);
    SoundManager& s = sf.Sm();
    s.PlaySoundLose();  // the longest effect keeps the main source busy
    s.PlaySoundCollectCoin();
    s.PlaySoundTouch();
    auto src = sf.Sources("sound");
    ASSERT_EQ(src.size(), 3u);
    EXPECT_EQ(src[0].rfind("SoundManager/SoundSource#", 0), 0u) << src[0];
    EXPECT_NE(src[1], src[0]) << "the coin went to a pooled source";
    EXPECT_EQ(src[2], src[0]) << "the touch always layers on the main source";
    EXPECT_EQ(SpawnedItems(sf), 1);

    // The coin must end while the lose sound still plays, or the hit below would find the main
    // source free. The wait overshoots by 0.05 s and less than two frames, about 0.083 s together,
    // which the 0.1 covers.
    ASSERT_LT(sf.Length("CollectCoin") + 0.1, sf.Length("Lose"));
    sf.Seconds(sf.Length("CollectCoin") + 0.05);
    EXPECT_EQ(SpawnedItems(sf), 0) << "back in the pool once its clip ended";
    s.PlaySoundHit();
    EXPECT_EQ(sf.Sources("sound").back(), src[1]) << "the same item, spawned again";

    // The lose sound began before this wait, so a further full length surely outlasts it, and the
    // shorter hit as well.
    sf.Seconds(sf.Length("Lose"));
    EXPECT_EQ(SpawnedItems(sf), 0);
    s.PlaySoundAttack();
    EXPECT_EQ(sf.Sources("sound").back(), src[0]) << "the main source is free again";
    EXPECT_EQ(SpawnedItems(sf), 0);
}

TEST(SoundManager, OneManagerLivesAcrossLoadsAndALaterOneDestroysItself) {
    SoundFixture sf;
    sf.Make(true, true);
    // Taken before the load, so the comparison below shows that the very same manager survived it.
    SoundManager* first = SoundManager::instance;
    sf.f.rt->LoadScene("Other", LoadMode::Replace);
    sf.f.Frames(2);
    EXPECT_EQ(SoundManager::instance, first);
    int managers = 0;
    // Objects already marked destroyed are not counted; the condition adds 1 or 0.
    for (const auto& o : sf.f.rt->Objects())
        managers += !o->IsDestroyed() && o->GetComponent<SoundManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    // The one line dates from Make; a second manager starting its own music would add another.
    EXPECT_EQ(sf.Music().size(), 1u) << "the home music was not started again";
    EXPECT_TRUE(first->MusicSource->IsPlaying());
}

TEST(SoundManager, HeardThroughOpenAlNothingSoundsWithSoundAndMusicOff) {
    // The run with the switches on shows that the loopback does hear these effects, which gives
    // the silence of the other run its meaning.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switches on" : "switches off");
        std::string error;
        auto backend = OpenAlBackend::OpenLoopback(44100, &error);
        ASSERT_TRUE(backend) << error;
        // Make takes over the back end, so this plain pointer is kept for rendering and is good
        // only while the fixture lives.
        OpenAlBackend* al = backend.get();
        SoundFixture sf;
        sf.Make(on, on, std::move(backend));
        PlayEveryEffect(sf.Sm());
        // Half a second is 22050 frames of two channels, 44100 floats; RenderLoopback is given the
        // count in frames, not floats.
        std::vector<float> mix(44100 / 2 * 2);
        al->RenderLoopback(mix.data(), 44100 / 2);
        float peak = 0;
        for (float x : mix)
            peak = std::max(peak, std::fabs(x));
        if (on) {
            EXPECT_GT(peak, 0.1f);
        } else {
            // Exactly zero: nothing may be mixed at all, however quietly.
            EXPECT_EQ(peak, 0.0f);
        }
    }
}

TEST(SoundManager, HeardThroughOpenAlTheGameIsSilentInTheBackground) {
    std::string error;
    auto backend = OpenAlBackend::OpenLoopback(44100, &error);
    ASSERT_TRUE(backend) << error;
    OpenAlBackend* al = backend.get();
    SoundFixture sf;
    sf.Make(true, true, std::move(backend));
    // Each call renders the next 0.2 s, 8820 frames, so successive calls hear successive
    // stretches. The first 2205 frames, 4410 floats, are left out of the peak.
    auto peak = [&] {
        std::vector<float> mix(44100 / 5 * 2);
        al->RenderLoopback(mix.data(), 44100 / 5);
        float p = 0;
        // Past the first 50 ms, where the device ramps to its new gain.
        for (size_t i = 44100 / 20 * 2; i < mix.size(); ++i)
            p = std::max(p, std::fabs(mix[i]));
        return p;
    };
    // Shows that there is sound to lose before the pause; otherwise the zero below would prove
    // nothing.
    EXPECT_GT(peak(), 0.05f) << "the home music";
    sf.f.rt->SetAppPaused(true);
    // Started while paused, so a new effect must stay as silent as the music already running. No
    // frame runs between the pause and the rendering, so the pause has to reach the device without
    // one.
    sf.Sm().PlaySoundWin();
    EXPECT_EQ(peak(), 0.0f);
    sf.f.rt->SetAppPaused(false);
    EXPECT_GT(peak(), 0.05f) << "music and the win go on where they are";
}

}  // namespace
}  // namespace vorla::testing
