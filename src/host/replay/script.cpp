/*
 * Turns script text into ScriptEvents and back, one JSON object per line. ParseScript parses each
 * line and hands it to ParseLine, which picks the event type by "kind" and leaves the raw input
 * kinds to ParseInput. Both read fields through a LineReader, which remembers the names asked for
 * so that a leftover field is an error. ParseRecording runs ParseScript first, then checks the
 * order a recording needs, from "run" to "end". ScriptPlayer hands events out as their frame or
 * time comes, and ScriptLine writes the form the parser reads. Parsers return nullopt on success
 * and a message otherwise.
 */
#include "host/replay/script.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/callables.h"
#include "core/clock.h"
#include "host/input/bindings.h"
#include "host/input/input_state.h"
#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;

namespace {

// Only the message for an unknown kind uses this list. The parsers compare against their own
// strings, so a new kind has to be added here by hand.
constexpr const char* kKinds =
    "tap, stick, key, nav, ad, pause, call, quit, pointer_down, pointer_move, pointer_up, "
    "text, resize, gamepad_added, gamepad_removed, key_down, key_up, wheel, run, prefs, "
    "controls, frame, end";

// Compared exactly, capitals included. The error text in ParseInput repeats the list and must
// change with it.
constexpr const char* kNavKeys[] = {"Up", "Down", "Left", "Right", "Press", "Back", "Backspace"};

// Ties a script name to its input kind once for both directions: ParseInput looks up by name,
// ScriptLine by kind.
struct PointerKind {
    const char* name;
    InputEvent::Kind kind;
};
constexpr PointerKind kPointerKinds[] = {{"pointer_down", InputEvent::Kind::PointerDown},
                                         {"pointer_move", InputEvent::Kind::PointerMove},
                                         {"pointer_up", InputEvent::Kind::PointerUp}};

// The spelling that ParseInput reads back. The switch has no default label, so a compiler can warn
// when a device is added without a name.
const char* DeviceName(InputEvent::Device d) {
    switch (d) {
        case InputEvent::Device::Keyboard:
            return "keyboard";
        case InputEvent::Device::Gamepad:
            return "gamepad";
        case InputEvent::Device::None:
            break;
    }
    return "";
}

// Reads the fields of one line and collects their names. Each reader returns a message or nullopt,
// and leaves dst alone when an optional field is absent, so whatever the caller put there first is
// the default. It holds a reference to the JSON, which must outlive it.
class LineReader {
public:
    LineReader(const json& j, std::string kind) : j_(j), kind_(std::move(kind)) {}

