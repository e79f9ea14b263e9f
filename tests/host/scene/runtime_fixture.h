#pragma once
// The one runtime every host and game test runs on: content given as text over the shipped
// settings (layers, tags and package of assets/settings.json), a clock under the test's hand,
// and the trace kept in memory for reading. Fixtures that need more (the outside services,
// physics, a match) build on it.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/component.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/replay/jsonl_trace.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla::testing {

// The host's clock: `date`, and `now` plus, when following, the run's clock (which goes on
// while the game waits).
class TestClock final : public Clock {
public:
    Date LocalDate() const override { return date; }
    double NowSeconds() const override { return now + (follow && rt ? rt->HostTime() : 0.0); }
    Date date{2026, 1, 1};
    double now = 0;
    bool follow = false;
    const Runtime* rt = nullptr;
};

inline ContentSettings ShippedSettings() {
    ContentSettings settings;
    auto e = LoadContentSettings(VORLA_ASSETS_DIR, settings);
    EXPECT_FALSE(e) << e->Line();
    return settings;
}

struct RuntimeFixture {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    JsonlTrace trace{nullptr, /*keepLines=*/true};
    TestClock clock;
    InputState input;
    std::unique_ptr<Runtime> rt;

    // Empty content over the shipped settings; scenes and templates are added to it.
    ContentLibrary& NewContent() {
        content = std::make_unique<ContentLibrary>(registry);
        content->MutableSettings() = ShippedSettings();
        return *content;
    }
    // The runtime over the content, with `start` as its first scene; services may be
    // installed before Start().
    void Boot(const std::string& start, RuntimeOptions options = {}) {
        content->MutableSettings().startScene = start;
        rt = std::make_unique<Runtime>(*content, trace, clock, input, options);
        clock.rt = rt.get();
        trace.Bind(rt.get());
    }
    // Scenes as {name, json}; the first is the start scene. The runtime has started.
    void Make(const std::vector<std::pair<std::string, std::string>>& scenes,
              const std::vector<std::pair<std::string, std::string>>& templates = {},
              RuntimeOptions options = {}) {
        NewContent();
        for (const auto& [name, text] : templates) {
            auto e = content->AddTemplate(name, name + ".json", text);
            ASSERT_FALSE(e) << e->Line();
        }
        for (const auto& [name, text] : scenes) {
            auto e = content->AddScene(name, name + ".json", text);
            ASSERT_FALSE(e) << e->Line();
        }
        Boot(scenes.front().first, options);
        rt->Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt->RunFrame();
    }
    // Runs frames until the run's clock reaches `t` (the frame at t included); without a
    // pause that is game time.
    void RunUntil(double t) {
        while (rt->FrameCount() == 0 || rt->HostTime() < t - 1e-9)
            rt->RunFrame();
    }

    // The trace lines of one kind, in order.
    std::vector<std::string> Kind(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& l : trace.Lines()) {
            if (l.find("\"kind\":\"" + kind + "\"") != std::string::npos) out.push_back(l);
        }
        return out;
    }
    // The texts of the log and error lines, in order.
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
