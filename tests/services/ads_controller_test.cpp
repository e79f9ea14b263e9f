// AdsController and AppOpenAdManager over the local ad services: pacing, the reward path,
// test mode, the reload back-off and the app-open ad on return from the background.
#include "services/ads_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/scene_object.h"
#include "services_fixture.h"

namespace vorla {
namespace {

using testing::ServicesFixture;
using Strings = std::vector<std::string>;

// A controller with analytics ready, defaults installed and the first fetch done, its
// initial loads waiting on the script.
void Start(ServicesFixture& f, AdProviderChoice ads = AdProviderChoice::Script,
           bool debug = false) {
    // With AdProviderChoice::Script a load stays pending until the test calls ApplyScriptAd, so
    // the test picks the frame in which each ad arrives or fails.
    f.options.ads = ads;
    // Half a second of check and half a second of fetch put the end of the first fetch at t 1,
    // exactly where RunUntil(1) stops.
    f.settings.analytics.checkSeconds = 0.5;
    f.settings.remoteConfig.fetchSeconds = 0.5;
    // The server file has to exist before the fetch runs; without it the first fetch would fail
    // and add error lines to the log.
    f.Server("{}");
    f.Make(ServicesFixture::Scene(true, true, debug));
    f.RunUntil(1);
    // ASSERT macros need a function returning void, so the helper hands nothing back and tests
    // reach the controller through Ads().
    ASSERT_NE(AdsController::instance, nullptr);
}

// Looks the instance up on each call, so it follows a change of controller. It needs a live
// instance, which means Start or an equivalent set-up must have run.
AdsController& Ads() {
    return *AdsController::instance;
}

// What analytics and attribution received and the log lines, since the last call.
struct Since {
    // Held by reference, so the fixture must outlive this object; declare it after the fixture.
    ServicesFixture& f;
    size_t analytics = 0, attribution = 0, logs = 0;
    explicit Since(ServicesFixture& fixture) : f(fixture) { Mark(); }
    void Mark() {
        analytics = f.Analytics().size();
        attribution = f.Attribution().size();
        logs = f.Logs().size();
    }
    // Copies the tail of the list. The mark must not exceed the list's size, which holds as long
    // as the recorded lists only grow.
    static Strings From(const Strings& all, size_t from) {
        return Strings(all.begin() + from, all.end());
    }
    // Reading does not move the marks. Two reads with no Mark() between them both start at the
    // same entry, so the second also holds what the first returned.
    Strings Analytics() const { return From(f.Analytics(), analytics); }
    Strings Attribution() const { return From(f.Attribution(), attribution); }
    Strings Logs() const { return From(f.Logs(), logs); }
};

// Matches raw trace text, so it relies on the writer putting kind, action and unit side by side in
// this order without spaces.
std::string LoadRequest(const char* unit) {
    return std::string("\"kind\":\"ad_request\",\"action\":\"load\",\"unit\":\"") + unit + "\"";
}

// Times of the loads asked for a unit, to the millisecond.
std::vector<double> LoadTimes(const ServicesFixture& f, const char* unit) {
    std::vector<double> out;
    for (const auto& line : f.trace.Lines()) {
        // The cheap text search picks the lines, and only those that match are parsed as JSON.
        if (line.find(LoadRequest(unit)) != std::string::npos) {
            out.push_back(std::round(nlohmann::json::parse(line)["t"].get<double>() * 1000) / 1000);
        }
    }
    return out;
}

// Rounds to the same millisecond grid as LoadTimes, so frame times can be compared for equality:
// 1.01666 becomes 1016.66, then 1017, then 1.017.
double Ms(double t) {
    return std::round(t * 1000) / 1000;
}

// Pins the order of the start-up requests: the app-open load goes out before the SDK is
// initialized, and the banner is created before the other two loads but shown after them.
TEST(AdsController, StartUpLoadsEachKindAndShowsTheBanner) {
    ServicesFixture f;
    Start(f);
    Strings requests;
    for (const auto& e : f.Events("ad_request")) {
        // An initialize request carries no unit, so the fallback leaves a trailing space in its
        // entry, as the expected list has it.
        requests.push_back(e["action"].get<std::string>() + " " + e.value("unit", ""));
    }
    EXPECT_EQ(requests, (Strings{"load appopen", "initialize ", "create_banner banner",
                                 "load interstitial", "load rewarded", "show_banner banner"}));
    EXPECT_EQ(Ads().SDK_Key, f.settings.ads.sdkKey);
    EXPECT_EQ(AppOpenAdManager::Instance()->AD_UNIT_ID, f.settings.ads.appOpenUnitId);
}

TEST(AdsController, ACappedInterstitialWaitsFifteenSecondsFromTheLastClose) {
    ServicesFixture f;
    Start(f);
    Since since(f);
    Ads().ShowInterstitial(true);  // never held back before the first close
    // The request got past the cap but no interstitial has loaded yet, so it is recorded as a
    // request followed by a failure.
    EXPECT_EQ(since.Analytics(), (Strings{"ad_inter_request", "ad_inter_fail"}));

    f.sdk->ApplyScriptAd("load", true, "interstitial");
    f.Frames(1);
    Ads().ShowInterstitial(false);
    f.sdk->ApplyScriptAd("show", true, "");
    f.sdk->ApplyScriptAd("close", true, "");
    // Stops the clock from following the run, so the times set by hand stay exact. This comes
    // before the frame that delivers the close, because the close handler reads the clock there.
    f.clock.follow = false;
    f.clock.now = 5000;
    f.Frames(1);  // closed at 5000

    struct Case {
        double after;
        bool capped;
        Strings analytics;
    };
    // At 14.9 s a capped call is held back without a trace; uncapped, even 0.1 s is enough; at
    // exactly 15 s the cap is over. The second case also shows that a failed request does not
    // restart the wait: counted from 5000.1, the call at 5015 would be only 14.9 s later and still
    // be held back.
    const std::vector<Case> cases = {
        {14.9, true, {}},
        {0.1, false, {"ad_inter_request", "ad_inter_fail"}},
        {15.0, true, {"ad_inter_request", "ad_inter_fail"}},
    };
    for (const auto& c : cases) {
        f.clock.now = 5000 + c.after;
        since.Mark();
        Ads().ShowInterstitial(c.capped);
        EXPECT_EQ(since.Analytics(), c.analytics) << c.after;
        // Each call that gets past the cap sends one attribution event even though no ad is
        // loaded; a held-back call sends none.
        EXPECT_EQ(since.Attribution().size(), c.analytics.empty() ? 0u : 1u) << c.after;
        EXPECT_TRUE(since.Logs().empty());
    }
}

TEST(AdsController, AShownInterstitialReportsEachStepAndReloadsWhenClosed) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", true, "interstitial");
    f.Frames(1);
    Since since(f);
    Ads().ShowInterstitial(true);
    f.sdk->ApplyScriptAd("show", true, "");
    f.Frames(1);
    f.sdk->ApplyScriptAd("close", true, "");
    f.Frames(1);
    EXPECT_EQ(since.Analytics(), (Strings{"ad_inter_request", "ad_inter_show"}));
    // This reads the whole attribution list, not just the part since the mark. The first entry
    // came when the load succeeded, before the mark was taken; the reload asked for after the
    // close has not succeeded yet and adds none.
    EXPECT_EQ(f.Attribution(),
              (Strings{"af_inters_api_called", "af_inters_ad_eligible", "af_inters_displayed"}));
    // One load from start-up and one asked for after the close.
    EXPECT_EQ(LoadTimes(f, "interstitial").size(), 2u);
    // The last frame run is the one that delivered the close, so both times must have been taken
    // at the close and not when the ad appeared.
    EXPECT_DOUBLE_EQ(Ads().lastViewInterTime, f.clock.NowSeconds());
    EXPECT_DOUBLE_EQ(Ads().lastViewAdsTime, f.clock.NowSeconds());
}

// A request made with no video loaded is dropped, not queued: neither callback is kept for a video
// that loads afterwards.
TEST(AdsController, ARewardedRequestWithoutAVideoNeverCallsBack) {
    ServicesFixture f;
    Start(f);
    Since since(f);
    int calls = 0;
    Ads().ShowRewardedAd([&] { ++calls; }, [&] { ++calls; });
    f.sdk->ApplyScriptAd("load", true, "rewarded");  // a video arriving later changes nothing
    f.RunUntil(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(since.Analytics(), (Strings{"ad_reward_request", "ad_reward_fail"}));
    // The eligible event is sent by the request itself, video or not. The other one comes from the
    // load that succeeds afterwards, which is why it stands second.
    EXPECT_EQ(since.Attribution(), (Strings{"af_rewarded_ad_eligible", "af_rewarded_api_called"}));
}

TEST(AdsController, AWatchedVideoGrantsItsRewardOnceThenCloses) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", true, "rewarded");
    f.Frames(1);
    Since since(f);
    Strings calls;
    Ads().ShowRewardedAd([&] { calls.push_back("reward"); }, [&] { calls.push_back("close"); });
    f.sdk->ApplyScriptAd("show", true, "");
    f.Frames(1);
    // Having the video on screen earns nothing; the reward callback waits for the SDK's own reward
    // outcome.
    EXPECT_TRUE(calls.empty());
    f.sdk->ApplyScriptAd("reward", true, "");
    f.Frames(1);
    EXPECT_EQ(calls, (Strings{"reward"}));
    f.sdk->ApplyScriptAd("close", true, "");
    f.Frames(1);
    // Closing adds only the close callback. A second "reward" here would mean the grant had been
    // repeated.
    EXPECT_EQ(calls, (Strings{"reward", "close"}));
    EXPECT_EQ(since.Analytics(), (Strings{"ad_reward_request", "ad_reward_show"}));
    EXPECT_EQ(since.Attribution(),
              (Strings{"af_rewarded_ad_eligible", "af_rewarded_ad_displayed"}));
    EXPECT_EQ(LoadTimes(f, "rewarded").size(), 2u);
    EXPECT_DOUBLE_EQ(Ads().lastViewAdsTime, f.clock.NowSeconds());
    EXPECT_LT(Ads().lastViewInterTime, 0);  // only an interstitial moves it
}

TEST(AdsController, AVideoThatFailsToDisplayCallsNeitherCallbackAndReloadsAtOnce) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", true, "rewarded");
    f.Frames(1);
    int calls = 0;
    Ads().ShowRewardedAd([&] { ++calls; }, [&] { ++calls; });
    f.sdk->ApplyScriptAd("show", false, "");
    f.Frames(1);
    EXPECT_EQ(calls, 0);
    // The newest load carries the time of the frame that delivered the failure, so the reload
    // skipped the back-off, whose shortest wait is 2 s.
    EXPECT_EQ(LoadTimes(f, "rewarded").back(), Ms(f.rt->Time()));
}