    std::optional<std::string> Str(const char* key, bool required, std::string& dst) {
        allowed_.insert(key);
        // On a const json, operator[] requires the key to exist, so each reader asks contains
        // first.
        if (!j_.contains(key)) {
            if (required) return "\"" + kind_ + "\" needs \"" + key + "\"";
            return std::nullopt;
        }
        if (!j_[key].is_string()) return "\"" + std::string(key) + "\" must be a string";
        dst = j_[key];
        return std::nullopt;
    }
    template <class T>
    std::optional<std::string> Num(const char* key, bool required, T& dst) {
        allowed_.insert(key);
        if (!j_.contains(key)) {
            if (required) return "\"" + kind_ + "\" needs a number \"" + key + "\"";
            return std::nullopt;
        }
        if (!j_[key].is_number()) return "\"" + kind_ + "\" needs a number \"" + key + "\"";
        dst = j_[key].get<T>();
        // JSON has no infinity of its own, but a double such as 1e300 becomes infinite when T is
        // float. The check therefore runs on the converted value.
        if (!std::isfinite(static_cast<double>(dst)))
            return "\"" + std::string(key) + "\" must be finite";
        return std::nullopt;
    }
    std::optional<std::string> Whole(const char* key, bool required, int64_t min, int64_t& dst) {
        allowed_.insert(key);
        if (!j_.contains(key)) {
            if (required) return "\"" + kind_ + "\" needs a whole number \"" + key + "\"";
            return std::nullopt;
        }
        // A number written as 3.0 is a float to the library and is refused. An unsigned number of
        // 2^63 or more turns negative as int64_t and falls below min, which is 0 or more in every
        // call here.
        if (!j_[key].is_number_integer() || j_[key].get<int64_t>() < min) {
            return "\"" + std::string(key) + "\" must be a whole number of " + std::to_string(min) +
                   " or more";
        }
        dst = j_[key].get<int64_t>();
        return std::nullopt;
    }
    // Has no required flag: a missing field keeps the value dst already had.
    std::optional<std::string> Bool(const char* key, bool& dst) {
        allowed_.insert(key);
        if (!j_.contains(key)) return std::nullopt;
        if (!j_[key].is_boolean()) return "\"" + std::string(key) + "\" must be true or false";
        dst = j_[key];
        return std::nullopt;
    }
    // For fields the caller checks itself, such as "seed" and "values", which would otherwise
    // count as unknown.
    void Allow(const char* key) { allowed_.insert(key); }
    // Call it only after every field has been read, since the reads fill allowed_. For
    // {"t":0,"kind":"quit","x":1} nothing asked for "x", so the line is refused by that name.
    std::optional<std::string> Unknown() const {
        for (const auto& [key, value] : j_.items()) {
            if (!allowed_.count(key)) return "unknown field \"" + key + "\" for \"" + kind_ + "\"";
        }
        return std::nullopt;
    }

private:
    const json& j_;
    std::string kind_;
    // ParseLine looks at "t" and "kind" before it has a reader, so they are allowed from the
    // start.
    std::set<std::string> allowed_ = {"t", "kind", "frame"};
};

// Handles the kinds that become an InputEvent. Each step runs only while error is unset, so the
// first problem on the line is the one reported. ev.input is filled even when a field was bad; the
// caller must drop the event on an error.
std::optional<std::string> ParseInput(const std::string& kind, LineReader& r, ScriptEvent& ev) {
    using Kind = InputEvent::Kind;
    InputEvent in;
    std::optional<std::string> error;
    if (kind == "stick") {
        // Set before the read so that a stick line without "name" keeps it.
        in.name = "Movement";
        std::string device;
        error = r.Str("name", false, in.name);
        if (!error) error = r.Num("x", true, in.x);
        if (!error) error = r.Num("y", true, in.y);
        if (!error) error = r.Str("device", false, device);
        // An empty "device" counts as absent and leaves the event's default device.
        if (!error && !device.empty()) {
            if (device == "keyboard") {
                in.device = InputEvent::Device::Keyboard;
            } else if (device == "gamepad") {
                in.device = InputEvent::Device::Gamepad;
            } else {
                error = "unknown device \"" + device + "\" (keyboard, gamepad)";
            }
        }
    } else if (kind == "key") {
        in.kind = Kind::Key;
        std::string name;
        error = r.Str("key", true, name);
        if (!error && !KeyFromName(name, &in.key))
            error = "unknown key \"" + name + "\" (Space, Escape)";
    } else if (kind == "key_down" || kind == "key_up") {
        std::string code;
        std::string device = "keyboard";
        error = r.Str("code", true, code);
        if (!error) error = r.Str("device", false, device);
        if (!error && device != "keyboard" && device != "gamepad")
            error = "unknown device \"" + device + "\" (keyboard, gamepad)";
        if (!error && code.empty()) error = "\"code\" must name a key";
        // Only pad codes are checked against known names. A keyboard code passes as long as it is
        // not empty.
        if (!error && device == "gamepad" && !IsPadButton(code))
            error = "unknown pad button \"" + code + "\" (a, b, x, y, back, start, dpup, ...)";
        in = InputEvent::ButtonOf(
            device == "gamepad" ? InputEvent::Device::Gamepad : InputEvent::Device::Keyboard,
            code, kind == "key_down");
    } else if (kind == "nav") {
        in.kind = Kind::Nav;
        error = r.Str("key", true, in.name);
        if (!error && std::find(std::begin(kNavKeys), std::end(kNavKeys), in.name) ==
                          std::end(kNavKeys))
            error = "unknown nav key \"" + in.name +
                    "\" (Up, Down, Left, Right, Press, Back, Backspace)";
    } else if (kind == "resize") {
        in.kind = Kind::Resize;
        int64_t width = 0;
        int64_t height = 0;
        error = r.Whole("width", true, 16, width);
        if (!error) error = r.Whole("height", true, 16, height);
        // Whole has already set the lower bound of 16, so only the upper one is left.
        if (!error && (width > 16384 || height > 16384))
            error = "\"width\" and \"height\" must be at most 16384";
        // Sizes travel in the coordinate fields. Whole numbers up to 16384 are exact in a float,
        // so ScriptLine's cast back gives the same size.
        in.x = static_cast<float>(width);
        in.y = static_cast<float>(height);
    } else if (kind == "wheel") {
        in.kind = Kind::Wheel;
        error = r.Num("x", true, in.x);
        if (!error) error = r.Num("y", true, in.y);
        if (!error) error = r.Num("notches", true, in.notches);
    } else if (kind == "pause") {
        in.kind = Kind::Pause;
        error = r.Bool("paused", in.paused);
    } else if (kind == "quit") {
        in.kind = Kind::Quit;
    } else if (kind == "text") {
        // The typed text travels in the event's name field, and ScriptLine takes it from there. An
        // empty string is accepted.
        in.kind = Kind::Text;
        error = r.Str("text", true, in.name);
    } else if (kind == "gamepad_added" || kind == "gamepad_removed") {
        in.kind = kind == "gamepad_added" ? Kind::GamepadAdded : Kind::GamepadRemoved;
        int64_t id = 0;
        error = r.Whole("id", false, 0, id);
        in.id = static_cast<int>(id);
    } else {
        // Last resort for kinds matched nowhere else: either one of the pointer names, or unknown.
        bool pointer = false;
        for (const auto& p : kPointerKinds) {
            if (kind != p.name) continue;
            pointer = true;
            in.kind = p.kind;
            int64_t id = 0;
            error = r.Whole("id", false, 0, id);
            in.id = static_cast<int>(id);
            if (!error) error = r.Num("x", true, in.x);
            if (!error) error = r.Num("y", true, in.y);
        }
        // ParseLine sends whatever it does not know here, so this one message serves both
        // functions.
        if (!pointer) return "unknown kind \"" + kind + "\" (" + kKinds + ")";
    }
    ev.input = std::move(in);
    return error;
}

// Checks run in a fixed order: "t", "kind", "frame", then the fields of the kind, and unknown
// fields last.
std::optional<std::string> ParseLine(const json& j, ScriptEvent& ev) {
    if (!j.is_object()) return "expected a JSON object";
    if (!j.contains("t") || !j["t"].is_number()) return "missing \"t\" (seconds of game time)";
    ev.t = j["t"].get<double>();
    if (!std::isfinite(ev.t) || ev.t < 0) return "\"t\" must be a time of 0 or more";
    if (!j.contains("kind") || !j["kind"].is_string()) return "missing \"kind\"";
    const std::string kind = j["kind"];
    LineReader r(j, kind);
    // Frames count from 1, which leaves 0 in ev.frame to mean that no frame was given, as
    // ParseScript and Advance read it.
    if (auto e = r.Whole("frame", false, 1, ev.frame)) return e;

    std::optional<std::string> error;
    // On other kinds "line" is not asked for and ends as an unknown field.
    if (kind == "tap" || kind == "ad" || kind == "call") {
        int64_t source = 0;
        if (auto e = r.Whole("line", false, 1, source)) return e;
        ev.sourceLine = static_cast<int>(source);
    }
    if (kind == "tap") {
        ScriptTap tap;
        error = r.Str("target", true, tap.target);
        ev.input = tap;
    } else if (kind == "ad") {
        ScriptAd ad;
        error = r.Str("action", true, ad.action);
        if (!error && ad.action != "load" && ad.action != "show" && ad.action != "reward" &&
            ad.action != "close") {
            error = "unknown ad action \"" + ad.action + "\" (load, show, reward, close)";
        }
        if (!error) error = r.Bool("ok", ad.ok);
        if (!error) error = r.Str("unit", false, ad.unit);
        // An empty unit passes as if absent, and ScriptLine leaves it out again.
        if (!error && !ad.unit.empty() && ad.unit != "banner" && ad.unit != "interstitial" &&
            ad.unit != "rewarded" && ad.unit != "appopen") {
            error = "unknown ad unit \"" + ad.unit + "\" (banner, interstitial, rewarded, appopen)";
        }
        ev.input = ad;
    } else if (kind == "call") {
        ScriptCall call;
        error = r.Str("target", true, call.target);
        // The name is looked up while parsing, so a callable has to be registered before the
        // script is read.
        if (!error && !Callables::Global().Has(call.target)) {
            error = "unknown call \"" + call.target + "\"";
        }
        ev.input = call;
    } else if (kind == "run") {
        ScriptRun run;
        int64_t seed = 0;
        r.Allow("seed");
        // Read by hand because Whole stops at int64_t, while a seed may use the full range of
        // uint64_t. Negative numbers and 7.0 are refused.
        if (!j.contains("seed") || !j["seed"].is_number_unsigned()) {
            error = "\"run\" needs a whole number \"seed\"";
        } else {
            run.seed = j["seed"].get<uint64_t>();
        }
        (void)seed;
        // Parsed only to check it; the run keeps the text as written.
        Date date;
        if (!error) error = r.Str("date", true, run.date);
        if (!error && !Date::Parse(run.date, &date))
            error = "\"date\" must be a calendar date YYYY-MM-DD";
        if (!error) error = r.Num("dt", true, run.dt);
        if (!error && (run.dt < 1e-4 || run.dt > 1)) error = "\"dt\" must be from 0.0001 to 1";
        if (!error) error = r.Bool("headless", run.headless);
        if (!error) error = r.Str("ads", false, run.ads);
        if (!error && !run.ads.empty() && run.ads != "ready" && run.ads != "none" &&
            run.ads != "script") {
            error = "unknown ads \"" + run.ads + "\" (ready, none, script)";
        }
        double clock = 0;
        // Asks for presence first so that run.clock stays unset when the field is absent, which
        // differs from a clock of 0. The upper end is open: 86399.5 passes, 86400 does not.
        if (!error && j.contains("clock")) {
            error = r.Num("clock", true, clock);
            if (!error && (clock < 0 || clock >= 86400))
                error = "\"clock\" must be seconds into the day";
            run.clock = clock;
        }
        r.Allow("clock");
        ev.input = run;
    } else if (kind == "prefs") {
        ScriptPrefs prefs;
        r.Allow("values");
        if (!j.contains("values") || !j["values"].is_object()) {
            error = "\"prefs\" needs an object \"values\"";
        } else {
            for (const auto& [key, value] : j["values"].items()) {
                // The way a number is written decides its type: 3 becomes an int and 3.0 a float.
                // A whole number outside 32 bits, such as 3000000000, matches no branch and is
                // refused rather than turned into a float.
                if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                    value.get<int64_t>() <= INT32_MAX) {
                    prefs.values.push_back({key, value.get<int>()});
                } else if (value.is_number_float()) {
                    prefs.values.push_back({key, value.get<float>()});
                } else if (value.is_string()) {
                    prefs.values.push_back({key, value.get<std::string>()});
                } else {
                    error = "value of \"" + key + "\" must be a whole number, a float or a string";
                    break;
                }
            }
        }
        ev.input = std::move(prefs);
    } else if (kind == "controls") {
        r.Allow("values");
        Bindings bindings;
        if (!j.contains("values") || !j["values"].is_object()) {
            error = "\"controls\" needs an object \"values\"";
        } else if (auto problem = ParseControls(j["values"].dump(), bindings)) {
            error = "\"values\": " + *problem;
        }
        // Stores the bindings as ControlsJson writes them, not the text of the line. After an
        // error the string stays empty.
        ev.input = ScriptControls{error ? std::string() : ControlsJson(bindings)};
    } else if (kind == "frame") {
        ScriptFrame frame;
        // Whole treated "frame" as optional above; this kind and "end" cannot do without it.
        if (!j.contains("frame")) error = "\"frame\" needs a whole number \"frame\"";
        if (!error) error = r.Num("dt", true, frame.dt);
        // Zero is allowed here, unlike the "dt" of a "run" line.
        if (!error && (frame.dt < 0 || frame.dt > 1)) error = "\"dt\" must be from 0 to 1";
        ev.input = frame;
    } else if (kind == "end") {
        if (!j.contains("frame")) error = "\"end\" needs a whole number \"frame\"";
        ev.input = ScriptEnd{};
    } else {
        error = ParseInput(kind, r, ev);
    }
    // An error can leave later fields unread, and Unknown would then blame those, so the first
    // error goes out before it is asked.
    if (error) return error;
    return r.Unknown();
}

}  // namespace

