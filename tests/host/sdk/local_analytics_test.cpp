// The local analytics and attribution services: the dependency check on a worker thread,
// and events in the event file and the trace.
#include "host/sdk/local_analytics.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/sdk/sdk_fixture.h"

namespace vorla {
namespace {

using nlohmann::json;
using testing::SdkFixture;

TEST(LocalAnalytics, TheDependencyCheckReportsTheConfiguredStatusOnAWorkerWhenDue) {
    for (DependencyStatus status :
         {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        SdkFixture f;
        f.settings.analytics.dependencyStatus = status;
        f.settings.analytics.checkSeconds = 0.25;
        f.Make();
        std::optional<DependencyStatus> got;
        int64_t frame = 0;
        std::thread::id thread;
        f.sdk->Analytics().CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            got = s;
            frame = f.rt->FrameCount();
            thread = std::this_thread::get_id();
        });
        f.RunUntil(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, status);
        EXPECT_EQ(frame, 16);  // t 0.25
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST(LocalAnalytics, EventsPropertiesAndAttributionGoToTheEventFileAndTheTrace) {
    SdkFixture f;
    f.Make();
    f.Frames(1);
    auto& a = f.sdk->Analytics();
    EXPECT_FALSE(a.LogEvent("ad_inter_request"));
    EXPECT_FALSE(a.LogEvent("level", "number", int64_t{3}));
    EXPECT_FALSE(
        a.LogEvent(a.PurchaseEventName(),
                   std::vector<EventParameter>{{a.CurrencyParameterName(), std::string("EUR")},
                                               {a.ValueParameterName(), 1.5}}));
    EXPECT_FALSE(a.SetUserProperty("skin", "7"));
    Engine::Get().Service<AttributionService>().SendEvent("af_inters_displayed", {});

    std::vector<json> lines;
    std::istringstream in(testing::ReadAll(f.options.eventFile));
    for (std::string l; std::getline(in, l);)
        lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), 5u);
    const double now = f.clock.NowSeconds();
    EXPECT_EQ(lines[0], (json{{"kind", "analytics"},
                              {"name", "ad_inter_request"},
                              {"params", json::object()},
                              {"time", now}}));
    EXPECT_EQ(lines[1]["params"], (json{{"number", 3}}));
    EXPECT_EQ(lines[2]["params"], (json{{"currency", "EUR"}, {"value", 1.5}}));
    EXPECT_EQ(lines[3],
              (json{{"kind", "user_property"}, {"name", "skin"}, {"value", "7"}, {"time", now}}));
    EXPECT_EQ(lines[4], (json{{"kind", "attribution"},
                              {"name", "af_inters_displayed"},
                              {"params", json::object()},
                              {"time", now}}));
    EXPECT_EQ(f.Events("analytics").size(), 3u);
    EXPECT_EQ(f.Events("attribution", {{"name", "af_inters_displayed"}}).size(), 1u);
    EXPECT_EQ(f.Events("user_property", {{"name", "skin"}, {"value", "7"}}).size(), 1u);
}

TEST(LocalAnalytics, BadNamesAreRefusedWithAReasonAndNothingIsSent) {
    SdkFixture f;
    f.Make();
    auto& a = f.sdk->Analytics();
    for (const std::string& name :
         {std::string(), std::string("9lives"), std::string("has space"), std::string(41, 'a')}) {
        auto failure = a.LogEvent(name);
        ASSERT_TRUE(failure) << name;
        EXPECT_NE(failure->find("invalid event name"), std::string::npos);
    }
    EXPECT_TRUE(a.LogEvent("ok", std::vector<EventParameter>{{"bad-name", int64_t{1}}}));
    EXPECT_TRUE(a.SetUserProperty("", "x"));
    EXPECT_TRUE(f.Events("analytics").empty());
    EXPECT_EQ(testing::ReadAll(f.options.eventFile), "");
}

TEST(LocalAnalytics, AnEventFileThatCannotBeWrittenIsReportedOnceAndEventsFail) {
    SdkFixture f;
    f.options.eventFile = f.dir / "no/such/dir/events.jsonl";
    f.Make();
    auto failure = f.sdk->Analytics().LogEvent("ad_inter_request");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("cannot be written"), std::string::npos);
    EXPECT_EQ(f.Kind("error").size(), 1u);
    EXPECT_EQ(f.Events("analytics").size(), 1u);  // the trace still has it
}

}  // namespace
}  // namespace vorla
