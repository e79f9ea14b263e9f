// The local ad services under each provider: what the game hears, when, and what the trace
// shows (kinds of unit, never their ids).
#include "host/sdk/local_ads.h"

#include <gtest/gtest.h>

#include "core/component.h"
#include "host/sdk/sdk_fixture.h"

namespace vorla {
namespace {

using nlohmann::json;
using testing::SdkFixture;

// Runs the ad back end frame by frame and compares what subscribers hear with lists that carry
// frame numbers. A test picks a provider and its delays in the fixture, calls Make() and
// subscribes handlers for an owner; requests then return at once, and their notices arrive while
// later frames run. A frame lasts a sixtieth of a second and frame 1 is at t 0, so time t falls on
// frame 60t + 1: 0.5 is frame 31. Under Script, ApplyScriptAd takes the place of the delays and
// moves a waiting ad on by one step.
struct Owner : Component {};

// Every mediation notification an owner hears, as "event@frame".
struct Heard {
    std::vector<std::string> events;
    // Subscribes one handler per row of the table. The handlers keep `this` and a reference to the
    // fixture, so both must stay alive and in place for as long as frames deliver notices.
    void Listen(SdkFixture& f, Owner& owner) {
        const std::vector<std::pair<AdEvent, const char*>> names = {
            {AdEvent::InterstitialLoaded, "i.loaded"},
            {AdEvent::InterstitialLoadFailed, "i.load_failed"},
            {AdEvent::InterstitialDisplayed, "i.displayed"},
            {AdEvent::InterstitialHidden, "i.hidden"},
            {AdEvent::InterstitialDisplayFailed, "i.display_failed"},
            {AdEvent::RewardedLoaded, "r.loaded"},
            {AdEvent::RewardedLoadFailed, "r.load_failed"},
            {AdEvent::RewardedDisplayed, "r.displayed"},
            {AdEvent::RewardedRevenuePaid, "r.revenue"},
            {AdEvent::RewardedReceivedReward, "r.reward"},
            {AdEvent::RewardedHidden, "r.hidden"},
            {AdEvent::RewardedDisplayFailed, "r.display_failed"},
        };
        for (const auto& [event, name] : names) {
            f.sdk->Ads().Subscribe(
                owner, event,
                [this, &f, n = std::string(name)](const std::string&, const AdNotice& notice) {
                    // The frame is read on delivery, not when the ad was asked for, so the suffix
                    // tells when the game heard the notice. An error message is added at the end,
                    // as in i.load_failed@16(No fill).
                    std::string e = n + "@" + std::to_string(f.rt->FrameCount());
                    if (!notice.error.message.empty()) {
                        e += "(" + notice.error.message + ")";
                    }
                    events.push_back(e);
                });
        }
    }
};

TEST(LocalAds, ReadyLoadsAfterTheDelayAndAShownVideoPaysThenRewardsThenCloses) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.settings.ready.loadSeconds = 0.5;
    f.settings.ready.watchSeconds = 2;
    f.Make();
    Owner owner;
    Heard heard;
    heard.Listen(f, owner);
    auto& ads = f.sdk->Ads();
    const std::string video = f.settings.ads.rewardedUnitId;

    ads.LoadRewardedAd(video);  // before frame 1, at t 0
    // Frame 30 is at 29/60, about 0.483, still short of the half second the load takes; the next
    // frame is at 30/60 and reaches it.
    f.RunUntil(0.48);           // frame 30
    EXPECT_FALSE(ads.IsRewardedAdReady(video));
    f.RunUntil(0.5);  // frame 31
    EXPECT_TRUE(ads.IsRewardedAdReady(video));
    EXPECT_FALSE(ads.IsRewardedAdReady(f.settings.ads.interstitialUnitId));

    // This call comes at t 0.5, after frame 31 has run, so the displayed and revenue notices wait
    // for frame 32. The watch time counts from the call, not from that frame: 0.5 + 2 is 2.5,
    // which is frame 151. The reward and the close fall due together there, and the reward has to
    // be heard first.
    ads.ShowRewardedAd(video);
    EXPECT_FALSE(ads.IsRewardedAdReady(video));  // a loaded ad shows once
    // Goes a few frames past 2.5, so that a repeated reward or close just after frame 151 would
    // show up in the list.
    f.RunUntil(2.6);
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"r.loaded@31", "r.displayed@32", "r.revenue@32",
                                        "r.reward@151", "r.hidden@151"}));
}

