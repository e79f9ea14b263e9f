// Whole matches over test maps: the level choice, the countdown and timer, the win and lose
// sequences, the hide-mode revive and the registry, as the HUD, the sounds and the trace see
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "flow_fixture.h"

namespace vorla::testing {
namespace {

// Keeps trace order and repeats, so comparing the whole list also proves that an event was not
// sent twice.
std::vector<std::string> AnalyticsNames(const FlowFixture& f, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : f.Events("analytics")) {
        std::string name = e["name"];
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

int64_t FrameOf(const RecordingOutlets& o, const std::string& what, int nth = 0) {
    for (const auto& c : o.calls) {
        // Compares the whole text, not a prefix. The count drops only on a match, because && skips
        // the decrement otherwise: with nth 1 the first match lowers it to 0 and the second
        // returns its frame. Too few matches give -1.
        if (c.what == what && nth-- == 0) return c.frame;
    }
    return -1;
}

BaseEntity* Entity(SceneObject* o) {
    // Asks for the base type, so it finds the TestActor; the object passed in must not be null.
    return o->GetComponent<BaseEntity>();
}

TEST(LevelChoice, StoredLevelPicksTheMapAndWhetherTheTapAsksForTheSide) {
    struct Case {
        int stored;
        int map;  // 0: drawn from 5 to 29
        bool popup;
    };
    // Levels 1 to 30 map to themselves, 31 is past the last and gets a drawn map, and 0 and -3
    // fall back to map 1. The choice of side starts at 5, so 4 and 5 sit on either side of that
    // edge.
    for (const Case c : {Case{1, 1, false}, Case{4, 4, false}, Case{5, 5, true}, Case{30, 30, true},
                         Case{31, 0, true}, Case{0, 1, false}, Case{-3, 1, false}}) {
        SCOPED_TRACE(c.stored);
        FlowFixture f;
        f.MakeMatch(c.stored);
        int level = f.Gm().GameLevel;
        if (c.map != 0) {
            EXPECT_EQ(level, c.map);
        } else {
            EXPECT_GE(level, 5);
            EXPECT_LE(level, 29);
        }
        EXPECT_EQ(
            f.Events("scene_load", {{"name", "Map " + std::to_string(level)}, {"mode", "additive"}})
                .size(),
            1u);
        f.Gm().OnTapToStartLevel();
        EXPECT_EQ(f.outlets.Of("OnShowPopupSelectMode").size(), c.popup ? 1u : 0u);
        // Without the popup the tap starts the countdown itself; with it the countdown waits until
        // a side is chosen.
        EXPECT_EQ(f.Gm().m_IsUpdateReadyTime, !c.popup);
        if (c.popup) LevelControl::instance->OnChangeSeekMode();
        // Whether started by the tap alone or by tap and choice, a match sends a single start
        // event with the number of the map actually played.
        EXPECT_EQ(AnalyticsNames(f, "level_start_"),
                  std::vector<std::string>{"level_start_" + std::to_string(level)});
    }
}

TEST(LevelChoice, DrawsOverSeedsStayWithinFiveToTwentyNine) {
    std::set<int> seen;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        FlowFixture f;
        f.seed = seed;
        // No map scenes are needed, since the level is already chosen after the first frame and
        // that is all this test reads.
        f.MakeScenes({{"MainScene", FlowFixture::MainScene()}}, 31);
        f.Frames(1);
        seen.insert(f.Gm().GameLevel);
    }
    EXPECT_GE(*seen.begin(), 5);
    EXPECT_LE(*seen.rbegin(), 29);
    // Forty seeds over 25 possible levels must give more than five different ones, which fails if
    // the seed has no effect on the draw.
    EXPECT_GT(seen.size(), 5u);
}

TEST(SeekMatch, FromTapToWinWithTheHudTimesSoundsAndStoredLevel) {
    FlowFixture f;
    f.MakeMatch(1);
    GameManager& gm = f.Gm();
    ASSERT_EQ(f.Actors("Hider").size(), 1u);
    ASSERT_EQ(f.Actors("HideBot").size(), 2u);
    EXPECT_TRUE(f.Actors("SeekBot").empty());  // seeker-bot points wait for a hide match
    // The player hider and two hider bots; the seeker is not in this list.
    EXPECT_EQ(gm.m_EnemyInScene.size(), 3u);

    const int64_t start = f.rt->FrameCount();
    gm.OnTapToStartLevel();
    // The player hider's place goes to a bot; the player hider leaves the registry uncounted.
    EXPECT_TRUE(f.Actors("Hider").empty());
    auto bots = f.Actors("HideBot");
    ASSERT_EQ(bots.size(), 3u);
    // The replacement is the last one made, so it comes third in object order, and it stands on
    // the player hider's point at (4, 0, 0).
    EXPECT_EQ(bots[2]->Position(), Vec3(4, 0, 0));
    // Compared with a tolerance because the direction comes out of a rotation and may be off by a
    // rounding error.
    EXPECT_LT(Vec3::Distance(bots[2]->Forward(), Vec3(0, 0, -1)), 1e-5f);
    // One hider left and one joined, so the size is unchanged; the kill count of 0 shows that the
    // exchange is not taken for a catch.
    EXPECT_EQ(gm.m_EnemyInScene.size(), 3u);
    EXPECT_EQ(gm.KilledCount, 0);
    EXPECT_EQ(f.outlets.Of("UpdateHideIcons"), std::vector<std::string>{"UpdateHideIcons 0/2"});
    EXPECT_EQ(f.outlets.Of("UpdateGameTime"), std::vector<std::string>{"UpdateGameTime 30"});

    ASSERT_TRUE(f.RunWhile([&] { return !gm.IsRunGame; }));
    const int64_t running = f.rt->FrameCount();
    // The ready countdown showed 3, 2, 1, 0 and handed over in the frame the timer first ran.
    std::vector<std::string> shown = f.outlets.Of("UpdateReadyTime");
    // The same number is sent many times while it is up. Only neighbours are merged, so a number
    // that came back later would still appear and fail the comparison.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"UpdateReadyTime seek 3", "UpdateReadyTime seek 2",
                                        "UpdateReadyTime seek 1", "UpdateReadyTime seek 0"}));
    EXPECT_EQ(FrameOf(f.outlets, "StopUpdateReadyTime"), running);
    EXPECT_EQ(FrameOf(f.outlets, "ChangeOffsetRun"), running);
    // The first "UpdateGameTime 30" was sent at the tap, so index 1 picks the one from the frame
    // the timer began.
    EXPECT_EQ(FrameOf(f.outlets, "UpdateGameTime 30", 1), running);
    EXPECT_EQ(gm.m_ReadyTime, 0.0f);
    // Sounds 0 to 3 come one second apart: at 0, 60, 120 and 180 frames after the tap.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FrameOf(f.outlets, "PlaySoundStartCountdown " + std::to_string(i)),
                  start + 60 * i);
    }

    f.Frames(7 * 60);
    int64_t vorla = FrameOf(f.outlets, "PlaySoundVorlaVoice");
    // The Vorla voice comes five or six seconds into the run, 300 or 360 frames; the Bramblet
    // voice below falls between one and three seconds. Seven seconds of frames cover both.
    EXPECT_TRUE(vorla == running + 300 || vorla == running + 360) << vorla - running;
    int64_t bramblet = FrameOf(f.outlets, "PlaySoundBrambletVoice");
    EXPECT_GE(bramblet, running + 60);
    EXPECT_LE(bramblet, running + 180);

    gm.UnRegisterEntity(Entity(bots[0]));
    gm.UnRegisterEntity(Entity(bots[0]));  // a second report of the same death counts nothing
    EXPECT_EQ(gm.KilledCount, 1);
    EXPECT_TRUE(gm.IsRunGame);
    // The second catch reaches the target of two, so the match ends and the level is stored within
    // this call, before another frame runs.
    gm.UnRegisterEntity(Entity(bots[1]));
    EXPECT_FALSE(gm.IsRunGame);
    EXPECT_EQ(f.StoredLevel(), 2);
    // Pending voice calls must be cancelled by the win, or they would sound over the end of the
    // match.
    EXPECT_FALSE(gm.IsInvoking("PlaySoundVorla") || gm.IsInvoking("PlaySoundBramblet"));
    auto* seeker = f.Actors("Seeker1").front()->GetComponent<TestActor>();
    EXPECT_EQ(seeker->wins, 1);
    EXPECT_GE(seeker->stopMoves, 1);
    // The hider nobody caught is stopped as well, not just the winning seeker.
    EXPECT_GE(bots[2]->GetComponent<TestActor>()->stopMoves, 1);
    const int64_t won = f.rt->FrameCount();
    gm.UnRegisterEntity(Entity(bots[2]));  // a catch after the win starts nothing more

    f.Frames(150);
    EXPECT_EQ(f.outlets.Of("OnShowPopupWin").size(), 1u);
    // The popup and the end of the music come two seconds, 120 frames, after the win. Running 150
    // frames leaves room for a second popup to show up if the late catch had caused one.
    EXPECT_EQ(FrameOf(f.outlets, "OnShowPopupWin"), won + 120);
    EXPECT_EQ(FrameOf(f.outlets, "StopMusicGame"), won + 120);
    EXPECT_EQ(AnalyticsNames(f, "level_complete_"), std::vector<std::string>{"level_complete_0"});
    EXPECT_EQ(f.StoredLevel(), 2);
}

