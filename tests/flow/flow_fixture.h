/*
 * Boots a small game in memory and records what the match tells its surroundings, so tests can
 * drive GameManager and LevelControl directly and compare texts, counts and frames. MakeMatch
 * builds the scenes and hands them to MakeScenes, which fills the content with templates and
 * scenes, boots the runtime, adds the services and starts it. From there a test calls the match
 * and advances frames, while RecordingOutlets, reached through a static pointer, notes what comes
 * in. The step, the seed and the stored preferences are taken up on the way, so a test sets them
 * before it makes the scenes.
 */
#pragma once
// A match over the local services: the main scene with GameManager and GameData, level maps
// of the test's own, small stand-in actors, an in-memory preference store, and a recorder in
// place of the HUD and sounds that logs every call with its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_components.h"
#include "core/engine.h"
#include "entity/base_entity.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"
#include "flow/loading.h"
#include "flow/match_outlets.h"
#include "flow/spawner.h"
#include "host/prefs/pref_store.h"
#include "host/sdk/sdk_fixture.h"
#include "progress/game_data.h"
#include "services/ads_controller.h"
#include "services/analytics_manager.h"
#include "services/app_open_ad_manager.h"

namespace vorla::testing {

// Stands in for every actor kind; counts what the match told it.
class TestActor : public BaseEntity {
public:
    int stopMoves = 0;
    int wins = 0;
    int loses = 0;
    void OnStopMove() override {
        ++stopMoves;
        // Stopping also runs the base behaviour, while a win or a loss is just counted here.
        BaseEntity::OnStopMove();
    }
    void OnWin() override { ++wins; }
    void OnLose() override { ++loses; }
};

// The frame is the engine's count when the call came in, so tests can measure delays: at the
// default step of 1/60 s, 120 frames between two entries are two seconds.
struct OutletCall {
    int64_t frame;
    std::string what;
};

class RecordingOutlets final : public MatchOutlets {
public:
    std::vector<OutletCall> calls;
    void Note(std::string what) { calls.push_back({Engine::Get().FrameCount(), std::move(what)}); }
    // The calls whose text starts with `prefix`, as text.
    std::vector<std::string> Of(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            // Matches only at the start of the text: "UpdateReadyTime" finds "UpdateReadyTime seek
            // 3" but not "StopUpdateReadyTime", and "OnShowPopupLose" finds both the revive and
            // the final form.
            if (c.what.rfind(prefix, 0) == 0) out.push_back(c.what);
        }
        return out;
    }

    void ShowPanelInGame() override { Note("ShowPanelInGame"); }
    void ShowJoystick() override { Note("ShowJoystick"); }
    void UpdateReadyTime(bool hide, int t) override {
        Note("UpdateReadyTime " + std::string(hide ? "hide " : "seek ") + std::to_string(t));
    }
    void StopUpdateReadyTime() override { Note("StopUpdateReadyTime"); }
    void UpdateGameTime(float t) override {
        // The cast cuts the fraction off, so 29.98 is logged as 29 and a time just below zero as
        // 0.
        Note("UpdateGameTime " + std::to_string(static_cast<int>(t)));
    }
    void UpdateHideIcons(int k, int t) override {
        Note("UpdateHideIcons " + std::to_string(k) + "/" + std::to_string(t));
    }
    void OnShowPopupWin() override { Note("OnShowPopupWin"); }
    void OnShowPopupLose(bool revive) override {
        Note(std::string("OnShowPopupLose ") + (revive ? "revive" : "final"));
    }
    void OnShowPopupSelectMode() override { Note("OnShowPopupSelectMode"); }
    void PlayMusicGame() override { Note("PlayMusicGame"); }
    void StopMusicGame() override { Note("StopMusicGame"); }
    void PlaySoundWin() override { Note("PlaySoundWin"); }
    void PlaySoundLose() override { Note("PlaySoundLose"); }
    void PlaySoundStartCountdown(int i) override {
        Note("PlaySoundStartCountdown " + std::to_string(i));
    }
    void PlaySoundEndCountdown() override { Note("PlaySoundEndCountdown"); }
    void PlaySoundVorlaVoice() override { Note("PlaySoundVorlaVoice"); }
    void PlaySoundBrambletVoice() override { Note("PlaySoundBrambletVoice"); }
    void ChangeOffsetRun() override { Note("ChangeOffsetRun"); }
    void OnRevive(SceneObject& o) override { Note("OnRevive " + o.name); }
    void LoadSkinPref(SceneObject& o) override { Note("LoadSkinPref " + o.name); }
};

// One spawn point of a test map.
struct Point {
    SpawnerType type;
    Vec3 at;
};

// By default three hiders have a point, the player's and two for bots, and two catches win, so a
// seek match ends with one hider left.
struct LevelSpec {
    int controlType = 0;
    int targetKill = 2;
    int levelTime = 30;
    bool isFixTime = false;
    std::vector<Point> points = {{SpawnerType::SeekControl, {0, 0, 0}},
                                 {SpawnerType::HideControl, {4, 0, 0}},
                                 {SpawnerType::HideBot, {-4, 0, 2}},
                                 {SpawnerType::HideBot, {-4, 0, -2}},
                                 {SpawnerType::SeekBot, {8, 0, 8}}};
};

