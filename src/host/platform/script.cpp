/*
 * Turns text with one JSON object per line into a list of timed inputs, and hands them out as game
 * time passes. ParseScript reads the lines and has ParseLine check each one's fields for its kind;
 * the first bad line ends the whole parse with a message naming file and line. ScriptPlayer walks
 * its list with a single forward index, which relies on the time order that ParseScript enforces.
 */
#include "host/platform/script.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/callables.h"
#include "host/input/input_state.h"
#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;

namespace {

// Returns the reason for a refusal, or nothing when the line is good. After a refusal ev may be
// half filled, so the caller must drop it.
std::optional<std::string> ParseLine(const json& j, ScriptEvent& ev) {
    if (!j.is_object()) return "expected a JSON object";
    if (!j.contains("t") || !j["t"].is_number()) return "missing \"t\" (seconds of game time)";
    ev.t = j["t"].get<double>();
    if (!std::isfinite(ev.t) || ev.t < 0) return "\"t\" must be a time of 0 or more";
    if (!j.contains("kind") || !j["kind"].is_string()) return "missing \"kind\"";
    const std::string kind = j["kind"];

    // The helpers below add each key they are asked for, present or not, so this set grows into
    // the fields the kind accepts. A field read without them must be added by hand, or the last
    // loop refuses it.
    std::set<std::string> allowed = {"t", "kind"};
    auto str = [&](const char* key, bool required, std::string& dst) -> std::optional<std::string> {
        allowed.insert(key);
        if (!j.contains(key)) {
            if (required) return "\"" + kind + "\" needs \"" + key + "\"";
            // An absent optional field leaves dst alone, so the value it held before stands, such
            // as "Movement" for a stick.
            return std::nullopt;
        }
        if (!j[key].is_string()) return "\"" + std::string(key) + "\" must be a string";
        dst = j[key];
        return std::nullopt;
    };
    auto num = [&](const char* key, float& dst) -> std::optional<std::string> {
        allowed.insert(key);
        if (!j.contains(key) || !j[key].is_number()) {
            return "\"" + kind + "\" needs a number \"" + key + "\"";
        }
        dst = j[key].get<float>();
        // Checked after narrowing, because 1e39 is a valid double but too big for a float.
        if (!std::isfinite(dst)) return "\"" + std::string(key) + "\" must be finite";
        return std::nullopt;
    };
    auto boolean = [&](const char* key, bool& dst) -> std::optional<std::string> {
        allowed.insert(key);
        if (!j.contains(key)) return std::nullopt;
        if (!j[key].is_boolean()) return "\"" + std::string(key) + "\" must be true or false";
        dst = j[key];
        return std::nullopt;
    };

    std::optional<std::string> error;
    if (kind == "tap") {
        ScriptTap tap;
        error = str("target", true, tap.target);
        ev.input = tap;
    } else if (kind == "stick") {
        ScriptStick stick{"Movement"};
        error = str("name", false, stick.name);
        if (!error) error = num("x", stick.x);
        if (!error) error = num("y", stick.y);
        ev.input = stick;
    } else if (kind == "key") {
        std::string name;
        error = str("key", true, name);
        ScriptKey key;
        if (!error && !KeyFromName(name, &key.key))
            error = "unknown key \"" + name + "\" (Space, Escape)";
        ev.input = key;
    } else if (kind == "ad") {
        ScriptAd ad;
        error = str("action", true, ad.action);
        if (!error && ad.action != "load" && ad.action != "show" && ad.action != "reward" &&
            ad.action != "close") {
            error = "unknown ad action \"" + ad.action + "\" (load, show, reward, close)";
        }
        if (!error) error = boolean("ok", ad.ok);
        if (!error) error = str("unit", false, ad.unit);
        if (!error && !ad.unit.empty() && ad.unit != "banner" && ad.unit != "interstitial" &&
            ad.unit != "rewarded" && ad.unit != "appopen") {
            error = "unknown ad unit \"" + ad.unit + "\" (banner, interstitial, rewarded, appopen)";
        }
        ev.input = ad;
    } else if (kind == "pause") {
        ScriptPause pause;
        error = boolean("paused", pause.paused);
        ev.input = pause;
    } else if (kind == "quit") {
        ev.input = ScriptQuit{};
    } else if (kind == "call") {
        ScriptCall call;
        error = str("target", true, call.target);
        // Looked up while parsing, so calls must be registered before the script is read.
        if (!error && !Callables::Global().Has(call.target)) {
            error = "unknown call \"" + call.target + "\"";
        }
        ev.input = call;
    } else {
        return "unknown kind \"" + kind + "\" (tap, stick, key, ad, pause, call, quit)";
    }
    // Has to come before the field check: after an early error some helpers have not run, and the
    // allowed set is incomplete.
    if (error) return error;
    for (const auto& [key, value] : j.items()) {
        // Catches misspelt optional fields, which would otherwise pass silently: a stick with
        // "nam" is refused here.
        if (!allowed.count(key)) return "unknown field \"" + key + "\" for \"" + kind + "\"";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseScript(const std::string& file, const std::string& text,
                                       std::vector<ScriptEvent>& out) {
    // Collected apart, so that out keeps its old contents when a line fails.
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped but still counted, so messages carry the true line number.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A reason may quote a name off the line, which may hold anything.
        auto fail = [&](const std::string& reason) {
            return file + ":" + std::to_string(number) + ": " + Printable(reason, 300);
        };
        json j;
        try {
            j = json::parse(line);
        } catch (const json::parse_error&) {
            return fail("invalid JSON");
        } catch (const json::exception&) {
            // The library's only other refusal while parsing: a number beyond a double.
            return fail("invalid JSON: number out of range");
        }
        ScriptEvent ev;
        ev.line = number;
        if (auto e = ParseLine(j, ev)) return fail(*e);
        // Equal times pass, and such inputs keep their order in the file.
        if (ev.t < last) return fail("\"t\" goes back in time (inputs must be in time order)");
        last = ev.t;
        events.push_back(std::move(ev));
    }
    out = std::move(events);
    return std::nullopt;
}

// With inputs at 0.2, 0.4 and 0.9 still to come, a call for 0.5 applies the first two and leaves
// next_ on the third. next_ moves on before apply runs, so an input is not handed out again if
// apply throws.
void ScriptPlayer::Advance(double time, const std::function<void(const ScriptEvent&)>& apply) {
    // The same slack as waits, so an input at t = 1 lands on the frame at t = 1.
    while (next_ < events_.size() && events_[next_].t <= time + 1e-9)
        apply(events_[next_++]);
}

}  // namespace vorla