TEST(SeekMatch, StoredLevelPastTheLastStaysAndThirtyBecomesThirtyOne) {
    // A win on 30 stores 31, the value that means a drawn map from then on; a win on 31 leaves it
    // there.
    for (auto [stored, after] : {std::pair{30, 31}, std::pair{31, 31}}) {
        SCOPED_TRACE(stored);
        LevelSpec one;
        one.targetKill = 1;
        FlowFixture f;
        f.MakeMatch(stored, one);
        // Choosing the side directly skips the tap and its popup, and starts the countdown all the
        // same.
        LevelControl::instance->OnChangeSeekMode();
        ASSERT_TRUE(f.RunWhile([&] { return !f.Gm().IsRunGame; }));
        f.Gm().UnRegisterEntity(f.Gm().m_EnemyInScene.front().get());
        EXPECT_EQ(f.StoredLevel(), after);
    }
}

TEST(SeekMatch, TheLastCatchWinsOnlyWhileTheTimerHasNotEnded) {
    // extraFrame false: the catch lands in the frame the time went below zero, before the
    // timer noticed; true: one frame later, after the timer ended the match.
    for (bool extraFrame : {false, true}) {
        SCOPED_TRACE(extraFrame);
        LevelSpec level;
        // Seven seconds keep the run short but still leave time for the whole five-second end
        // countdown.
        level.levelTime = 7;
        FlowFixture f;
        f.MakeMatch(1, level);
        GameManager& gm = f.Gm();
        gm.OnTapToStartLevel();
        ASSERT_TRUE(f.RunWhile([&] { return !gm.IsRunGame; }));
        // One of the two needed catches is made early, so the catch after the clock runs out is
        // the deciding one.
        gm.UnRegisterEntity(gm.m_EnemyInScene.front().get());
        ASSERT_TRUE(f.RunWhile([&] { return gm.m_GameTime >= 0; }));
        // The time is already negative but the match still counts as running, which is the
        // one-frame gap this test is about.
        EXPECT_TRUE(gm.IsRunGame);
        if (extraFrame) f.Frames(1);
        gm.UnRegisterEntity(gm.m_EnemyInScene.front().get());
        // The catch is counted in both cases; after the timer has ended the match it no longer
        // changes the result.
        EXPECT_EQ(gm.KilledCount, 2);
        f.Frames(150);
        EXPECT_EQ(f.outlets.Of("OnShowPopupWin").size(), extraFrame ? 0u : 1u);
        EXPECT_EQ(f.outlets.Of("OnShowPopupLose").size(), extraFrame ? 1u : 0u);
        EXPECT_EQ(f.StoredLevel(), extraFrame ? 1 : 2);
        if (extraFrame) {
            EXPECT_EQ(AnalyticsNames(f, "level_fail_"), std::vector<std::string>{"level_fail_1"});
            EXPECT_EQ(f.outlets.Of("UpdateGameTime").back(), "UpdateGameTime 0");
            // The end countdown beeped once a second from five seconds left, not after the end.
            std::vector<int64_t> beeps;
            for (const auto& c : f.outlets.calls) {
                if (c.what == "PlaySoundEndCountdown") beeps.push_back(c.frame);
            }
            ASSERT_GE(beeps.size(), 5u);
            // Either five or six beeps fit, depending on how the summed frame times fall around
            // the whole seconds; the spacing of 60 frames must be exact.
            EXPECT_LE(beeps.size(), 6u);
            for (size_t i = 1; i < beeps.size(); ++i)
                EXPECT_EQ(beeps[i] - beeps[i - 1], 60);
            EXPECT_LT(beeps.back(), FrameOf(f.outlets, "UpdateGameTime 0"));
        }
    }
}

