// The local analytics and attribution services: the dependency check on a worker thread,
// and events in the event file and the trace.
#include "host/sdk/local_analytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "host/sdk/event_log.h"
#include "host/sdk/sdk_fixture.h"

namespace vorla {
namespace {

using nlohmann::json;
using testing::SdkFixture;

// Drives the analytics and attribution services through the fixture and reads back what they leave
// in the event file and the trace. A logging call returns an empty optional when the event was
// taken and a reason when it was refused, which is why success is written as EXPECT_FALSE. The
// dependency check answers later, through a callback on another thread. The last test writes the
// same events by two routes of EventLog and compares the results byte for byte.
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
        // The callback writes plain locals from the worker thread. Reading them after RunUntil()
        // relies on the delivery having finished the callback, and ordered its writes, before the
        // frame goes on.
        f.sdk->Analytics().CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            got = s;
            frame = f.rt->FrameCount();
            thread = std::this_thread::get_id();
        });
        f.RunUntil(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, status);
        // A quarter second is 15 frames of a sixtieth, and frame 1 is at t 0, hence frame 16.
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
    // Attribution is reached through the engine's service lookup, as game code would reach it, yet
    // its events land in the same file as the analytics ones.
    Engine::Get().Service<AttributionService>().SendEvent("af_inters_displayed", {});

    std::vector<json> lines;
    std::istringstream in(testing::ReadAll(f.options.eventFile));
    for (std::string l; std::getline(in, l);)
        lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), 5u);
    // No frame has run since the events were logged, so the clock still shows the time they were
    // stamped with and can be compared exactly.
    const double now = f.clock.NowSeconds();
    // Compares the whole object, so an extra field would fail too. An event without parameters has
    // an empty object for params, not null.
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
    // One name for each way to be refused: empty, starting with a digit, holding a space, and
    // being 41 characters long though each letter is fine.
    for (const std::string& name :
         {std::string(), std::string("9lives"), std::string("has space"), std::string(41, 'a')}) {
        auto failure = a.LogEvent(name);
        ASSERT_TRUE(failure) << name;
        EXPECT_NE(failure->find("invalid event name"), std::string::npos);
    }
    // The event name is good here; one bad parameter name refuses the whole event, and it is not
    // sent without that parameter.
    EXPECT_TRUE(a.LogEvent("ok", std::vector<EventParameter>{{"bad-name", int64_t{1}}}));
    EXPECT_TRUE(a.SetUserProperty("", "x"));
    EXPECT_TRUE(f.Events("analytics").empty());
    EXPECT_EQ(testing::ReadAll(f.options.eventFile), "");
}

TEST(LocalAnalytics, AnEventFileThatCannotBeWrittenIsReportedOnceAndEventsFail) {
    SdkFixture f;
    // The parent directories do not exist, so the file cannot be opened for writing.
    f.options.eventFile = f.dir / "no/such/dir/events.jsonl";
    f.Make();
    auto failure = f.sdk->Analytics().LogEvent("ad_inter_request");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("cannot be written"), std::string::npos);
    // One error entry has to cover both the setup and the failed event.
    EXPECT_EQ(f.Kind("error").size(), 1u);
    EXPECT_EQ(f.Events("analytics").size(), 1u);  // the trace still has it
}