TEST(LocalAds, NoneFailsEveryLoadAfterTheDelayAndNeverHasAnAdReady) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::None;
    f.settings.none.failSeconds = 0.25;
    f.Make();
    Owner owner;
    Heard heard;
    heard.Listen(f, owner);
    // Asked for at t 0 with a delay of 0.25, so the failure is due at 15/60, which is frame 16.
    // Running on to t 1 shows that the load is not retried by itself.
    f.sdk->Ads().LoadInterstitial(f.settings.ads.interstitialUnitId);
    f.RunUntil(1);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"i.load_failed@16(No fill)"}));
    EXPECT_FALSE(f.sdk->Ads().IsInterstitialReady(f.settings.ads.interstitialUnitId));
    // The trace gives the unit by its kind, "interstitial", and carries the same error text as the
    // notice.
    EXPECT_EQ(f.Events("ad_outcome",
                       {{"event", "load_failed"}, {"unit", "interstitial"}, {"error", "No fill"}})
                  .size(),
              1u);
}

// Both mistakes are answered with a notice rather than with silence, and neither waits for a load
// or watch delay: the first frame delivers both, in the order of the calls.
TEST(LocalAds, WrongUnitIdsAndShowsWithoutALoadedAdFail) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Make();
    Owner owner;
    Heard heard;
    heard.Listen(f, owner);
    auto& ads = f.sdk->Ads();
    ads.LoadInterstitial("0000000000000000");
    ads.ShowRewardedAd(f.settings.ads.rewardedUnitId);
    f.Frames(1);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"i.load_failed@1(Unknown ad unit)",
                                                      "r.display_failed@1(The ad is not ready)"}));
}

TEST(LocalAds, ScriptLinesDecideEachStepOfTheAdWaitingOnIt) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Script;
    f.Make();
    Owner owner;
    Heard heard;
    heard.Listen(f, owner);
    auto& ads = f.sdk->Ads();
    // Stands in for a script line: an action, whether it succeeds, and the kind of unit it is
    // meant for, where "" accepts whichever kind is waiting.
    auto apply = [&](const char* action, bool ok, const char* unit) {
        return f.sdk->ApplyScriptAd(action, ok, unit);
    };
    using R = LocalSdk::ScriptResult;

    EXPECT_EQ(apply("load", true, ""), R::NothingWaiting);
    ads.LoadInterstitial(f.settings.ads.interstitialUnitId);
    ads.LoadRewardedAd(f.settings.ads.rewardedUnitId);
    f.Frames(30);
    EXPECT_TRUE(heard.events.empty());  // nothing happens without the script

    // The interstitial was asked for first, so naming the unit passes over it. The next line names
    // none and gets the interstitial, the one load left, and a third finds nothing.
    EXPECT_EQ(apply("load", true, "rewarded"), R::Applied);  // the unit picks which load
    EXPECT_EQ(apply("load", false, ""), R::Applied);         // then the oldest one left
    EXPECT_EQ(apply("load", true, ""), R::NothingWaiting);
    f.Frames(1);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"r.loaded@31", "i.load_failed@31(No fill)"}));

    heard.events.clear();
    // The rewarded ad is loaded by now, but a reward needs a video that has been shown, so being
    // ready is not enough.
    EXPECT_EQ(apply("reward", true, ""), R::NothingWaiting);  // nothing on screen yet
    ads.ShowRewardedAd(f.settings.ads.rewardedUnitId);
    // Only the rewarded ad waits to be shown. A line naming another kind leaves it waiting, and
    // the next line can still take it; the "banner" close below works the same way.
    EXPECT_EQ(apply("show", true, "interstitial"), R::NothingWaiting);
    EXPECT_EQ(apply("show", true, ""), R::Applied);
    EXPECT_EQ(apply("reward", true, "rewarded"), R::Applied);
    EXPECT_EQ(apply("reward", true, ""), R::NothingWaiting);  // one reward per video
    EXPECT_EQ(apply("close", true, "banner"), R::NothingWaiting);
    EXPECT_EQ(apply("close", true, ""), R::Applied);
    EXPECT_EQ(apply("close", true, ""), R::NothingWaiting);
    // The three applied steps changed the ad's state at once, with no frame between them, while
    // their notices queued up. One frame delivers them all in order. No revenue notice is among
    // them, unlike under Ready.
    f.Frames(1);
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"r.displayed@32", "r.reward@32", "r.hidden@32"}));

    // A failed show and a withheld reward.
    heard.events.clear();
    // The earlier ad was used up by its show, so a new one has to be loaded before the failed show
    // can be tried.
    ads.LoadRewardedAd(f.settings.ads.rewardedUnitId);
    apply("load", true, "");
    f.Frames(1);
    ads.ShowRewardedAd(f.settings.ads.rewardedUnitId);
    apply("show", false, "");
    f.Frames(1);
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"r.loaded@33", "r.display_failed@34(Display failed)"}));
}