TEST(HideMatch, SeekerBotsTakeEverySeekerPointAndTheCameraStartsAtOnce) {
    FlowFixture f;
    f.MakeMatch(5);
    GameManager& gm = f.Gm();
    gm.OnTapToStartLevel();
    LevelControl::instance->OnChangeHideMode();
    EXPECT_TRUE(f.Actors("Seeker1").empty());
    auto bots = f.Actors("SeekBot");
    // One bot for the player seeker's point and one for the seeker-bot point, in the order the
    // points are listed.
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_EQ(bots[0]->Position(), Vec3(0, 0, 0));
    EXPECT_EQ(bots[1]->Position(), Vec3(8, 0, 8));
    // The first bot takes the player seeker's slot, so code that asks for the seeker's position
    // gets this one.
    EXPECT_EQ(gm.m_SeekCache.get(), bots[0]);
    EXPECT_EQ(gm.GetSeekPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(gm.GetEntityController(), f.Actors("Hider").front());
    EXPECT_EQ(gm.m_EnemyInScene.size(), 3u);  // the player hider and two bots
    // Here the camera change comes with the choice; in a seek match it waits for the frame the
    // timer starts.
    EXPECT_EQ(f.outlets.Of("ChangeOffsetRun").size(), 1u);
    f.Frames(1);
    EXPECT_EQ(f.outlets.Of("UpdateReadyTime").front(), "UpdateReadyTime hide 3");
}

TEST(FixedTime, FourHidersGiveThirtyFiveSecondsSeekingAndTwentyHiding) {
    for (auto [hide, seconds] : {std::pair{false, 35}, std::pair{true, 20}}) {
        SCOPED_TRACE(hide);
        LevelSpec level;
        level.targetKill = 4;
        // A value neither mode should end up with: it shows that the fixed time replaces the map's
        // own.
        level.levelTime = 99;
        level.isFixTime = true;
        FlowFixture f;
        f.MakeMatch(5, level);
        if (hide) {
            LevelControl::instance->OnChangeHideMode();
        } else {
            LevelControl::instance->OnChangeSeekMode();
        }
        EXPECT_EQ(LevelControl::instance->LevelTime, seconds);
        EXPECT_EQ(f.Gm().m_GameTime, static_cast<float>(seconds));
        // The very first HUD time must already be the computed one, so the level time has to be
        // worked out before the match shows it.
        EXPECT_EQ(f.outlets.Of("UpdateGameTime").front(),
                  "UpdateGameTime " + std::to_string(seconds));
    }
}

// Brings each test to the same point: a hide match one second in, the player hider caught, and two
// more seconds gone, enough for the revive offer to appear.
struct HideDeath : ::testing::Test {
    FlowFixture f;
    SceneObject* hider = nullptr;
    float frozen = 0;
    void SetUp() override {
        f.MakeMatch(5);
        LevelControl::instance->OnChangeHideMode();
        ASSERT_TRUE(f.RunWhile([&] { return !f.Gm().IsRunGame; }));
        f.Frames(60);
        // Fetched before the death so the tests can still look at the same object afterwards.
        hider = f.Gm().m_HideCache.get();
        ASSERT_NE(hider, nullptr);
        // The caught player hider reports its death as every hider does, then to the match.
        f.Gm().UnRegisterEntity(Entity(hider));
        f.Gm().OnHideModeDead();
        // Read right after the death; the 120 frames that follow must not change it, which is how
        // the tests see that the clock stands still.
        frozen = f.Gm().m_GameTime;
        f.Frames(120);
    }
};

TEST_F(HideDeath, TheOfferFreezesTheTimerAndKeepsTheMusic) {
    EXPECT_EQ(f.Gm().m_GameTime, frozen);
    EXPECT_EQ(f.outlets.Of("OnShowPopupLose"), std::vector<std::string>{"OnShowPopupLose revive"});
    EXPECT_TRUE(f.outlets.Of("StopMusicGame").empty());
    EXPECT_EQ(hider->GetComponent<TestActor>()->loses, 1);
}

TEST_F(HideDeath, AnIgnoredReviveEndsInASecondLoseWithoutOffer) {
    f.Gm().OnHideModeCancleRevive();
    // The second loss needs less than the 90 frames given here to show its popup.
    f.Frames(90);
    EXPECT_EQ(f.outlets.Of("OnShowPopupLose"),
              (std::vector<std::string>{"OnShowPopupLose revive", "OnShowPopupLose final"}));
    EXPECT_EQ(f.outlets.Of("StopMusicGame").size(), 1u);
    // Each loss sends its own fail event, so refusing the revive leaves two for the same level.
    EXPECT_EQ(AnalyticsNames(f, "level_fail_"),
              (std::vector<std::string>{"level_fail_5", "level_fail_5"}));
    EXPECT_EQ(f.StoredLevel(), 5);
}

TEST_F(HideDeath, ATakenReviveResumesTheClockAndSurvivingTheTimeWins) {
    // The voices are counted before the revive and again at the end, so the check is that none is
    // added, whatever the number was.
    const int64_t voicesBefore = std::count_if(
        f.outlets.calls.begin(), f.outlets.calls.end(),
        [](const OutletCall& c) { return c.what.find("Voice") != std::string::npos; });
    f.Gm().OnHideModeRevive();
    EXPECT_EQ(f.outlets.Of("OnRevive"), std::vector<std::string>{"OnRevive Hider"});
    EXPECT_EQ(f.outlets.Of("ShowJoystick").size(), 1u);
    // The revive puts the hider back in the list, making three again, but does not take back the
    // death already counted.
    EXPECT_EQ(f.Gm().KilledCount, 1);
    EXPECT_EQ(f.Gm().m_EnemyInScene.size(), 3u);
    f.Frames(1);
    // Exactly one frame's time is gone, so the clock goes on from the frozen value and does not
    // start over.
    EXPECT_FLOAT_EQ(f.Gm().m_GameTime, frozen - f.rt->DeltaTime());
    // Catching the bots wins nothing in hide mode; only the clock ends it.
    f.Gm().UnRegisterEntity(f.Gm().m_EnemyInScene.front().get());
    f.Gm().UnRegisterEntity(f.Gm().m_EnemyInScene.front().get());
    EXPECT_TRUE(f.Gm().IsRunGame);
    ASSERT_TRUE(f.RunWhile([&] { return f.Gm().IsRunGame; }));
    // Two seconds until the popup, with ten frames to spare.
    f.Frames(130);
    EXPECT_EQ(f.outlets.Of("OnShowPopupWin").size(), 1u);
    EXPECT_EQ(f.StoredLevel(), 6);
    EXPECT_EQ(std::count_if(
                  f.outlets.calls.begin(), f.outlets.calls.end(),
                  [](const OutletCall& c) { return c.what.find("Voice") != std::string::npos; }),
              voicesBefore);
}

TEST(Revive, OutsideHideModeDoesNothing) {
    FlowFixture f;
    f.MakeMatch(1);
    f.Gm().OnTapToStartLevel();
    // Level 1 starts a seek match without asking, so the revive call finds the wrong mode and must
    // leave the joystick and the hider alone.
    f.Gm().OnHideModeRevive();
    EXPECT_TRUE(f.outlets.Of("ShowJoystick").empty());
    EXPECT_TRUE(f.outlets.Of("OnRevive").empty());
}

TEST(SeekLook, ANewSkinSwapsTheSeekerInPlaceAndTheSameSkinKeepsIt) {
    FlowFixture f;
    f.MakeMatch(1);
    GameManager& gm = f.Gm();
    SceneObject* first = gm.m_SeekCache.get();
    gm.OnUpdateSeekByUI();
    // The stored look has not changed, so the same object must stay; only the hider's skin is
    // loaded again.
    EXPECT_EQ(gm.m_SeekCache.get(), first);
    EXPECT_EQ(f.outlets.Of("LoadSkinPref"), std::vector<std::string>{"LoadSkinPref Hider"});

    // Moved off its spawn point, so the position check below tells a swap in place from a fresh
    // spawn.
    first->SetPosition(Vec3(2, 0, 3));
    f.prefs->SetInt("UsingSkin_Vorla", 2);
    gm.OnUpdateSeekByUI();
    ASSERT_NE(gm.m_SeekCache.get(), nullptr);
    EXPECT_EQ(gm.m_SeekCache->name, "Seeker2");
    EXPECT_EQ(gm.m_SeekCache->Position(), Vec3(2, 0, 3));
    // The stored look counts from 1 and SeekSkinID from 0, so a stored 2 gives Seeker2 and ID 1.
    EXPECT_EQ(gm.SeekSkinID, 1);
    EXPECT_TRUE(first->IsDestroyed());
}

TEST(SeekLook, AStoredLookOutsideTheCatalogueWearsTheFirst) {
    // The scene lists two seekers, so valid looks are 1 and 2; these values lie just below, well
    // above and under zero.
    for (int stored : {0, 9, -1}) {
        SCOPED_TRACE(stored);
        FlowFixture f;
        f.prefs->SetInt("UsingSkin_Vorla", stored);
        f.MakeMatch(1);
        GameManager& gm = f.Gm();
        ASSERT_NE(gm.m_SeekCache.get(), nullptr);
        EXPECT_EQ(gm.m_SeekCache->name, "Seeker1");
        EXPECT_EQ(gm.SeekSkinID, 0);

        // Leaving the shop with a look the catalogue lacks keeps the seeker in play.
        f.prefs->SetInt("UsingSkin_Vorla", 2);
        gm.OnUpdateSeekByUI();
        f.prefs->SetInt("UsingSkin_Vorla", stored);
        gm.OnUpdateSeekByUI();
        ASSERT_NE(gm.m_SeekCache.get(), nullptr);
        EXPECT_EQ(gm.m_SeekCache->name, "Seeker1");
    }
}

TEST(Leaving, TheSpaceKeyAsksForAnInterstitialThenLoadsTheLoadingScene) {
    FlowFixture f;
    std::vector<std::pair<std::string, std::string>> scenes{
        {"MainScene", FlowFixture::MainScene()},
        {"Map 1", MapText({})},
        {"Loading", R"({"objects": [{"name": "L"}]})"}};
    f.MakeScenes(scenes, 1);
    f.RunUntil(1.0);
    f.Gm().OnTapToStartLevel();
    f.input.PressKey(Key::Space);
    f.Frames(1);
    f.input.NewFrame();
    f.Frames(1);
    auto lines = f.trace.Lines();
    auto at = [&](const std::string& needle) {
        // Gives the index of the first line with the text, or the number of lines if there is
        // none, so the two ASSERT_LT checks below mean "was found".
        return std::find_if(
                   lines.begin(), lines.end(),
                   [&](const std::string& l) { return l.find(needle) != std::string::npos; }) -
               lines.begin();
    };
    const auto request = at("\"name\":\"ad_inter_request\"");
    const auto load = at("\"name\":\"Loading\"");
    ASSERT_LT(request, static_cast<ptrdiff_t>(lines.size()));
    ASSERT_LT(load, static_cast<ptrdiff_t>(lines.size()));
    // Line order in the trace is time order, so the ad request must have been written before the
    // scene load.
    EXPECT_LT(request, load);
    // The loading scene has replaced the main scene, and its GameManager has cleared the static
    // pointer on the way out.
    EXPECT_EQ(GameManager::instance, nullptr);
}

}  // namespace
}  // namespace vorla::testing
