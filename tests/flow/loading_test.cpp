// The loading screen: its minimum time, a slow load, and which ad it asks for on the way out.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "flow_fixture.h"

namespace vorla::testing {
namespace {

// The minimum time is fixed at one second, which the time limits in the tests below rely on; only
// the two ad flags vary.
std::string LoadingScene(bool openAds, bool inter) {
    return std::string(R"({"objects": [
        {"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]},
        {"name": "AdsController", "components": [{"type": "AdsController"}]},
        {"name": "Loading", "components": [{"type": "Loading", "fields": {"TimeLoad": 1.0, "IsShowOpenAds": )") +
           (openAds ? "true" : "false") + R"(, "IsShowInter": )" + (inter ? "true" : "false") +
           "}}]}]}";
}

const char* kHome = R"({"objects": [{"name": "Home"}]})";

TEST(Loading, AReadyLoadWaitsForTheMinimumTimeThenAsksForOneAdAtMost) {
    struct Case {
        bool openAds, inter, expectOpen, expectInter;
    };
    // With both flags set the app-open ad wins and no interstitial is requested, so the first case
    // expects one ad and not two.
    for (const Case c : {Case{true, true, true, false}, Case{false, true, false, true},
                         Case{false, false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.openAds << c.inter);
        FlowFixture f;
        f.MakeScenes({{"Loading", LoadingScene(c.openAds, c.inter)}, {"MainScene", kHome}});
        f.Frames(3);
        Loading* loading = f.rt->FindFirst<Loading>();
        ASSERT_NE(loading, nullptr);
        // Three frames are 0.05 s: the load itself is already done, but the scene must not change
        // before the minimum second has passed.
        EXPECT_TRUE(loading->IsLoadDone);
        EXPECT_TRUE(f.Events("scene_load", {{"name", "MainScene"}}).empty());
        f.RunUntil(1.2);
        auto loads = f.Events("scene_load", {{"name", "MainScene"}, {"mode", "replace"}});
        ASSERT_EQ(loads.size(), 1u);
        const double t = loads.front()["t"];
        EXPECT_GE(t, 1.0);
        // Allows two frames after the minimum time, plus half a frame for rounding: 1.0 + 2.5/60
        // is about 1.042 s.
        EXPECT_LE(t, 1.0 + 2.5 / 60);
        bool open = false;
        for (const auto& l : f.Logs())
            open = open || l == "ShowAdIfAvailable";
        EXPECT_EQ(open, c.expectOpen);
        EXPECT_EQ(f.Events("analytics", {{"name", "ad_inter_request"}}).size(),
                  c.expectInter ? 1u : 0u);
    }
}

// A load the test holds back below 0.9 for as long as it likes.
class SlowLoad final : public AsyncSceneLoad {
public:
    float progress = 0.5f;
    bool allow = true;
    float Progress() const override { return progress; }
    // Stays false even at 0.9, so the loading screen has to judge readiness by the progress value.
    bool IsDone() const override { return false; }
    bool AllowActivation() const override { return allow; }
    void SetAllowActivation(bool value) override { allow = value; }
};

TEST(Loading, ASlowLoadKeepsTheFullBarUpUntilItIsReady) {
    FlowFixture f;
    f.MakeScenes({{"Loading", LoadingScene(false, false)}, {"MainScene", kHome}});
    f.Frames(1);
    Loading* loading = f.rt->FindFirst<Loading>();
    ASSERT_NE(loading, nullptr);
    auto slow = std::make_shared<SlowLoad>();
    // Starts as refused, so that a true at the end can only come from the loading screen letting
    // the scene in.
    slow->allow = false;
    // Takes the place of the operation the component already holds, which is why one frame runs
    // first and the component is looked up before the swap.
    loading->asyncOperation = slow;
    f.RunUntil(3);
    // Three seconds are well past the one-second minimum, so the bar is full, yet progress of 0.5
    // still holds the scene back.
    EXPECT_EQ(loading->TransLoadFill, 1.0f);
    EXPECT_FALSE(loading->IsLoadDone);
    EXPECT_TRUE(loading->IsUpdate);
    EXPECT_FALSE(slow->allow);

    // Progress of 0.9 counts as ready; within two frames activation is allowed and the component
    // stops updating.
    slow->progress = 0.9f;
    f.Frames(2);
    EXPECT_TRUE(slow->allow);
    EXPECT_FALSE(loading->IsUpdate);
}

TEST(Loading, TheBarFillsLinearlyOverTheMinimumTime) {
    FlowFixture f;
    f.MakeScenes({{"Loading", LoadingScene(false, false)}, {"MainScene", kHome}});
    // Thirty frames of 1/60 s make 0.5 s, half of the one-second minimum, so the bar stands at
    // 0.5.
    f.Frames(30);
    Loading* loading = f.rt->FindFirst<Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_NEAR(loading->TransLoadFill, 0.5f, 1e-4f);
    EXPECT_NEAR(loading->TimeRunning, 0.5f, 1e-4f);
}

// Three matches in a row, each left for the loading scene, which brings its own ad and
// analytics controllers every time: the run keeps one of each and nothing starts over.
TEST(Loading, ReturningToItKeepsOneAdControllerAndOneAnalyticsManager) {
    FlowFixture f;
    f.options.ads = AdProviderChoice::Ready;
    // Unlike FlowFixture::MainScene, this one has no ad or analytics component, so whatever
    // controllers exist here came from a loading scene.
    const std::string main = R"({"objects": [
        {"name": "GameData", "components": [{"type": "GameData"}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
            "m_SeekControllerTemplates": ["Seeker1"], "m_SeekBotTemplate": "SeekBot",
            "m_HideControllerTemplate": "Hider", "m_HideBotTemplate": "HideBot"}}]}]})";
    f.MakeScenes(
        {{"Loading", LoadingScene(false, true)}, {"MainScene", main}, {"Map 1", MapText({})}});
    // Event times are rounded to hundredths, as the leaving times are below, so that the two can
    // be compared for equality.
    auto times = [&](const char* kind, std::map<std::string, std::string> fields) {
        std::vector<double> out;
        for (const auto& e : f.Events(kind, fields))
            out.push_back(std::round(e["t"].get<double>() * 100) / 100);
        return out;
    };
    std::vector<double> leaves;
    for (double leave : {5.0, 15.0, 25.0}) {
        f.RunUntil(leave);
        ASSERT_NE(GameManager::instance, nullptr);
        GameManager::instance->OnTapToStartLevel();
        // Noted before the scene change, because the interstitial is expected at the very moment
        // of leaving.
        leaves.push_back(std::round(f.rt->Time() * 100) / 100);
        GameManager::instance->OnLoadMainScene();
        f.Frames(2);  // the loading scene and its controllers are up
        ASSERT_NE(AnalyticsManager::Instance(), nullptr);
        // Goes through whichever manager is current; three probes must give three events, so a
        // leftover second manager that also logged would show.
        AnalyticsManager::Instance()->LogAnalyticsEvent("probe");
    }
    f.RunUntil(30);

    // The first loading screen's capped interstitial, then one on each leaving; the capped
    // ones at the later loading screens come within 15 s of the last close and are dropped.
    std::vector<double> shows = times("ad_request", {{"action", "show"}, {"unit", "interstitial"}});
    ASSERT_FALSE(shows.empty());
    // The first time is compared with itself, so only the number of shows and the three leaving
    // times are pinned.
    EXPECT_EQ(shows, (std::vector<double>{shows.front(), leaves[0], leaves[1], leaves[2]}));
    // One request from the first loading screen and one for each of the three leavings.
    EXPECT_EQ(times("analytics", {{"name", "ad_inter_request"}}).size(), 4u);
    // The loading screen comes up four times in this run, but the banner is created and shown
    // once.
    EXPECT_EQ(f.Events("ad_request", {{"action", "create_banner"}}).size(), 1u);
    EXPECT_EQ(f.Events("ad_request", {{"action", "show_banner"}}).size(), 1u);
    EXPECT_EQ(times("analytics", {{"name", "probe"}}).size(), 3u);
    EXPECT_EQ(times("analytics", {{"name", "level_start_1"}}).size(), 3u);
    int ads = 0, analytics = 0;
    f.rt->FindFirstMatching(
        [&](Component& c) {
            // Each comparison adds 0 or 1, and returning false makes the search pass over all
            // components, so both totals are complete.
            ads += dynamic_cast<AdsController*>(&c) != nullptr;
            analytics += dynamic_cast<AnalyticsManager*>(&c) != nullptr;
            return false;
        },
        true);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(analytics, 1);
}

}  // namespace
}  // namespace vorla::testing