// Under Script the same line with no load waiting gives NothingWaiting. The different answer here
// lets a caller tell a wrong provider from a line that came too early.
TEST(LocalAds, ProvidersOtherThanScriptTakeNoScriptLines) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Make();
    EXPECT_EQ(f.sdk->ApplyScriptAd("load", true, ""), LocalSdk::ScriptResult::NotScripted);
}

TEST(LocalAds, HandlersOfAGoneOrUnsubscribedOwnerAreNotCalledAndLaterPostsWaitAFrame) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Script;
    f.Make();
    auto& ads = f.sdk->Ads();
    // Held by pointer so that this owner can be destroyed while the fixture and the other owners
    // live on.
    auto gone = std::make_unique<Owner>();
    Owner quiet;
    Owner live;
    int goneCalls = 0;
    int quietCalls = 0;
    std::vector<int64_t> liveFrames;
    ads.Subscribe(*gone, AdEvent::InterstitialLoadFailed, [&](auto&, auto&) { ++goneCalls; });
    ads.Subscribe(quiet, AdEvent::InterstitialLoadFailed, [&](auto&, auto&) { ++quietCalls; });
    ads.Subscribe(live, AdEvent::InterstitialLoadFailed, [&](auto&, auto&) {
        liveFrames.push_back(f.rt->FrameCount());
        // An unknown unit fails at once, yet never within the delivery that asked for it.
        if (liveFrames.size() == 1) ads.LoadInterstitial("ffffffffffffffff");
    });
    // Both owners leave before the failure is raised, one by destruction and one by Unsubscribe,
    // so neither counter may move.
    gone.reset();
    ads.Unsubscribe(quiet);
    ads.LoadInterstitial(f.settings.ads.interstitialUnitId);
    f.sdk->ApplyScriptAd("load", false, "");
    // Frame 1 delivers the scripted failure, and the load made inside that handler fails in frame
    // 2. The size check in the handler stops the chain there, so the third frame adds nothing.
    f.Frames(3);
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(quietCalls, 0);
    EXPECT_EQ(liveFrames, (std::vector<int64_t>{1, 2}));
}

TEST(LocalAds, ANoticeGoesToTheHandlersThereWereWhenItCame) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Script;
    f.Make();
    auto& ads = f.sdk->Ads();
    Owner first, second, late;
    std::vector<std::string> heard;
    // On the first notice this handler removes `second` and adds `late`, then causes another
    // notice. The first notice still reaches `second` and passes `late` by; the next one does the
    // reverse. On that second call the early return keeps the subscriptions and loads from
    // repeating.
    ads.Subscribe(first, AdEvent::InterstitialLoadFailed, [&](auto&, auto&) {
        heard.push_back("first");
        if (heard.size() > 1) return;
        ads.Unsubscribe(second);
        ads.Subscribe(late, AdEvent::InterstitialLoadFailed,
                      [&](auto&, auto&) { heard.push_back("late"); });
        ads.LoadInterstitial("ffffffffffffffff");
    });
    ads.Subscribe(second, AdEvent::InterstitialLoadFailed,
                  [&](auto&, auto&) { heard.push_back("second"); });
    ads.LoadInterstitial(f.settings.ads.interstitialUnitId);
    f.sdk->ApplyScriptAd("load", false, "");
    f.Frames(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "late"}));
}