// Stops at the first bad line and names it, as in "demo.jsonl:3: invalid JSON". Events gather in a
// local list, so out is untouched on failure.
std::optional<std::string> ParseScript(const std::string& file, const std::string& text,
                                       std::vector<ScriptEvent>& out) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0;
    int64_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines still count, so numbers in messages match the file. The "\r" covers blank
        // lines with Windows line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A reason may quote a name off the line, which may hold anything.
        auto fail = [&](const std::string& reason) {
            return file + ":" + std::to_string(number) + ": " + Printable(reason, 300);
        };
        json j;
        // parse_error derives from json::exception, so it has to be caught first or its own
        // message would never be used.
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
        // Equal times pass, so several inputs may share one moment and keep their order in the
        // file.
        if (ev.t < last) return fail("\"t\" goes back in time (inputs must be in time order)");
        // Lines without a frame are skipped by this check and do not reset it: frame 5, a line
        // with none, then frame 4 still fails, because lastFrame is 5.
        if (ev.frame != 0 && ev.frame < lastFrame)
            return fail("\"frame\" goes back (inputs must be in frame order)");
        last = ev.t;
        if (ev.frame != 0) lastFrame = ev.frame;
        events.push_back(std::move(ev));
    }
    out = std::move(events);
    return std::nullopt;
}

