// The local remote configuration: the server file, the value stages, fetch failures and
// throttling, all completing on a worker thread at a fixed frame.
#include "host/sdk/local_remote_config.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/sdk/sdk_fixture.h"

namespace vorla {
namespace {

using testing::SdkFixture;

// What a fetch callback left behind; calls tells a callback that has not run yet from one that ran
// once or twice.
struct Fetched {
    int calls = 0;
    FetchRequest request;
    std::thread::id thread;
};

// The callback holds f by reference, so the Fetched must live until the fetch has completed. The
// request is copied into it, because the reference the callback gets is only its argument.
std::function<void(const FetchRequest&)> Record(Fetched& f) {
    return [&f](const FetchRequest& r) {
        ++f.calls;
        f.request = r;
        f.thread = std::this_thread::get_id();
    };
}

TEST(LocalRemoteConfig, ValuesPassFromNothingToDefaultsToTheActivatedServerValues) {
    SdkFixture f;
    f.Server(R"({"EnableRateGame": false, "Other": "x"})");
    f.Make();
    auto& rc = f.sdk->RemoteConfig();
    // With neither a default nor an activated server value, the source is Static and the boolean
    // reads false.
    EXPECT_EQ(rc.GetValue("EnableRateGame").source, ValueSource::Static);
    EXPECT_FALSE(rc.GetValue("EnableRateGame").BooleanValue());

    // The default is true where the server says false, so the boolean shows which of the two is
    // answering. The defaults can be read on the very next line, with no frame run in between.
    rc.SetDefaultsAsync({{"EnableRateGame", true}, {"EnableAppOpenAds", true}});
    EXPECT_TRUE(rc.GetValue("EnableRateGame").BooleanValue());
    EXPECT_EQ(rc.GetValue("EnableRateGame").source, ValueSource::Default);

    Fetched fetched;
    rc.FetchAsync(0, Record(fetched));
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Pending);
    // 0.02 s is a little more than one 1/60 s frame, so the callback must still be waiting here.
    // The two frames that follow add about 0.033 s and cross the fetch time.
    f.RunUntil(f.settings.remoteConfig.fetchSeconds - 0.02);
    EXPECT_EQ(fetched.calls, 0);
    f.Frames(2);
    ASSERT_EQ(fetched.calls, 1);
    EXPECT_NE(fetched.thread, std::this_thread::get_id());
    EXPECT_FALSE(fetched.request.IsFaulted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
    // The fetch is stamped one frame before the clock's present reading. Doubles near 1.77e9 are
    // about 2.4e-7 apart, so 1e-6 allows only a few steps of rounding.
    EXPECT_NEAR(rc.Info().fetchTime, f.clock.NowSeconds() - 1.0 / 60, 1e-6);
    // Fetched is not active: the defaults still answer until fetch-and-activate completes.
    EXPECT_TRUE(rc.GetValue("EnableRateGame").BooleanValue());

    rc.FetchAndActivateAsync();
    // RunUntil takes a point in game time, not a duration, so the current time is added.
    f.RunUntil(f.rt->Time() + f.settings.remoteConfig.fetchSeconds);
    EXPECT_FALSE(rc.GetValue("EnableRateGame").BooleanValue());
    EXPECT_EQ(rc.GetValue("EnableRateGame").source, ValueSource::Remote);
    EXPECT_TRUE(rc.GetValue("EnableAppOpenAds").BooleanValue());  // no server value: default
    EXPECT_EQ(rc.GetValue("Other").text, "x");
    EXPECT_TRUE(f.Kind("error").empty());
}

TEST(LocalRemoteConfig, ServerValuesReadAsBooleansOnlyFromTrueFalseOneAndZero) {
    SdkFixture f;
    // Besides the literal true, the number 1 and the strings "1" and "true" count as true. The
    // match is exact: "TRUE", "yes", 2 and the empty string read as false instead of failing.
    f.Server(R"({"a": true, "b": 1, "c": "1", "d": "true", "e": false, "f": 0, "g": "yes",
                 "h": "TRUE", "i": 2, "j": ""})");
    f.Make();
    auto& rc = f.sdk->RemoteConfig();
    // A null callback is accepted when nobody waits for the result.
    rc.FetchAsync(0, nullptr);
    f.RunUntil(1);
    rc.FetchAndActivateAsync();
    f.RunUntil(2);
    for (const char* key : {"a", "b", "c", "d"})
        EXPECT_TRUE(rc.GetValue(key).BooleanValue()) << key;
    for (const char* key : {"e", "f", "g", "h", "i", "j", "missing"}) {
        EXPECT_FALSE(rc.GetValue(key).BooleanValue()) << key;
    }
}

TEST(LocalRemoteConfig, AMissingOrMalformedServerIsAFailedFetchWithReasonError) {
    struct Case {
        const char* text;   // null: no file
        const char* error;  // the error line's start after the file name, or null for none
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr},
        {"{\"a\": tru}", ": 1:"},
        {"[1, 2]", ": expected an object"},
        {"{\"a\": {\"b\": 1}}", ": a: expected true, false"},
    };
    // Each case builds its own fixture, whose constructor empties the folder, so no server file is
    // left over from the case before.
    for (const auto& c : cases) {
        SdkFixture f;
        if (c.text != nullptr) f.Server(c.text);
        f.Make();
        auto& rc = f.sdk->RemoteConfig();
        rc.SetDefaultsAsync({{"EnableRateGame", true}});
        Fetched fetched;
        rc.FetchAsync(0, Record(fetched));
        f.RunUntil(1);
        ASSERT_EQ(fetched.calls, 1);
        EXPECT_TRUE(fetched.request.IsFaulted());
        ConfigInfo info = rc.Info();
        EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
        // Collected before the second fetch below, which meets the same file, so the count of one
        // belongs to the first fetch alone.
        auto errors = f.Kind("error");
        // A missing file fails the fetch without an error line, while a file that cannot be used
        // also writes one.
        if (c.error == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.text;
            std::string head = "remote config " + f.settings.remoteConfig.server.string() + c.error;
            EXPECT_NE(errors[0].find(head), std::string::npos) << errors[0];
        }
        // Activating after a failed fetch must leave the default of true in place.
        rc.FetchAndActivateAsync();
        f.RunUntil(2);
        EXPECT_TRUE(rc.GetValue("EnableRateGame").BooleanValue());
    }
}