// Writes the spec as scene JSON. Enum values go in as their integers, and the points become
// objects Point0, Point1 and so on in list order.
inline std::string MapText(const LevelSpec& l) {
    std::string s =
        R"({"objects": [{"name": "Level", "components": [{"type": "LevelControl", "fields": {)";
    s += "\"ControlType\": " + std::to_string(l.controlType) +
         ", \"TargetKill\": " + std::to_string(l.targetKill) +
         ", \"LevelTime\": " + std::to_string(l.levelTime) +
         ", \"IsFixTime\": " + (l.isFixTime ? "true" : "false") + "}}]}";
    int n = 0;
    for (const auto& p : l.points) {
        s += ", {\"name\": \"Point" + std::to_string(n++) + "\", \"position\": [" +
             std::to_string(p.at.x) + ", " + std::to_string(p.at.y) + ", " +
             std::to_string(p.at.z) +
             "], \"components\": [{\"type\": \"Spawner\", \"fields\": {\"m_SpawnerType\": " +
             std::to_string(static_cast<int>(p.type)) + "}}]}";
    }
    return s + "]}";
}

struct FlowFixture : SdkFixture {
    RecordingOutlets outlets;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory();
    double dt = 1.0 / 60.0;
    uint64_t seed = 0;

    FlowFixture() {
        // The component types must be registered before a scene that names them is loaded, and the
        // outlets pointer must be set before match code runs.
        RegisterMatchComponents(registry);
        registry.Register<TestActor>("TestActor");
        MatchOutlets::instance = &outlets;
    }
    ~FlowFixture() {
        // The runtime goes first because the recorder and the store belong to this struct and
        // would be destroyed before the base's members; components torn down after them could
        // reach a dead object. The static pointer is cleared only after that.
        rt.reset();
        MatchOutlets::instance = nullptr;
        AppOpenAdManager::DestroyInstance();
    }

    static std::string MainScene() {
        return R"({"objects": [
            {"name": "GameData", "components": [{"type": "GameData"}]},
            {"name": "AnalyticsManager", "components": [{"type": "AnalyticsManager"}]},
            {"name": "AdsController", "components": [{"type": "AdsController"}]},
            {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
                "m_SeekControllerTemplates": ["Seeker1", "Seeker2"],
                "m_SeekBotTemplate": "SeekBot",
                "m_HideControllerTemplate": "Hider",
                "m_HideBotTemplate": "HideBot"}}]}]})";
    }

    // Scenes as {name, json}; the first one starts. The stored level is set before the start.
    void MakeScenes(const std::vector<std::pair<std::string, std::string>>& scenes,
                    int storedLevel = 1) {
        NewContent();
        // These are the names MainScene puts in GameManager's template fields, so the spawned
        // actors are TestActors and the object name tells their kind.
        for (const char* t : {"Seeker1", "Seeker2", "SeekBot", "Hider", "HideBot"}) {
            auto e = content->AddTemplate(
                t, std::string(t) + ".json",
                std::string(R"({"name": ")") + t + R"(", "components": [{"type": "TestActor"}]})");
            ASSERT_FALSE(e) << e->Line();
        }
        for (const auto& [name, text] : scenes) {
            auto e = content->AddScene(name, name + ".json", text);
            ASSERT_FALSE(e) << e->Line();
        }
        RuntimeOptions o;
        o.dt = dt;
        o.seed = seed;
        Boot(scenes.front().first, o);
        // Only the level is overwritten; other keys a test stored earlier, such as the worn skin,
        // stay. The store becomes a service before Start so that the game finds it while coming
        // up.
        prefs->SetInt("Level", storedLevel);
        rt->AddService<Prefs>(prefs.get());
        sdk = std::make_unique<LocalSdk>(settings, options, *rt);
        rt->Start();
    }
    // The main scene over maps 1 to 30, all alike unless `level` says otherwise for `map`.
    void MakeMatch(int storedLevel, const LevelSpec& level = {}) {
        std::vector<std::pair<std::string, std::string>> scenes{{"MainScene", MainScene()}};
        // Each map gets the same text, so the spec holds whichever level the stored value leads
        // to, a drawn one included.
        for (int n = 1; n <= 30; ++n)
            scenes.emplace_back("Map " + std::to_string(n), MapText(level));
        MakeScenes(scenes, storedLevel);
        // Analytics is ready after half a second; the home screen is up long before.
        RunUntil(1.0);
    }

    // Usable only while a GameManager is alive; once the main scene has been left for another, the
    // instance is null.
    GameManager& Gm() const { return *GameManager::instance; }
    int StoredLevel() const { return prefs->GetInt("Level", 1); }
    // Runs frames until `done` holds, at most `limit` of them; false if it never did.
    template <class F>
    bool RunWhile(F notDone, int limit = 10000) {
        // The predicate means "keep going". It is tested before each frame, so a condition already
        // met costs no frame, and once more for the result, so it should have no side effects. The
        // default limit of 10000 frames is about 166 seconds of game time.
        for (int i = 0; i < limit && notDone(); ++i)
            rt->RunFrame();
        return !notDone();
    }
    // Live actors made from one template, in object order.
    std::vector<SceneObject*> Actors(const std::string& name) const {
        std::vector<SceneObject*> out;
        rt->FindFirstMatching(
            [&](Component& c) {
                if (dynamic_cast<TestActor*>(&c) && c.Object().name == name)
                    out.push_back(&c.Object());
                // Saying no to each component keeps the search going, which turns a find-first
                // into a visit of them all.
                return false;
            },
            false);
        return out;
    }
};

}  // namespace vorla::testing