// Events are written through kept buffers rather than JSON documents; what comes out must be
// the very bytes a document gives, in the event file and in the trace, for whatever the
// parameters hold.
TEST(LocalAnalytics, NamedEventsWriteTheBytesAJsonDocumentWrites) {
    SdkFixture f;
    f.Make();
    f.Frames(3);
    using Params = std::vector<EventField>;
    struct Case {
        std::string name;
        Params params;
    };
    // These strings must outlive `cases`, whose fields only view them. They cover characters JSON
    // has to escape, valid UTF-8 beyond ASCII, and a byte that is not valid UTF-8.
    const std::string quoted = "say \"hi\"\\ \n\t";
    const std::string accented = "caf\xc3\xa9";
    const std::string broken = "bad \xff byte";
    // The numbers are picked for their spelling: 2.0 must keep its decimal point, -0.0 its sign,
    // and NaN becomes null. The big integer is 2^53 + 1, which a double cannot hold, so a detour
    // through double would change its last digit.
    const std::vector<Case> cases = {
        {"level_complete_14", {}},
        {"level", {{"number", int64_t{-3}}}},
        {"purchase", {{"value", 2.0}, {"currency", std::string_view("EUR")}}},
        {"floats", {{"a", 0.1}, {"b", 1e-7}, {"c", 1e21}, {"d", -0.0}, {"e", 123456789.125}}},
        {"odd", {{"nan", std::nan("")}, {"big", int64_t{9007199254740993}}}},
        {"texts",
         {{"q", std::string_view(quoted)},
          {"u", std::string_view(accented)},
          {"x", std::string_view(broken)},
          {"empty", std::string_view()}}},
        // A name given twice keeps its last value, in its sorted place.
        {"twice", {{"z", int64_t{1}}, {"a", 0.5}, {"z", int64_t{2}}}},
        // More parameters than an event usually has, out of order.
        {"many",
         {{"p9", int64_t{9}},
          {"p1", int64_t{1}},
          {"p8", int64_t{8}},
          {"p2", int64_t{2}},
          {"p7", int64_t{7}},
          {"p3", int64_t{3}},
          {"p6", int64_t{6}},
          {"p4", int64_t{4}},
          {"p5", int64_t{5}},
          {"p0", int64_t{0}}}},
    };
    const auto documentFile = f.dir / "document.jsonl";
    const auto namedFile = f.dir / "named.jsonl";
    std::vector<std::string> documentTrace;
    std::vector<std::string> namedTrace;
    {
        // The inner block ends both logs before their files are read back.
        EventLog document(documentFile, Engine::Get());
        EventLog named(namedFile, Engine::Get());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            json params = json::object();
            // Assigning by name gives the document its rules: the last value wins and keys come
            // out sorted, so "twice" becomes a 0.5, z 2. WriteNamed gets the raw list and has to
            // arrive at the same result.
            for (const EventField& p : c.params)
                std::visit([&](const auto& v) { params[std::string(p.name)] = v; }, p.value);
            const size_t before = f.trace.Lines().size();
            EXPECT_FALSE(document.Write("analytics", {{"name", c.name}, {"params", params}}));
            EXPECT_FALSE(named.WriteNamed("analytics", c.name, c.params));
            // Each write must add exactly one trace line, which makes `before` the document's line
            // and `before + 1` the named one.
            ASSERT_EQ(f.trace.Lines().size(), before + 2);
            documentTrace.push_back(f.trace.Lines()[before]);
            namedTrace.push_back(f.trace.Lines()[before + 1]);
        }
    }
    const std::string written = testing::ReadAll(namedFile);
    EXPECT_EQ(written, testing::ReadAll(documentFile));
    // Two empty files would also be equal, so the lines are counted. The count also shows that the
    // newline inside the quoted text was escaped and did not split its line.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'),
              static_cast<std::ptrdiff_t>(cases.size()));
    EXPECT_EQ(namedTrace, documentTrace);

    // The service takes its callers' parameters as they come, however many.
    std::vector<EventParameter> many;
    json expected = json::object();
    // Twelve parameters, from p11 down to p0, so they arrive out of order; even ones are integers
    // and odd ones strings.
    for (int i = 11; i >= 0; --i) {
        std::string name(1, 'p');
        name += std::to_string(i);
        // Both branches go through an EventParameter so that they have the same variant type; a
        // bare int64_t and std::string have no common type for the conditional.
        many.push_back({name, i % 2 == 0 ? EventParameter{name, int64_t{i}}.value
                                         : EventParameter{name, std::to_string(i)}.value});
        std::visit([&](const auto& v) { expected[name] = v; }, many.back().value);
    }
    EXPECT_FALSE(f.sdk->Analytics().LogEvent("many", many));
    const std::string sent = testing::ReadAll(f.options.eventFile);
    ASSERT_FALSE(sent.empty());
    // Takes the last line of the file. Starting the search at size - 2 skips the final newline; if
    // there is no earlier one, rfind gives npos, and npos + 1 wraps to 0, the start of the text.
    EXPECT_EQ(json::parse(sent.substr(sent.rfind('\n', sent.size() - 2) + 1))["params"], expected);
}

}  // namespace
}  // namespace vorla
