#pragma once
// The runtime fixture with the local outside services: the ad settings of assets/sdk.json, a
// remote-config server file of the test's own, the clock at 2026-01-01 00:00:00 following
// game time, and the event file kept for reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/scene/runtime_fixture.h"
#include "host/sdk/local_sdk.h"

namespace vorla::testing {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline SdkSettings ShippedSdkSettings() {
    std::optional<SdkSettings> s;
    auto error = LoadSdkSettings(VORLA_ASSETS_DIR, s);
    EXPECT_FALSE(error) << *error;
    EXPECT_TRUE(s.has_value());
    return s.value_or(SdkSettings{});
}

struct SdkFixture : RuntimeFixture {
    std::unique_ptr<LocalSdk> sdk;
    SdkSettings settings = ShippedSdkSettings();
    SdkOptions options;
    std::filesystem::path dir;

    SdkFixture() {
        clock.now = 1767225600.0;
        clock.follow = true;
        dir = std::filesystem::temp_directory_path() /
              ("vorla-sdk-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        settings.remoteConfig.server = dir / "server.json";
        options.eventFile = dir / "events.jsonl";
    }
    ~SdkFixture() {
        // Components go before the services they used; unfinished worker jobs are dropped.
        rt.reset();
        sdk.reset();
        std::filesystem::remove_all(dir);
    }

    void Server(const std::string& text) const {
        std::ofstream(settings.remoteConfig.server) << text;
    }

    // A runtime over `scene` with the services installed and started.
    void Make(const std::string& scene = R"({"objects": [{"name": "Root"}]})") {
        NewContent();
        auto e = content->AddScene("Start", "Start.json", scene);
        ASSERT_FALSE(e) << e->Line();
        Boot("Start");
        sdk = std::make_unique<LocalSdk>(settings, options, *rt);
        rt->Start();
    }
};

}  // namespace vorla::testing
