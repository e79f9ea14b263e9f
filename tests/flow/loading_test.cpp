// The loading screen: its minimum time, a slow load, and which ad it asks for on the way out.
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace vorla::testing {
namespace {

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
    for (const Case c : {Case{true, true, true, false}, Case{false, true, false, true},
                         Case{false, false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.openAds << c.inter);
        FlowFixture f;
        f.MakeScenes({{"Loading", LoadingScene(c.openAds, c.inter)}, {"MainScene", kHome}});
        f.Frames(3);
        Loading* loading = f.rt->FindFirst<Loading>();
        ASSERT_NE(loading, nullptr);
        EXPECT_TRUE(loading->IsLoadDone);
        EXPECT_TRUE(f.Events("scene_load", {{"name", "MainScene"}}).empty());
        f.RunUntil(1.2);
        auto loads = f.Events("scene_load", {{"name", "MainScene"}, {"mode", "replace"}});
        ASSERT_EQ(loads.size(), 1u);
        const double t = loads.front()["t"];
        EXPECT_GE(t, 1.0);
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
    slow->allow = false;
    loading->asyncOperation = slow;
    f.RunUntil(3);
    EXPECT_EQ(loading->TransLoadFill, 1.0f);
    EXPECT_FALSE(loading->IsLoadDone);
    EXPECT_TRUE(loading->IsUpdate);
    EXPECT_FALSE(slow->allow);

    slow->progress = 0.9f;
    f.Frames(2);
    EXPECT_TRUE(slow->allow);
    EXPECT_FALSE(loading->IsUpdate);
}

TEST(Loading, TheBarFillsLinearlyOverTheMinimumTime) {
    FlowFixture f;
    f.MakeScenes({{"Loading", LoadingScene(false, false)}, {"MainScene", kHome}});
    f.Frames(30);
    Loading* loading = f.rt->FindFirst<Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_NEAR(loading->TransLoadFill, 0.5f, 1e-4f);
    EXPECT_NEAR(loading->TimeRunning, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace vorla::testing
