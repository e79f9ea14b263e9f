// AnalyticsManager over the local services: readiness from the worker thread at a fixed
// frame, events dropped before it, the switch stages, and the fetch outcomes' log lines.
#include "services/analytics_manager.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace vorla {
namespace {

using testing::ServicesFixture;

// Check due at t 0.5 (frame 31), fetch at t 1 (frame 61), activation at t 1.5 (frame 91).
void Timing(ServicesFixture& f) {
    f.settings.analytics.checkSeconds = 0.5;
    f.settings.remoteConfig.fetchSeconds = 0.5;
    f.settings.remoteConfig.minimumFetchIntervalSeconds = 60;
}

TEST(AnalyticsManager, EventsBeforeReadinessAreDroppedAndNeverSentLater) {
    ServicesFixture f;
    Timing(f);
    f.Server(R"({"EnableRateGame": true})");
    f.Make(ServicesFixture::Scene(/*ads=*/false));
    std::vector<int64_t> readyFrames;
    for (int i = 0; i < 40; ++i) {
        f.Frames(1);
        AnalyticsManager* m = AnalyticsManager::Instance();
        ASSERT_NE(m, nullptr);
        if (m->IsAnalyticsReady()) readyFrames.push_back(f.rt->FrameCount());
        m->LogAnalyticsEvent("probe_" + std::to_string(f.rt->FrameCount()));
    }
    ASSERT_FALSE(readyFrames.empty());
    EXPECT_EQ(readyFrames.front(), 31);

    std::string file = testing::ReadAll(f.options.eventFile);
    EXPECT_EQ(file.find("probe_30"), std::string::npos);
    EXPECT_NE(file.find("probe_31"), std::string::npos);
    EXPECT_NE(file.substr(0, file.find('\n')).find("\"probe_31\""), std::string::npos);
    auto events = f.Analytics();
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events.front(), "probe_31");
}

TEST(AnalyticsManager, StartUpLogsInOrderWithTheFetchTime) {
    ServicesFixture f;
    Timing(f);
    f.Server(R"({})");
    f.Make(ServicesFixture::Scene(false));
    f.RunUntil(2);
    EXPECT_EQ(f.Logs(), (std::vector<std::string>{
                            "Start Config",
                            "Fetch completed successfully!",
                            "Remote data loaded and ready (last fetch time 2026-01-01 00:00:01).",
                            "Fetch Remote Success",
                        }));
    EXPECT_EQ(f.Events("log", {{"text", "Fetch Remote Success"}})[0]["frame"], 61);
}

TEST(AnalyticsManager, SwitchesReadNothingThenDefaultsThenTheActivatedServerValues) {
    ServicesFixture f;
    Timing(f);
    f.Server(R"({"EnableRateGame": false})");
    f.Make(ServicesFixture::Scene(false));
    auto rate = [] {
        return AnalyticsManager::Instance()->GetConfigValue("EnableRateGame").BooleanValue();
    };
    auto appOpen = [] {
        return AnalyticsManager::Instance()->GetConfigValue("EnableAppOpenAds").BooleanValue();
    };
    f.RunUntil(0.48);  // frame 30: nothing installed yet
    EXPECT_FALSE(rate());
    EXPECT_FALSE(appOpen());
    f.Frames(1);  // frame 31: ready, defaults installed
    EXPECT_TRUE(rate());
    EXPECT_TRUE(appOpen());
    f.RunUntil(1);  // frame 61: "Fetch Remote Success", values fetched but not yet active
    EXPECT_EQ(f.Events("log", {{"text", "Fetch Remote Success"}}).size(), 1u);
    EXPECT_TRUE(rate());
    f.RunUntil(1.5);  // frame 91: activated
    EXPECT_FALSE(rate());
    EXPECT_TRUE(appOpen());
}

