#pragma once
// Headless scripts: JSON lines of timed inputs (docs/script.md). A script is checked whole
// before the run starts; during the run, each input is applied at the start of the first
// frame whose time has reached its `t`.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/input.h"

namespace vorla {

struct ScriptTap {
    std::string target;  // "Component.Field" or a scene path
};
struct ScriptStick {
    std::string name;
    float x = 0;
    float y = 0;
};
struct ScriptKey {
    Key key = Key::Space;
};
struct ScriptAd {
    std::string action;  // load, show, reward, close
    bool ok = true;
    std::string unit;  // optional: banner, interstitial, rewarded, appopen
};
struct ScriptPause {
    bool paused = true;
};
struct ScriptQuit {};
// An operation of a published singleton, "Component.Operation", from the game's table of
// callables (core/callables.h).
struct ScriptCall {
    std::string target;
};

struct ScriptEvent {
    double t = 0;
    int line = 0;
    std::variant<ScriptTap, ScriptStick, ScriptKey, ScriptAd, ScriptPause, ScriptQuit, ScriptCall>
        input;
};

// Parses a whole script. On error returns "file:line: reason". A `call` must name an
// operation already registered in Callables::Global().
std::optional<std::string> ParseScript(const std::string& file, const std::string& text,
                                       std::vector<ScriptEvent>& out);

// Hands the events out frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    // Calls `apply` for every event due at `time`, in file order.
    void Advance(double time, const std::function<void(const ScriptEvent&)>& apply);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace vorla
