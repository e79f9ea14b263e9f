/*
 * Keeps a table for the keyboard and one for the gamepad of which codes trigger which action, and
 * carries both to and from a JSON file. Lookups and changes reach a table through Table(), after
 * Device::None has been ruled out. Rebind and ParseControls uphold the same two rules per device:
 * a code sits in one slot at most, and each action has at least one code. LoadControlsFile returns
 * a usable set whatever the file holds, and SaveControlsFile renames a finished copy into place.
 */
#include "host/input/bindings.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

namespace vorla {

using nlohmann::json;

namespace {

// Indexed by the numeric value of Action, so the order must match the enum. The names are also the
// JSON keys ParseControls looks for, so changing one makes files saved earlier fail with an
// unknown action.
constexpr const char* kActionNames[kActionCount] = {"up",    "down",  "left",
                                                    "right", "space", "escape"};

// SDL's names of a game controller's buttons.
constexpr const char* kPadButtons[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "leftstick",
                                       "rightstick",
                                       "leftshoulder",
                                       "rightshoulder",
                                       "dpup",
                                       "dpdown",
                                       "dpleft",
                                       "dpright",
                                       "misc1",
                                       "paddle1",
                                       "paddle2",
                                       "paddle3",
                                       "paddle4",
                                       "touchpad"};

const char* DeviceKey(InputEvent::Device device) {
    return device == InputEvent::Device::Gamepad ? "gamepad" : "keyboard";
}

// Get returns a reference, so its answer for a slot that does not exist needs a string that
// outlives the call.
const std::string kNone;

}  // namespace

const char* ActionName(Action action) {
    return kActionNames[static_cast<int>(action)];
}

bool IsPadButton(const std::string& code) {
    for (const char* b : kPadButtons)
        if (code == b) return true;
    return false;
}

// Puts back the two key tables only; the alerts and reducedMotion switches stay as they are.
void Bindings::Reset() {
    keyboard_ = {
        {{"W", "Up"}, {"S", "Down"}, {"A", "Left"}, {"D", "Right"}, {"Space", ""}, {"Escape", ""}}};
    gamepad_ = {
        {{"dpup", ""}, {"dpdown", ""}, {"dpleft", ""}, {"dpright", ""}, {"a", ""}, {"b", "back"}}};
}

// Any device but Gamepad gets the keyboard table, None included, so callers must turn None away
// first.
std::array<Bindings::Slots, kActionCount>& Bindings::Table(Device device) {
    return device == Device::Gamepad ? gamepad_ : keyboard_;
}

const std::array<Bindings::Slots, kActionCount>& Bindings::Table(Device device) const {
    return device == Device::Gamepad ? gamepad_ : keyboard_;
}

const std::string& Bindings::Get(Device device, Action action, int slot) const {
    const int a = static_cast<int>(action);
    if (device == Device::None || a < 0 || a >= kActionCount || slot < 0 || slot >= kBindingSlots)
        return kNone;
    return Table(device)[a][slot];
}

std::optional<Action> Bindings::Find(Device device, const std::string& code) const {
    // Unused slots hold an empty string, so an empty code would match the first of them.
    if (device == Device::None || code.empty()) return std::nullopt;
    const auto& table = Table(device);
    for (int a = 0; a < kActionCount; ++a)
        for (const std::string& bound : table[a])
            if (bound == code) return static_cast<Action>(a);
    return std::nullopt;
}

bool Bindings::Rebind(Device device, Action action, int slot, const std::string& code) {
    const int a = static_cast<int>(action);
    if (device == Device::None || a < 0 || a >= kActionCount || slot < 0 || slot >= kBindingSlots ||
        code.empty())
        return false;
    auto& table = Table(device);
    std::string& target = table[a][slot];
    if (target == code) return true;
    for (int other = 0; other < kActionCount; ++other) {
        for (int s = 0; s < kBindingSlots; ++s) {
            if (table[other][s] != code) continue;
            if (other == a) {
                // The action's other slot: the two change places.
                std::swap(table[other][s], target);
                return true;
            }
            // The other action is about to receive the target slot's old key, so it still has a
            // key if that one is not empty or if its own other slot is filled. On the default pad
            // table, putting "a" into the second slot of up is refused: that slot is empty and "a"
            // is the only button of space.
            bool keepsAnother = !target.empty();
            for (int s2 = 0; s2 < kBindingSlots; ++s2)
                if (s2 != s && !table[other][s2].empty()) keepsAnother = true;
            if (!keepsAnother) return false;
            // The old key must be handed over before target is overwritten. With the default keys,
            // putting "W" into the first slot of down leaves up with "S" and "Up", and down with
            // "W" and "Down".
            table[other][s] = target;
            target = code;
            return true;
        }
    }
    target = code;
    return true;
}

std::string ControlsJson(const Bindings& bindings) {
    json j = json::object();
    for (auto device : {InputEvent::Device::Keyboard, InputEvent::Device::Gamepad}) {
        json table = json::object();
        for (int a = 0; a < kActionCount; ++a) {
            json slots = json::array();
            for (int s = 0; s < kBindingSlots; ++s)
                slots.push_back(bindings.Get(device, static_cast<Action>(a), s));
            table[kActionNames[a]] = slots;
        }
        j[DeviceKey(device)] = table;
    }
    j["alerts"] = bindings.alerts;
    j["reducedMotion"] = bindings.reducedMotion;
    // With the replace handler, invalid UTF-8 in a key name becomes a replacement character
    // instead of making dump throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> ParseControls(const std::string& text, Bindings& out) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception&) {
        return "invalid JSON";
    }
    if (!j.is_object()) return "expected a JSON object";
    // A fresh set already holds the defaults, which is how omitted fields keep them. `out` is
    // assigned only after the last check, so any return before that leaves it untouched.
    Bindings b;
    for (const auto& [key, value] : j.items()) {
        if (key == "alerts" || key == "reducedMotion") {
            if (!value.is_boolean()) return "\"" + key + "\" must be true or false";
            (key == "alerts" ? b.alerts : b.reducedMotion) = value.get<bool>();
            continue;
        }
        InputEvent::Device device;
        if (key == "keyboard") {
            device = InputEvent::Device::Keyboard;
        } else if (key == "gamepad") {
            device = InputEvent::Device::Gamepad;
        } else {
            return "unknown field \"" + key + "\"";
        }
        if (!value.is_object()) return "\"" + key + "\" must be an object";
        auto& table = b.Table(device);
        for (const auto& [name, slots] : value.items()) {
            int a = 0;
            while (a < kActionCount && name != kActionNames[a])
                ++a;
            if (a == kActionCount) return "unknown action \"" + name + "\" in \"" + key + "\"";
            if (!slots.is_array() || slots.empty() || slots.size() > kBindingSlots)
                return "\"" + key + "." + name + "\" must be a list of 1 or 2 keys";
            // Runs over all slots, not just the listed ones, so a shorter list clears the rest:
            // "up": ["I"] gives "I" and an empty second slot, and the default "Up" is gone.
            for (int s = 0; s < kBindingSlots; ++s) {
                const size_t i = static_cast<size_t>(s);
                if (i < slots.size() && !slots[i].is_string())
                    return "\"" + key + "." + name + "\" must hold key names";
                std::string code = i < slots.size() ? slots[i].get<std::string>() : "";
                if (code.size() > 40) return "key name too long in \"" + key + "." + name + "\"";
                if (device == InputEvent::Device::Gamepad && !code.empty() && !IsPadButton(code))
                    return "unknown pad button \"" + code + "\"";
                table[a][s] = std::move(code);
            }
        }
        // Each key does one thing, and each action has a key.
        std::set<std::string> seen;
        // Checked once the whole device is read, so a file may exchange two keys in any order.
        // Defaults that were kept count too: a keyboard object with only "up": ["S"] is refused,
        // because down still holds "S".
        for (int a = 0; a < kActionCount; ++a) {
            bool any = false;
            for (const std::string& code : table[a]) {
                if (code.empty()) continue;
                any = true;
                if (!seen.insert(code).second)
                    return "\"" + code + "\" is bound twice in \"" + key + "\"";
            }
            if (!any) return "\"" + key + "." + kActionNames[a] + "\" has no key";
        }
    }
    out = b;
    return std::nullopt;
}