TEST(AnalyticsManager, AFailedDependencyCheckLeavesItNotReadyForGood) {
    ServicesFixture f;
    Timing(f);
    f.settings.analytics.dependencyStatus = DependencyStatus::UnavailableMissing;
    f.Server(R"({"EnableRateGame": true})");
    f.Make(ServicesFixture::Scene(false));
    f.RunUntil(5);
    AnalyticsManager* m = AnalyticsManager::Instance();
    m->LogAnalyticsEvent("late");
    m->SetUserProperty("skin", "1");
    EXPECT_FALSE(m->IsAnalyticsReady());
    EXPECT_EQ(m->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(f.Logs(), (std::vector<std::string>{
                            "Start Config",
                            "Could not resolve all analytics dependencies: UnavailableMissing",
                        }));
    EXPECT_EQ(f.Kind("error").size(), 1u);
    EXPECT_FALSE(m->GetConfigValue("EnableRateGame").BooleanValue());
    EXPECT_FALSE(m->GetConfigValue("EnableAppOpenAds").BooleanValue());
    EXPECT_TRUE(f.Events("analytics").empty());
    EXPECT_TRUE(f.Events("user_property").empty());
}

TEST(AnalyticsManager, AFailedThenAThrottledFetchLogTheirReasonsAndKeepTheDefaults) {
    ServicesFixture f;
    Timing(f);  // no server file: the first fetch fails
    f.Make(ServicesFixture::Scene(false));
    f.RunUntil(2);
    f.Server(R"({"EnableRateGame": false})");
    // The start-up runs again 2 s in: its fetch comes 1.5 s after the first one reached the
    // server, well inside the interval.
    AnalyticsManager* later = AnalyticsManager::Instance();
    later->Init();
    f.RunUntil(4);
    EXPECT_EQ(f.Logs(), (std::vector<std::string>{
                            "Start Config",
                            "Fetch encountered an error.",
                            "Fetch failed for unknown reason",
                            "Start Config",
                            "Fetch encountered an error.",
                            "Fetch throttled until 2026-01-01 00:01:00",
                        }));
    EXPECT_TRUE(later->GetConfigValue("EnableRateGame").BooleanValue());
}

TEST(AnalyticsManager, OnlyTheParameterListFormReportsAFailureOfTheService) {
    ServicesFixture f;
    Timing(f);
    f.Server("{}");
    f.Make(ServicesFixture::Scene(false));
    f.RunUntil(2);
    size_t before = f.Logs().size();
    AnalyticsManager* m = AnalyticsManager::Instance();
    m->LogAnalyticsEvent("bad name");
    m->LogAnalyticsEvent("bad name", "p", 1.0);
    m->SetUserProperty("bad name", "x");
    m->m_AnalyticsLogger->LogEvent("bad name", "p", 1);
    m->m_AnalyticsLogger->LogPurchase(2.5, "EUR");
    m->LogAnalyticsEvent("bad name", std::vector<EventParameter>{{"p", std::string("v")}});
    auto logs = f.Logs();
    ASSERT_EQ(logs.size(), before + 1);
    EXPECT_EQ(logs.back(), "EX invalid event name \"bad name\"");
    auto purchase = f.Events("analytics", {{"name", "purchase"}});
    ASSERT_EQ(purchase.size(), 1u);
    EXPECT_EQ(purchase[0]["params"], (nlohmann::json{{"currency", "EUR"}, {"value", 2.5}}));
}

// The hand-off from the worker thread, many times over: the game sees readiness in the
// same frame and the trace is the same bytes every time. Run it under ThreadSanitizer or
// the asan preset to see the ordering too.
TEST(AnalyticsManager, StressTheReadinessHandOff) {
    std::vector<std::string> first;
    for (int round = 0; round < 60; ++round) {
        ServicesFixture f;
        Timing(f);
        f.settings.analytics.checkSeconds = 0;
        f.settings.remoteConfig.fetchSeconds = 0;
        f.Server(R"({"EnableRateGame": false})");
        f.Make(ServicesFixture::Scene(false));
        int64_t readyAt = 0;
        for (int i = 0; i < 8; ++i) {
            f.Frames(1);
            AnalyticsManager* m = AnalyticsManager::Instance();
            if (readyAt == 0 && m->IsAnalyticsReady()) readyAt = f.rt->FrameCount();
            m->LogAnalyticsEvent("frame_" + std::to_string(f.rt->FrameCount()));
            m->GetConfigValue("EnableRateGame");
        }
        ASSERT_EQ(readyAt, 2) << "round " << round;
        if (round == 0) {
            first = f.trace.Lines();
        } else {
            ASSERT_EQ(f.trace.Lines(), first) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace vorla
