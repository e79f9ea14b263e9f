#include "autopilot/match_pilot.h"

#include "core/engine.h"
#include "core/prefs.h"
#include "core/scene_object.h"
#include "core/widget_service.h"
#include "flow/game_manager.h"
#include "flow/level_control.h"
#include "progress/pref_keys.h"

namespace vorla {

namespace {

// The loading scene takes its time; a tap before the home panel exists finds nothing.
constexpr double kFirstTapSeconds = 1.0;
constexpr double kTapEverySeconds = 0.5;

template <class T>
T* Live(T* instance) {
    return instance != nullptr && !instance->Object().IsDestroyed() ? instance : nullptr;
}

}  // namespace

void MatchPilot::PrepareProgress(Prefs& prefs) const {
    prefs.SetInt(pref_keys::Level, plan_.map);
}

bool MatchPilot::Call(Stage stage) const {
    if (stage == Stage::Tap) {
        GameManager* game = Live(GameManager::instance);
        if (game == nullptr) return false;
        if (plan_.tapToStart) {
            // The home panel is one big button: its tap hides it and starts the level.
            Widgets& screens = Engine::Get().Service<Widgets>();
            return screens.TapAt(screens.ScreenSize() * 0.5f);
        }
        game->OnTapToStartLevel();
        return true;
    }
    LevelControl* level = Live(LevelControl::instance);
    if (level == nullptr) return false;
    switch (plan_.side) {
        case MatchPlan::Side::Seek:
            level->OnChangeSeekMode();
            break;
        case MatchPlan::Side::Hide:
            level->OnChangeHideMode();
            break;
        case MatchPlan::Side::Default:
            level->OnDefaultMode();
            break;
    }
    if (plan_.picked) plan_.picked();
    return true;
}

void MatchPilot::Step(InputEvents& input) {
    Engine& engine = Engine::Get();
    if (!pilot_) {
        pilot_ = std::make_unique<Autopilot>(engine, plan_.knowledge);
        nextTry_ = kFirstTapSeconds;
    }
    if (stage_ != Stage::Playing && engine.Time() >= nextTry_) {
        nextTry_ = engine.Time() + kTapEverySeconds;
        if (Call(stage_)) {
            // A level with a side of its own starts on the tap; the others ask for one.
            const GameManager* game = Live(GameManager::instance);
            const bool asks = game != nullptr && !game->LevelHasOwnSide();
            stage_ = stage_ == Stage::Tap && asks ? Stage::PickSide : Stage::Playing;
        }
    }
    if (stage_ == Stage::Playing) pilot_->Step(input);
}

std::unique_ptr<MatchPlayer> MakeMatchPilot(const MatchPlan& plan) {
    return std::make_unique<MatchPilot>(plan);
}

}  // namespace vorla