// Parses as a plain script, then walks the events once to sort them into a Recording and check
// their order. As in ParseScript, out is replaced only on success.
std::optional<std::string> ParseRecording(const std::string& file, const std::string& text,
                                          Recording& out) {
    std::vector<ScriptEvent> events;
    if (auto error = ParseScript(file, text, events)) return error;
    auto fail = [&](int line, const std::string& reason) {
        return file + ":" + std::to_string(line) + ": " + reason;
    };
    Recording rec;
    bool ended = false;
    bool started = false;
    int lastLine = 0;
    for (auto& ev : events) {
        lastLine = ev.line;
        // Comes before the type is looked at, so a second "end" is refused too.
        if (ended) return fail(ev.line, "nothing may follow the \"end\" line");
        if (auto* run = std::get_if<ScriptRun>(&ev.input)) {
            if (started) return fail(ev.line, "a second \"run\" line");
            started = true;
            rec.run = *run;
            continue;
        }
        if (!started) return fail(ev.line, "a recording starts with its \"run\" line");
        // Nothing counts these lines: of several "prefs" or "controls" lines, the last one stands.
        if (auto* prefs = std::get_if<ScriptPrefs>(&ev.input)) {
            rec.prefs = std::move(*prefs);
        } else if (auto* controls = std::get_if<ScriptControls>(&ev.input)) {
            rec.controls = std::move(*controls);
        } else if (auto* frame = std::get_if<ScriptFrame>(&ev.input)) {
            if (rec.run.headless) return fail(ev.line, "a headless recording has no frame times");
            // Frame times must run from 1 without gaps or repeats, so that frameTimes[n - 1]
            // belongs to frame n. With two stored, only frame 3 is accepted.
            if (ev.frame != static_cast<int64_t>(rec.frameTimes.size()) + 1) {
                return fail(ev.line, "expected the time of frame " +
                                         std::to_string(rec.frameTimes.size() + 1));
            }
            rec.frameTimes.push_back(frame->dt);
        } else if (std::holds_alternative<ScriptEnd>(ev.input)) {
            ended = true;
            rec.frames = ev.frame;
            // With frame times, an end at frame 120 needs exactly 120 of them. A headless
            // recording has none, so its count is taken as given.
            if (!rec.run.headless && static_cast<int64_t>(rec.frameTimes.size()) != rec.frames)
                return fail(ev.line, "the end comes before the time of every frame");
        } else {
            // Plain scripts may place an input by time alone; a recording ties each one to a
            // frame.
            if (ev.frame == 0) return fail(ev.line, "a recorded input needs its \"frame\"");
            // A frame's time line must come before its inputs: after four times, an input of frame
            // 4 passes and one of frame 5 does not.
            if (!rec.run.headless && ev.frame > static_cast<int64_t>(rec.frameTimes.size()))
                return fail(ev.line, "an input of a frame whose time has not been given");
            rec.events.push_back(std::move(ev));
        }
    }
    if (!started) return fail(1, "not a recording: no \"run\" line");
    if (!ended) {
        // Points at the last event read, which is where the file broke off.
        return fail(lastLine, "the recording stops here without its \"end\" line (cut short?)");
    }
    out = std::move(rec);
    return std::nullopt;
}