Bindings LoadControlsFile(const std::filesystem::path& file, std::string* problem) {
    Bindings bindings;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return bindings;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<std::string> error;
    // Catches a file that could not be opened; an empty one passes here and fails in ParseControls
    // as invalid JSON.
    if (!in) {
        error = "cannot be read";
    } else {
        error = ParseControls(text.str(), bindings);
    }
    if (!error) return bindings;
    // Kept for the player to look at, and out of the way of the next save.
    std::filesystem::path aside = file;
    aside += ".bad";
    // This form of rename does not throw and clears ec on success, so the message below reports on
    // this step alone.
    std::filesystem::rename(file, aside, ec);
    if (problem != nullptr) {
        *problem = "controls: " + file.string() + ": " + *error + "; using the default controls" +
                   (ec ? std::string(" (the file could not be moved aside)")
                       : " (the file was moved to " + aside.string() + ")");
    }
    return Bindings();
}

bool SaveControlsFile(const std::filesystem::path& file, const Bindings& bindings,
                      std::string* problem) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ControlsJson(bindings) << '\n';
        // Closing flushes the buffered text, so a late write error such as a full disk shows up in
        // the check that follows.
        out.close();
        if (!out) {
            if (problem != nullptr) *problem = "controls: cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    // Until this step the old settings file is untouched, so a failed write cannot leave it half
    // written.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (problem != nullptr)
            *problem = "controls: cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace vorla
