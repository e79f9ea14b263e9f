#pragma once
// Scripts: JSON lines of timed inputs (docs/script.md). A script is checked whole before
// the run starts; during the run, each input is applied at the start of the first frame
// whose time has reached its `t`, or in the frame it names. A recording is a script too,
// with the run's seed, date, starting progress and frame times.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/input.h"
#include "host/prefs/pref_value.h"

namespace vorla {

struct ScriptTap {
    std::string target;  // "Component.Field" or a scene path
};
struct ScriptAd {
    std::string action;  // load, show, reward, close
    bool ok = true;
    std::string unit;  // optional: banner, interstitial, rewarded, appopen
};
// An operation of a published singleton, "Component.Operation", from the game's table of
// callables (core/callables.h).
struct ScriptCall {
    std::string target;
};
// What a recording knows of its run besides the inputs.
struct ScriptRun {
    uint64_t seed = 0;
    std::string date;  // YYYY-MM-DD
    double dt = 1.0 / 60.0;
    bool headless = true;
    std::string ads;
    std::optional<double> clock;  // a windowed run's seconds into its date at the start
};
struct ScriptPrefs {
    std::vector<std::pair<std::string, PrefValue>> values;
};
// A recording's control settings (host/input/bindings.h), as their file holds them.
struct ScriptControls {
    std::string json;
};
struct ScriptFrame {
    double dt = 0;
};
struct ScriptEnd {};

struct ScriptEvent {
    double t = 0;
    int line = 0;
    int64_t frame = 0;  // 0: applies by `t`
    // A recorded tap, call or ad: the line of the script it came from, which its errors name.
    int sourceLine = 0;
    int ErrorLine() const { return sourceLine != 0 ? sourceLine : line; }
    std::variant<InputEvent, ScriptTap, ScriptAd, ScriptCall, ScriptRun, ScriptPrefs,
                 ScriptControls, ScriptFrame, ScriptEnd>
        input;
};

// Parses a whole script. On error returns "file:line: reason". A `call` must name an
// operation already registered in Callables::Global().
std::optional<std::string> ParseScript(const std::string& file, const std::string& text,
                                       std::vector<ScriptEvent>& out);

// A recording as --replay plays it: checked to be whole (its run line first, every frame
// time in order, its end line last).
struct Recording {
    ScriptRun run;
    ScriptPrefs prefs;
    std::optional<ScriptControls> controls;  // older recordings have none: the defaults
    int64_t frames = 0;
    std::vector<double> frameTimes;   // empty for a headless recording: every frame is run.dt
    std::vector<ScriptEvent> events;  // the inputs and commands
};
std::optional<std::string> ParseRecording(const std::string& file, const std::string& text,
                                          Recording& out);

// Hands the events out frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    // Calls `apply` for every event due in `frame` at `time`, in file order.
    void Advance(int64_t frame, double time, const std::function<void(const ScriptEvent&)>& apply);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

// The line a recording writes for an event (without its newline).
std::string ScriptLine(const ScriptEvent& event);

}  // namespace vorla
