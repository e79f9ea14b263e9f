#pragma once
// A runtime with the local outside services over content given as text: the ad settings of
// assets/sdk.json, a remote-config server file of the test's own, a clock the test sets, and
// the trace and event file kept for reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/input/input_state.h"
#include "host/replay/jsonl_trace.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"
#include "host/sdk/local_sdk.h"

namespace vorla::testing {

// The host's clock under the test's hand: `now` plus, when following, the game time.
class TestClock final : public Clock {
public:
    Date LocalDate() const override { return {2026, 1, 1}; }
    double NowSeconds() const override { return now + (follow && rt ? rt->Time() : 0.0); }
    double now = 1767225600.0;  // 2026-01-01 00:00:00
    bool follow = true;
    const Runtime* rt = nullptr;
};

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

struct SdkFixture {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    JsonlTrace trace{nullptr, /*keepLines=*/true};
    TestClock clock;
    InputState input;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<LocalSdk> sdk;
    SdkSettings settings = ShippedSdkSettings();
    SdkOptions options;
    std::filesystem::path dir;

    SdkFixture() {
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

    void Make(const std::string& scene = R"({"objects": [{"name": "Root"}]})") {
        content = std::make_unique<ContentLibrary>(registry);
        auto e = content->AddScene("Start", "Start.json", scene);
        ASSERT_FALSE(e) << e->Line();
        content->MutableSettings().startScene = "Start";
        rt = std::make_unique<Runtime>(*content, trace, clock, input, RuntimeOptions{});
        clock.rt = rt.get();
        trace.Bind(rt.get());
        sdk = std::make_unique<LocalSdk>(settings, options, *rt);
        rt->Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt->RunFrame();
    }
    // Runs frames until game time reaches `t` (the frame at t included).
    void RunUntil(double t) {
        while (rt->FrameCount() == 0 || rt->Time() < t - 1e-9)
            rt->RunFrame();
    }

    std::vector<std::string> Kind(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& l : trace.Lines()) {
            if (l.find("\"kind\":\"" + kind + "\"") != std::string::npos) out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> Logs() const {
        std::vector<std::string> out;
        for (const auto& l : trace.Lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["kind"] == "log" || j["kind"] == "error") out.push_back(j["text"]);
        }
        return out;
    }
    // Trace events of a kind whose fields contain every given value.
    std::vector<nlohmann::json> Events(
        const std::string& kind, const nlohmann::json& match = nlohmann::json::object()) const {
        std::vector<nlohmann::json> out;
        for (const auto& l : trace.Lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["kind"] != kind) continue;
            bool all = true;
            for (const auto& [k, v] : match.items())
                all = all && j.contains(k) && j[k] == v;
            if (all) out.push_back(j);
        }
        return out;
    }
};

}  // namespace vorla::testing
