#pragma once
// A runtime over content given as text, with a trace kept in memory and a log of what the
// test components saw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/scene_object.h"
#include "host/input/input_state.h"
#include "host/replay/jsonl_trace.h"
#include "host/scene/content.h"
#include "host/scene/runtime.h"

namespace vorla::testing {

class FixedClock final : public Clock {
public:
    Date LocalDate() const override { return {2026, 1, 1}; }
    double NowSeconds() const override { return 0; }
};

struct RuntimeFixture {
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> content;
    JsonlTrace trace{nullptr, /*keepLines=*/true};
    FixedClock clock;
    InputState input;
    std::unique_ptr<Runtime> rt;

    // Scenes as {name, json}; the first is the start scene.
    void Make(const std::vector<std::pair<std::string, std::string>>& scenes,
              const std::vector<std::pair<std::string, std::string>>& templates = {},
              RuntimeOptions options = {}) {
        content = std::make_unique<ContentLibrary>(registry);
        // The game's own names, so fixtures can use them as the shipped content does.
        content->MutableSettings().layers = {"Default", "Enemy", "Player",
                                             "Ground",  "UI",    "Pickup"};
        content->MutableSettings().tags = {
            "Untagged",        "Player",        "Enemy",       "Coin",     "Key", "Booster_Speed",
            "Booster_SpeedX2", "Booster_Ghost", "Booster_Box", "Teleport", "Wall"};
        for (const auto& [name, text] : templates) {
            auto e = content->AddTemplate(name, name + ".json", text);
            ASSERT_FALSE(e) << e->Line();
        }
        for (const auto& [name, text] : scenes) {
            auto e = content->AddScene(name, name + ".json", text);
            ASSERT_FALSE(e) << e->Line();
        }
        content->MutableSettings().startScene = scenes.front().first;
        rt = std::make_unique<Runtime>(*content, trace, clock, input, options);
        trace.Bind(rt.get());
        rt->Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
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
};

}  // namespace vorla::testing