TEST(LocalAds, AnAppOpenAdLoadsShowsOnceAndReportsEachStep) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Make();
    Owner owner;
    std::shared_ptr<AppOpenAd> ad;
    std::vector<std::string> heard;
    // App-open ads come as an object handed to the callback, with a null error on success. The
    // test keeps the pointer, since showing and subscribing both go through that object.
    f.sdk->Ads().Load(owner, f.settings.ads.appOpenUnitId, ScreenOrientation::Portrait, AdRequest{},
                      [&](std::shared_ptr<AppOpenAd> loaded, const AdError* error) {
                          ASSERT_EQ(error, nullptr);
                          ad = std::move(loaded);
                      });
    f.RunUntil(f.settings.ready.loadSeconds);
    ASSERT_TRUE(ad);
    auto listen = [&](AppOpenEvent event, const char* name) {
        ad->Subscribe(owner, event, [&heard, name](const AppOpenNotice& n) {
            std::string e = name;
            if (!n.error.message.empty()) e += "(" + n.error.message + ")";
            if (n.value.value != 0)
                e += "(" + n.value.currencyCode + std::to_string(n.value.value) + ")";
            heard.push_back(e);
        });
    };
    // The subscriptions are made in another order than the events are expected in, so the order
    // heard comes from the ad and not from here.
    listen(AppOpenEvent::Dismissed, "dismissed");
    listen(AppOpenEvent::FailedToPresent, "failed");
    listen(AppOpenEvent::Presented, "presented");
    listen(AppOpenEvent::ImpressionRecorded, "impression");
    listen(AppOpenEvent::Paid, "paid");
    ad->Show();
    // The second Show() must fail without disturbing the first: its failure is heard between the
    // payment and the dismissal, and the dismissal still comes once.
    ad->Show();
    f.RunUntil(f.rt->Time() + f.settings.ready.watchSeconds + 0.1);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "presented", "impression",
                         "paid(USD" + std::to_string(f.settings.ready.revenueMicros) + ")",
                         "failed(The ad was already shown)", "dismissed"}));

    std::string error;
    // With an unknown id the callback gets no ad but an error, and one frame is enough to hear it.
    f.sdk->Ads().Load(owner, "not the app-open id", ScreenOrientation::Portrait, AdRequest{},
                      [&](std::shared_ptr<AppOpenAd> loaded, const AdError* e) {
                          EXPECT_FALSE(loaded);
                          if (e != nullptr) error = e->message;
                      });
    f.Frames(1);
    EXPECT_EQ(error, "Unknown ad unit");
}

TEST(LocalAds, TheTraceNamesKindsOfUnitsAndNeverTheirIdsOrTheKey) {
    SdkFixture f;
    f.options.ads = AdProviderChoice::Ready;
    f.Make();
    Owner owner;
    auto& ads = f.sdk->Ads();
    const AdSettings& s = f.settings.ads;
    ads.SetSdkKey(s.sdkKey);
    ads.InitializeSdk();
    ads.CreateBanner(s.bannerUnitId, BannerPosition::BottomCenter);
    ads.ShowBanner(s.bannerUnitId);
    ads.LoadInterstitial(s.interstitialUnitId);
    ads.LoadRewardedAd(s.rewardedUnitId);
    f.sdk->Ads().Load(owner, s.appOpenUnitId, ScreenOrientation::Portrait, AdRequest{},
                      [](auto, auto) {});
    // Gives the loads time to finish, since showing an ad that is not loaded would fail and leave
    // no "hidden" outcome to count below.
    f.RunUntil(1);
    ads.ShowInterstitial(s.interstitialUnitId);
    ads.ShowRewardedAd(s.rewardedUnitId);
    f.RunUntil(4);
    EXPECT_TRUE(ads.BannerVisible());
    // Three loads: interstitial, rewarded and app-open. The banner is created and shown without a
    // load request. The two hidden outcomes further down are the interstitial and the video.
    EXPECT_EQ(f.Events("ad_request", {{"action", "load"}}).size(), 3u);
    EXPECT_EQ(f.Events("ad_request", {{"action", "show"}, {"unit", "rewarded"}}).size(), 1u);
    EXPECT_EQ(f.Events("ad_outcome", {{"event", "hidden"}}).size(), 2u);
    EXPECT_EQ(f.Events("ad_outcome", {{"event", "initialized"}}).size(), 1u);
    // Searches the whole text of each trace line, so an id or the key is found in whatever field
    // it turns up.
    for (const auto& line : f.trace.Lines()) {
        for (const std::string* secret : {&s.sdkKey, &s.bannerUnitId, &s.interstitialUnitId,
                                          &s.rewardedUnitId, &s.appOpenUnitId}) {
            EXPECT_EQ(line.find(*secret), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace vorla