// Applies the events that have come due, in list order, and remembers the place in next_ for the
// next call. It stops at the first one not yet due, so a later event waits behind it even if its
// own time has come.
void ScriptPlayer::Advance(int64_t frame, double time,
                           const std::function<void(const ScriptEvent&)>& apply) {
    // The same slack as waits, so an input at t = 1 lands on the frame at t = 1.
    while (next_ < events_.size()) {
        const ScriptEvent& ev = events_[next_];
        // A frame, when given, decides alone and the time is ignored. The slack matters because
        // summed steps drift: ten additions of 0.1 give 0.9999999999999999, and an event at t = 1
        // is still due then.
        bool due = ev.frame != 0 ? ev.frame <= frame : ev.t <= time + 1e-9;
        if (!due) break;
        // Moved on before the call, so an apply that throws or calls Advance again does not get
        // the same event twice.
        ++next_;
        apply(ev);
    }
}

// The reverse of ParseLine: the visit picks the kind and collects its fields, which are then added
// after a fixed head. Field names must match what the parser asks for, or the line is refused as
// having an unknown field. A quit at t = 1.5 in frame 90 gives {"t":1.5,"frame":90,"kind":"quit"}.
std::string ScriptLine(const ScriptEvent& ev) {
    json fields = json::object();
    std::string kind;
    std::visit(
        [&](const auto& in) {
            using T = std::decay_t<decltype(in)>;
            if constexpr (std::is_same_v<T, InputEvent>) {
                using Kind = InputEvent::Kind;
                switch (in.kind) {
                    case Kind::Stick:
                        kind = "stick";
                        // Writes the device or the name, not both. Without a name on the line,
                        // ParseInput uses its preset "Movement".
                        if (in.device != InputEvent::Device::None) {
                            fields["device"] = DeviceName(in.device);
                        } else {
                            fields["name"] = in.name;
                        }
                        fields["x"] = in.x;
                        fields["y"] = in.y;
                        break;
                    case Kind::Key:
                        kind = "key";
                        fields["key"] = KeyName(in.key);
                        break;
                    case Kind::PointerDown:
                    case Kind::PointerMove:
                    case Kind::PointerUp:
                        for (const auto& p : kPointerKinds)
                            if (p.kind == in.kind) kind = p.name;
                        fields["id"] = in.id;
                        fields["x"] = in.x;
                        fields["y"] = in.y;
                        break;
                    case Kind::Text:
                        kind = "text";
                        fields["text"] = in.name;
                        break;
                    case Kind::Pause:
                        kind = "pause";
                        fields["paused"] = in.paused;
                        break;
                    case Kind::Quit:
                        kind = "quit";
                        break;
                    case Kind::GamepadAdded:
                    case Kind::GamepadRemoved:
                        kind = in.kind == Kind::GamepadAdded ? "gamepad_added" : "gamepad_removed";
                        fields["id"] = in.id;
                        break;
                    case Kind::Button:
                        kind = in.down ? "key_down" : "key_up";
                        fields["code"] = in.name;
                        // The parser takes a missing device as the keyboard, so only a gamepad is
                        // written.
                        if (in.device == InputEvent::Device::Gamepad) fields["device"] = "gamepad";
                        break;
                    case Kind::Nav:
                        kind = "nav";
                        fields["key"] = in.name;
                        break;
                    case Kind::Wheel:
                        kind = "wheel";
                        fields["x"] = in.x;
                        fields["y"] = in.y;
                        fields["notches"] = in.notches;
                        break;
                    case Kind::Resize:
                        kind = "resize";
                        // Cast to whole numbers because Whole refuses a float such as 1280.0.
                        fields["width"] = static_cast<int64_t>(in.x);
                        fields["height"] = static_cast<int64_t>(in.y);
                        break;
                }
            } else if constexpr (std::is_same_v<T, ScriptTap>) {
                kind = "tap";
                fields["target"] = in.target;
            } else if constexpr (std::is_same_v<T, ScriptAd>) {
                kind = "ad";
                fields["action"] = in.action;
                fields["ok"] = in.ok;
                if (!in.unit.empty()) fields["unit"] = in.unit;
            } else if constexpr (std::is_same_v<T, ScriptCall>) {
                kind = "call";
                fields["target"] = in.target;
            } else if constexpr (std::is_same_v<T, ScriptRun>) {
                kind = "run";
                fields["seed"] = in.seed;
                fields["date"] = in.date;
                fields["dt"] = in.dt;
                fields["headless"] = in.headless;
                if (!in.ads.empty()) fields["ads"] = in.ads;
                // Tests whether a clock is set, not its value, so a clock of 0 is written as well.
                if (in.clock) fields["clock"] = *in.clock;
            } else if constexpr (std::is_same_v<T, ScriptPrefs>) {
                kind = "prefs";
                json values = json::object();
                for (const auto& [key, value] : in.values)
                    values[key] = PrefValueJson(value);
                fields["values"] = values;
            } else if constexpr (std::is_same_v<T, ScriptControls>) {
                kind = "controls";
                // The bindings are held as text; parsing them nests an object where a plain string
                // would come out quoted. An empty text becomes {} because json::parse throws on
                // empty input.
                fields["values"] = json::parse(in.json.empty() ? "{}" : in.json);
            } else if constexpr (std::is_same_v<T, ScriptFrame>) {
                kind = "frame";
                fields["dt"] = in.dt;
            } else if constexpr (std::is_same_v<T, ScriptEnd>) {
                kind = "end";
            }
        },
        ev.input);
    // t, frame and kind first, as in the trace, so a person reads a recording as easily.
    if (ev.sourceLine != 0) fields["line"] = ev.sourceLine;
    // The library writes the shortest digits that read back as the same double, so the time
    // survives the round trip exactly.
    std::string line = "{\"t\":" + json(ev.t).dump();
    if (ev.frame != 0) line += ",\"frame\":" + std::to_string(ev.frame);
    line += ",\"kind\":" + json(kind).dump();
    // The json object keeps its keys sorted, so the order is the same on every run. By default
    // dump throws on text that is not valid UTF-8; with replace, bad bytes become the replacement
    // character and the line still gets written.
    for (const auto& [key, value] : fields.items())
        line += "," + json(key).dump() + ":" +
                value.dump(-1, ' ', false, json::error_handler_t::replace);
    return line + "}";
}

}  // namespace vorla