TEST(AdsController, WithReadyAdsARewardedRequestGrantsItsReward) {
    ServicesFixture f;
    Start(f, AdProviderChoice::Ready);
    int rewards = 0;
    int closes = 0;
    Ads().ShowRewardedAd([&] { ++rewards; }, [&] { ++closes; });
    // RunUntil takes an absolute time, so the watch time is added to the current one; the extra
    // 0.1 s leaves room for the outcomes to arrive.
    f.RunUntil(f.rt->Time() + f.settings.ready.watchSeconds + 0.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(f.Events("ad_outcome", {{"event", "reward"}, {"unit", "rewarded"}}).size(), 1u);
}

TEST(AdsController, TestModeGrantsRewardsAtOnceAndShowsNothing) {
    ServicesFixture f;
    Start(f, AdProviderChoice::Ready, /*debug=*/true);
    // Only the showing is left out in test mode; the ads themselves still load, as the wait below
    // relies on.
    EXPECT_TRUE(f.Events("ad_request", {{"action", "show_banner"}}).empty());
    f.RunUntil(2);  // ads have loaded
    Since since(f);
    size_t requests = f.Events("ad_request").size();
    int calls = 0;
    Ads().ShowRewardedAd([&] { ++calls; }, {});
    // The reward is granted inside the call itself, since no frame has run in between.
    EXPECT_EQ(calls, 1);
    Ads().ShowInterstitial(true);
    Ads().ShowInterstitial(false);
    Ads().ShowBanner();
    // Going away and coming back would normally bring up the app-open ad; in test mode it must
    // leave no log line either.
    f.rt->SetAppPaused(true);
    f.rt->SetAppPaused(false);
    // Running on to t 5 gives a delayed callback or request time to show itself before the checks.
    f.RunUntil(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(since.Analytics().empty());
    EXPECT_TRUE(since.Attribution().empty());
    EXPECT_TRUE(since.Logs().empty());
    EXPECT_EQ(f.Events("ad_request").size(), requests);
}

TEST(AdsController, FailedLoadsBackOffExponentiallyPerKindAndASuccessResets) {
    ServicesFixture f;
    Start(f);
    // Fails the waiting load of `unit` now; returns the delay until the next load of it.
    auto failAndWait = [&](const char* unit) {
        size_t before = LoadTimes(f, unit).size();
        // Applied confirms that a load of this unit really was waiting; otherwise the delay
        // measured below would belong to nothing.
        EXPECT_EQ(f.sdk->ApplyScriptAd("load", false, unit), LocalSdk::ScriptResult::Applied);
        f.Frames(1);
        double failedAt = Ms(f.rt->Time());
        // Steps one frame at a time and searches only the trace lines that frame added, so an
        // earlier load of the same unit cannot end the wait.
        for (size_t seen = f.trace.Lines().size();; seen = f.trace.Lines().size()) {
            f.Frames(1);
            const auto& lines = f.trace.Lines();
            if (std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end(),
                            [&](const std::string& l) {
                                return l.find(LoadRequest(unit)) != std::string::npos;
                            })) {
                break;
            }
        }
        EXPECT_EQ(LoadTimes(f, unit).size(), before + 1);
        // Subtracting two rounded times can leave a tiny binary remainder, so the difference is
        // rounded again before it is compared with whole seconds.
        return Ms(LoadTimes(f, unit).back() - failedAt);
    };
    std::vector<double> delays;
    for (int i = 0; i < 7; ++i)
        delays.push_back(failAndWait("interstitial"));
    // The wait is 2 to the power of the failure count, with the exponent stopping at 6: the sixth
    // failure gives 64, and the seventh gives 64 again instead of 128.
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_DOUBLE_EQ(failAndWait("rewarded"), 2);  // counted apart
    EXPECT_DOUBLE_EQ(failAndWait("rewarded"), 4);

    f.sdk->ApplyScriptAd("load", true, "interstitial");
    f.Frames(1);
    EXPECT_EQ(Ads().retryAttempt, 0);
    // A failure can only be applied to a waiting load, and the last one succeeded. Showing the ad
    // and failing its display gets a new load asked for at once.
    Ads().ShowInterstitial(false);
    f.sdk->ApplyScriptAd("show", false, "");  // display failed: reloads at once
    f.Frames(1);
    // A wait of 2 s and not 4 s shows two things: the success reset the count, and the failed
    // display was not counted as a failed load.
    EXPECT_DOUBLE_EQ(failAndWait("interstitial"), 2);
    // The two rewarded failures are still counted; the interstitial's success reset only its own
    // counter.
    EXPECT_EQ(Ads().retryAttemptVideo, 2);
}

TEST(AdsController, AnAppOpenAdShowsOnReturnTenSecondsAfterTheLastVideoClosed) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", true, "appopen");
    f.sdk->ApplyScriptAd("load", true, "rewarded");
    f.Frames(1);
    ASSERT_TRUE(AppOpenAdManager::Instance()->IsAdAvailable());
    // Closing a rewarded video moves the time that the app-open pacing is measured from, so the
    // video is here to set that starting point.
    Ads().ShowRewardedAd([] {}, {});
    f.sdk->ApplyScriptAd("show", true, "");
    f.sdk->ApplyScriptAd("close", true, "");
    f.clock.follow = false;
    f.clock.now = 8000;
    f.Frames(1);  // closed at 8000

    Since since(f);
    // Nine seconds after the close is too early, and the return leaves no log line at all. At
    // 8010, exactly ten seconds after, the ad is allowed.
    f.clock.now = 8009;
    f.rt->SetAppPaused(false);
    EXPECT_TRUE(since.Logs().empty());
    f.clock.now = 8010;
    f.rt->SetAppPaused(true);  // going away never shows anything
    EXPECT_TRUE(since.Logs().empty());
    f.rt->SetAppPaused(false);
    EXPECT_EQ(since.Logs(), (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True",
                                     "ShowAdIfAvailable Done!"}));
    // Asked again before the SDK reports it up: still the one ad.
    since.Mark();
    f.rt->SetAppPaused(true);
    f.rt->SetAppPaused(false);
    // The third line, "ShowAdIfAvailable Done!", marks a show that was passed on to the SDK. Its
    // absence means this call stopped after the availability check.
    EXPECT_EQ(since.Logs(), (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True"}));

    // While it is on screen another return does nothing beyond the two lines.
    since.Mark();
    f.sdk->ApplyScriptAd("show", true, "appopen");
    f.Frames(1);
    EXPECT_EQ(since.Logs(), (Strings{"Displayed app open ad", "Recorded ad impression"}));
    EXPECT_TRUE(AppOpenAdManager::Instance()->isShowingAd);
    since.Mark();
    size_t shows = f.Events("ad_request", {{"action", "show"}, {"unit", "appopen"}}).size();
    // Called directly, so neither the pause handling nor the ten-second pacing is involved; only
    // the manager's own state can stop the second show.
    AppOpenAdManager::Instance()->ShowAdIfAvailable();
    EXPECT_EQ(since.Logs(), (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True"}));
    EXPECT_EQ(f.Events("ad_request", {{"action", "show"}, {"unit", "appopen"}}).size(), shows);

    f.sdk->ApplyScriptAd("close", true, "appopen");
    f.Frames(1);
    // The marks were last moved before the direct call above, so its two lines come first, ahead
    // of the close.
    EXPECT_EQ(since.Logs(),
              (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True", "Closed app open ad"}));
    // A shown ad is used up: nothing is available after the close until another load succeeds.
    EXPECT_FALSE(AppOpenAdManager::Instance()->IsAdAvailable());
    EXPECT_FALSE(AppOpenAdManager::Instance()->isShowingAd);
    // Reloaded after the dismissal; a failed load leaves it unloaded, with the reason.
    f.sdk->ApplyScriptAd("load", false, "appopen");
    f.Frames(1);
    EXPECT_EQ(since.Logs().back(), "Failed to load the ad. (reason: No fill)");
    EXPECT_FALSE(AppOpenAdManager::Instance()->IsAdAvailable());
}

TEST(AdsController, AnAppOpenAdThatFailsToPresentLetsTheNextOneShow) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", true, "appopen");
    f.Frames(1);
    AppOpenAdManager& manager = *AppOpenAdManager::Instance();
    manager.ShowAdIfAvailable();
    f.sdk->ApplyScriptAd("show", false, "appopen");
    f.Frames(1);
    // The flag must fall after a failed presentation as well as after a close. Left true, it would
    // stop later calls after their first two lines.
    EXPECT_FALSE(manager.isShowingAd);
    f.sdk->ApplyScriptAd("load", true, "appopen");
    f.Frames(1);
    Since since(f);
    manager.ShowAdIfAvailable();
    EXPECT_EQ(since.Logs(), (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True",
                                     "ShowAdIfAvailable Done!"}));
}

TEST(AdsController, NoAppOpenAdOnReturnWhenTheSwitchReadsFalse) {
    ServicesFixture f;
    f.options.ads = AdProviderChoice::Script;
    // The server sends the switch as the string "0", which has to read as false. The installed
    // default is true, so the return is tested only after the fetched value has been activated.
    f.Server(R"({"EnableAppOpenAds": "0"})");
    f.Make(ServicesFixture::Scene());
    f.RunUntil(2);  // fetched and activated
    f.sdk->ApplyScriptAd("load", true, "appopen");
    f.Frames(1);
    Since since(f);
    f.rt->SetAppPaused(false);
    EXPECT_TRUE(since.Logs().empty());
}

TEST(AdsController, APaidAppOpenAdLogsCurrencyAndValue) {
    ServicesFixture f;
    Start(f, AdProviderChoice::Ready);
    ASSERT_TRUE(AppOpenAdManager::Instance()->IsAdAvailable());
    AppOpenAdManager::Instance()->ShowAdIfAvailable();
    f.Frames(1);
    // The expected text holds the micros figure as it stands, without dividing it by a million.
    const std::string paid = "Received paid event. (currency: USD, value: " +
                             std::to_string(f.settings.ready.revenueMicros);
    EXPECT_EQ(f.Events("log", {{"text", paid}}).size(), 1u);
}

TEST(AdsController, ALaterControllerCarriesOnFromTheEarlierOneWhichGoes) {
    ServicesFixture f;
    Start(f);
    f.sdk->ApplyScriptAd("load", false, "interstitial");
    f.Frames(1);
    const double failedAt = f.rt->Time();
    // A value set by hand that the new controller could not arrive at by itself, so finding it
    // there proves that it was handed over.
    Ads().lastViewInterTime = 4000;
    // A Ref turns false once its object is destroyed, so the check below can ask about the old
    // controller without touching it.
    Ref<SceneObject> first(&Ads().Object());
    const size_t loads = LoadTimes(f, "interstitial").size();
    // Stops halfway through the two-second wait after the first failure, so the hand-over happens
    // with a reload still pending.
    f.RunUntil(failedAt + 1);

    SceneObject* o = Engine::Get().CreateObject("AdsController2");
    auto* second = o->AddComponent<AdsController>();
    // The new controller takes over inside AddComponent, before any frame has run.
    EXPECT_EQ(AdsController::instance, second);
    f.Frames(2);
    EXPECT_FALSE(first);  // gone at the end of the frame it was replaced in
    EXPECT_EQ(second->retryAttempt, 1);
    EXPECT_EQ(second->lastViewInterTime, 4000);
    // The SDK is not started again and no second banner is made.
    EXPECT_EQ(f.Events("ad_request", {{"action", "initialize"}}).size(), 1u);
    EXPECT_EQ(f.Events("ad_request", {{"action", "create_banner"}}).size(), 1u);
    EXPECT_EQ(LoadTimes(f, "interstitial").size(), loads);

    // The earlier one's reload comes when it was due, once; the next failure backs off further.
    f.RunUntil(failedAt + 2.1);
    ASSERT_EQ(LoadTimes(f, "interstitial").size(), loads + 1);
    // The reload keeps its old due time, failedAt + 2. A wait started afresh at the hand-over
    // would have ended near failedAt + 3.
    EXPECT_DOUBLE_EQ(LoadTimes(f, "interstitial").back(), Ms(failedAt + 2));
    f.sdk->ApplyScriptAd("load", false, "interstitial");
    f.Frames(1);
    EXPECT_EQ(second->retryAttempt, 2);

    f.sdk->ApplyScriptAd("load", true, "appopen");
    f.Frames(1);
    Since since(f);
    f.rt->SetAppPaused(false);
    // One set of three lines means that only one controller answered the return.
    EXPECT_EQ(since.Logs(), (Strings{"ShowAdIfAvailable", "AppOpenAd Avaiable: True",
                                     "ShowAdIfAvailable Done!"}));
}

// Many controllers on one object, as a hand-edited scene may hold them: the last one carries
// the run and the others stay silent, so the services are asked exactly what one would ask.
// Each silent one that started anyway doubled the failed loads' retries.
TEST(AdsController, RepeatedOnOneObjectAsksWhatOneAsks) {
    auto loads = [](int copies) {
        ServicesFixture f;
        // With no ads every load fails, so the retries show up by themselves, without a script.
        f.options.ads = AdProviderChoice::None;
        f.Server("{}");
        std::string components;
        for (int i = 0; i < copies; ++i) {
            // The comma goes before every entry but the first, which keeps the component list
            // valid JSON for any number of copies.
            components += std::string(i ? "," : "") +
                          R"({"type": "AdsController", "fields": {"IsDebug": false}})";
        }
        f.Make(
            R"({"objects": [{"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]}, {"name": "AdsController", "components": [)" +
            components + "]}]}");
        // Waits of 2, 4, 8 and 16 s add up to 30 s, so 40 s leaves room for several retries, while
        // the 32 s wait after them cannot run out.
        f.RunUntil(40);
        return LoadTimes(f, "interstitial");
    };
    const auto one = loads(1);
    // Guards the comparison below, which would also pass if both lists were empty.
    EXPECT_GE(one.size(), 3u);
    EXPECT_EQ(loads(8), one);
}

}  // namespace
}  // namespace vorla
