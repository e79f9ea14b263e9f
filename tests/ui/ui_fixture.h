#pragma once
// The main scene's real canvas over the local services, with no match under it: the progress
// store in memory, the widget layer laid out headless for taps, and the match's door
// recording the clicks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "app/game_components.h"
#include "core/prefs.h"
#include "core/widget_label.h"
#include "flow/match_outlets.h"
#include "host/anim/skeleton_file.h"
#include "host/prefs/pref_store.h"
#include "host/sdk/sdk_fixture.h"
#include "host/widgets/runtime_widgets.h"
#include "services/app_open_ad_manager.h"
#include "ui/ui_manager.h"

namespace vorla::testing {

class ClickCounter final : public MatchOutlets {
public:
    int touches = 0;
    int musicStops = 0;
    int musicResumes = 0;
    void PlaySoundTouch() override { ++touches; }
    void StopMusicGame() override { ++musicStops; }
    void ResumeMusicGame() override { ++musicResumes; }
};

// What the loading scene leaves behind: the progress store and the outside services.
inline std::string BootScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (const char* service : {"GameData", "AnalyticsManager", "AdsController"})
        objects.push_back({{"name", service}, {"components", {{{"type", service}}}}});
    return nlohmann::json{{"objects", objects}}.dump();
}

// The shipped main scene with its match taken out.
inline std::string CanvasScene() {
    auto scene =
        nlohmann::json::parse(ReadAll(std::string(VORLA_ASSETS_DIR) + "/scenes/MainScene.json"));
    nlohmann::json objects = nlohmann::json::array();
    for (auto& o : scene["objects"]) {
        if (o["name"] != "GameManager") objects.push_back(o);
    }
    scene["objects"] = objects;
    return scene.dump();
}

struct UiFixture : SdkFixture {
    ClickCounter clicks;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    NullWidgetDrawer drawer;
    std::unique_ptr<RuntimeWidgets> widgets;
    SkeletonLibrary skeletons;

    UiFixture() {
        RegisterGameComponents(registry);
        MatchOutlets::instance = &clicks;
    }
    ~UiFixture() {
        widgets.reset();
        rt.reset();
        MatchOutlets::instance = nullptr;
        AppOpenAdManager::DestroyInstance();
    }

    // The remote switch "EnableRateGame" as the server gives it and the stored level; the
    // services start and settle as behind the loading screen, then the main scene opens.
    void Start(int level = 1, bool rateEnabled = false) {
        Server(std::string(R"({"EnableRateGame": ")") + (rateEnabled ? "true" : "false") + R"("})");
        settings.analytics.checkSeconds = 0.2;
        settings.remoteConfig.fetchSeconds = 0.2;
        prefs->SetInt("Level", level);
        content = std::make_unique<ContentLibrary>(registry);
        auto e = content->AddScene("Boot", "Boot.json", BootScene());
        ASSERT_FALSE(e) << e->Line();
        e = content->AddScene("MainScene", "MainScene.json", CanvasScene());
        ASSERT_FALSE(e) << e->Line();
        content->MutableSettings().startScene = "Boot";
        rt = std::make_unique<Runtime>(*content, trace, clock, input, RuntimeOptions{});
        clock.rt = rt.get();
        trace.Bind(rt.get());
        rt->AddService<Prefs>(prefs.get());
        e = LoadSkeletons(std::string(VORLA_ASSETS_DIR) + "/skeletons", skeletons);
        ASSERT_FALSE(e) << e->Line();
        rt->AddService<SkeletonLibrary>(&skeletons);
        sdk = std::make_unique<LocalSdk>(settings, options, *rt);
        widgets = std::make_unique<RuntimeWidgets>(*rt, drawer);
        rt->Start();
        RunUntil(1.0);
        rt->LoadScene("MainScene", LoadMode::Replace);
        Frames(2);
    }

    SceneObject* Find(const std::string& path) const {
        SceneObject* canvas = nullptr;
        rt->FindFirstMatching(
            [&](Component& c) {
                if (dynamic_cast<UIManager*>(&c)) canvas = c.Object().Parent();
                return false;
            },
            true);
        EXPECT_NE(canvas, nullptr);
        SceneObject* o = canvas != nullptr ? canvas->FindChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool Shown(const std::string& path) const {
        SceneObject* o = Find(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    std::string Text(const std::string& path) const {
        SceneObject* o = Find(path);
        Label* l = o != nullptr ? o->GetComponent<Label>() : nullptr;
        return l != nullptr ? l->text : "<no label>";
    }
    // A player's tap at the object's centre; true when its own button took it.
    bool Tap(const std::string& path) {
        widgets->Layer().Refresh();
        SceneObject* o = Find(path);
        return o != nullptr && widgets->Layer().Tap(*o);
    }
    UIManager& Ui() const { return *UIManager::instance; }
};

}  // namespace vorla::testing