TEST(LocalRemoteConfig, FetchesCloserThanTheIntervalAreThrottledUntilItEnds) {
    SdkFixture f;
    // Set before Make, which hands the settings to the LocalSdk it builds.
    f.settings.remoteConfig.minimumFetchIntervalSeconds = 60;
    f.Server(R"({"k": 1})");
    f.Make();
    auto& rc = f.sdk->RemoteConfig();
    const double first = f.clock.NowSeconds();
    rc.FetchAsync(0, nullptr);
    f.RunUntil(1);

    // The clock reads clock.now plus game time, so the time already played is taken off: the
    // reading becomes first + 59.9.
    f.clock.now += 59.9 - f.rt->Time();  // 59.9 s after the first fetch
    Fetched throttled;
    rc.FetchAsync(0, Record(throttled));
    f.RunUntil(2);
    ASSERT_EQ(throttled.calls, 1);
    EXPECT_TRUE(throttled.request.IsFaulted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // The end is counted from the first fetch, not from the refused one.
    EXPECT_DOUBLE_EQ(rc.Info().throttledEndTime, first + 60);

    // The clock now reads first + 60, only about 0.1 s after the refused attempt was made by it.
    // The fetch goes through, so a throttled attempt does not start the interval again.
    f.clock.now = first + 60 - f.rt->Time();  // the interval has passed
    Fetched again;
    rc.FetchAsync(0, Record(again));
    f.RunUntil(3);
    ASSERT_EQ(again.calls, 1);
    EXPECT_FALSE(again.request.IsFaulted());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
}

}  // namespace
}  // namespace vorla
