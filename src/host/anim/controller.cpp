/*
 * Turns controller JSON into checked data that a frame can read by index. Add parses the text,
 * ParseController validates parameters, states, the default state and transitions in that order
 * because later parts look names up in earlier ones, and Resolve then builds the slots and the
 * candidate lists of each state. The first problem ends the parse and is returned, and a
 * controller enters the library only when complete.
 */
#include "host/anim/controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/anim/json_files.h"
#include "host/scene/content.h"

namespace vorla {

using nlohmann::json;

// During parsing this sees just the states read so far, which is how a repeated name is caught.
// Returns -1 when there is no match.
int AnimationController::StateIndex(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

// Scans slots, so it finds nothing before Resolve has filled them. A name that exists with the
// other kind also gives -1.
int AnimationController::ParameterIndex(std::string_view parameter, bool trigger) const {
    // Controllers have a handful of parameters: a scan beats a tree walk of string compares.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == parameter)
            return slots[i].trigger == trigger ? static_cast<int>(i) : -1;
    }
    return -1;
}

// Slots come first because the conditions are resolved through them. The map iterates by name, so
// parameters written as \"run\", \"attack\" become attack 0 and run 1. Both tables are rebuilt
// from nothing, so a second call does not add duplicates.
void AnimationController::Resolve() {
    slots.clear();
    for (const auto& [param, trigger] : parameters)
        slots.push_back({param, trigger});
    for (auto& tr : transitions) {
        for (auto& c : tr.when)
            c.index = ParameterIndex(c.parameter, c.trigger);
    }
    byState.assign(states.size(), {});
    for (size_t s = 0; s < states.size(); ++s) {
        const int state = static_cast<int>(s);
        for (size_t t = 0; t < transitions.size(); ++t) {
            const AnimationTransition& tr = transitions[t];
            // A source of -1 matches each state, so such a transition is listed under all of them,
            // apart from the case below.
            if (tr.from != -1 && tr.from != state) continue;
            // A transition from "Any" never re-enters the state it starts in by itself.
            if (tr.from == -1 && tr.to == state && tr.when.empty()) continue;
            (tr.exitTime ? byState[s].after : byState[s].before).push_back(static_cast<int>(t));
        }
    }
}

namespace {

struct Reader : FirstContentError {
    // Unknown keys are errors, so a misspelt optional key such as \"exittime\" is reported instead
    // of leaving its default in force.
    bool Keys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
        if (!j.is_object()) return Fail(where, "expected an object");
        for (const auto& item : j.items()) {
            const std::string& k = item.key();
            if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return k == key; })) {
                return Fail(where.empty() ? k : where + "." + k, "unknown key");
            }
        }
        return true;
    }
    // An absent key passes and leaves `out` at its default, so a caller that needs the key must
    // test for it first. Zero passes unless `positive` is set: a speed of 0 is allowed, a length
    // of 0 is not.
    bool Number(const json& j, const char* key, const std::string& where, float& out,
                bool positive) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number()) return Fail(where + "." + key, "expected a number");
        out = j[key].get<float>();
        if (positive && !(out > 0)) return Fail(where + "." + key, "must be more than 0");
        if (!positive && out < 0) return Fail(where + "." + key, "must be 0 or more");
        return true;
    }
};

// Fills `c` as it goes, so after a false return it is half built and must be dropped.
bool ParseController(const json& j, Reader& r, AnimationController& c) {
    if (!r.Keys(j, "", {"parameters", "defaultState", "states", "transitions"})) return false;
    if (j.contains("parameters")) {
        if (!j["parameters"].is_object()) return r.Fail("parameters", "expected an object");
        for (const auto& [name, kind] : j["parameters"].items()) {
            // A value that is not a string compares unequal to both words and is refused here too.
            if (kind != "bool" && kind != "trigger") {
                return r.Fail("parameters." + name, "expected \"bool\" or \"trigger\"");
            }
            c.parameters[name] = kind == "trigger";
        }
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        return r.Fail("states", "expected a non-empty array of states");
    }
    for (size_t i = 0; i < j["states"].size(); ++i) {
        const json& s = j["states"][i];
        std::string at = "states[" + std::to_string(i) + "]";
        if (!r.Keys(s, at, {"name", "length", "loop", "speed", "events"})) return false;
        AnimationState st;
        if (!s.contains("name") || !s["name"].is_string())
            return r.Fail(at + ".name", "expected a name");
        st.name = s["name"];
        // Checked before the new state is added, so it cannot match itself.
        if (c.StateIndex(st.name) >= 0)
            return r.Fail(at + ".name", "a second state named \"" + st.name + "\"");
        // Length must be known before the events are read, as it bounds their times. A state that
        // leaves it out has length 1, so an event at 1.2 is refused.
        if (!r.Number(s, "length", at, st.length, true) ||
            !r.Number(s, "speed", at, st.speed, false)) {
            return false;
        }
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) return r.Fail(at + ".loop", "expected true or false");
            st.loop = s["loop"];
        }
        if (s.contains("events")) {
            if (!s["events"].is_array()) return r.Fail(at + ".events", "expected an array");
            for (size_t k = 0; k < s["events"].size(); ++k) {
                const json& e = s["events"][k];
                std::string eat = at + ".events[" + std::to_string(k) + "]";
                if (!r.Keys(e, eat, {"time", "name"})) return false;
                AnimationEvent ev;
                if (!e.contains("name") || !e["name"].is_string())
                    return r.Fail(eat + ".name", "expected a name");
                ev.name = e["name"];
                if (!e.contains("time")) return r.Fail(eat + ".time", "expected a time in seconds");
                if (!r.Number(e, "time", eat, ev.time, false)) return false;
                if (ev.time > st.length) return r.Fail(eat + ".time", "after the end of the clip");
                st.events.push_back(ev);
            }
            // FireEvents walks this list in order, so events crossed in one frame fire by time;
            // the stable sort keeps events at equal times in file order.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
        c.states.push_back(std::move(st));
    }
    // Left out, the default stays index 0, the first state, which exists because an empty list was
    // refused above.
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) return r.Fail("defaultState", "expected a state name");
        c.defaultState = c.StateIndex(j["defaultState"].get<std::string>());
        if (c.defaultState < 0) return r.Fail("defaultState", "no such state");
    }
    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) return r.Fail("transitions", "expected an array");
        for (size_t i = 0; i < j["transitions"].size(); ++i) {
            const json& t = j["transitions"][i];
            std::string at = "transitions[" + std::to_string(i) + "]";
            if (!r.Keys(t, at, {"from", "to", "when", "exitTime"})) return false;
            AnimationTransition tr;
            if (!t.contains("from") || !t["from"].is_string())
                return r.Fail(at + ".from", "expected a state name or \"Any\"");
            if (!t.contains("to") || !t["to"].is_string())
                return r.Fail(at + ".to", "expected a state name");
            std::string from = t["from"];
            // \"Any\" is matched before state names, so as a source it means every state even if a
            // state has that name.
            tr.from = from == "Any" ? -1 : c.StateIndex(from);
            if (from != "Any" && tr.from < 0)
                return r.Fail(at + ".from", "no state named \"" + from + "\"");
            tr.to = c.StateIndex(t["to"].get<std::string>());
            if (tr.to < 0)
                return r.Fail(at + ".to", "no state named \"" + t["to"].get<std::string>() + "\"");
            // The optional is set only when the key is present, since 0 is a real value: it lets
            // the transition fire after the first advance. Values above 1 are accepted and count
            // further passes of a looping clip.
            if (t.contains("exitTime")) {
                float exit = 0;
                if (!r.Number(t, "exitTime", at, exit, false)) return false;
                tr.exitTime = exit;
            }
            if (t.contains("when")) {
                if (!t["when"].is_object())
                    return r.Fail(at + ".when", "expected an object of parameter: value");
                for (const auto& [param, value] : t["when"].items()) {
                    // The parameter must be declared, and its declared kind decides which values
                    // are valid below.
                    auto p = c.parameters.find(param);
                    if (p == c.parameters.end())
                        return r.Fail(at + ".when." + param,
                                      "no parameter named \"" + param + "\"");
                    AnimationCondition cond{param, p->second, true};
                    if (p->second) {
                        // A trigger condition just tests that the trigger is pending and ignores
                        // the stored value, so false would have no effect and is refused.
                        if (value != true)
                            return r.Fail(at + ".when." + param, "a trigger condition is true");
                    } else {
                        if (!value.is_boolean())
                            return r.Fail(at + ".when." + param, "expected true or false");
                        cond.value = value;
                    }
                    tr.when.push_back(cond);
                }
            }
            // With no conditions the test passes trivially, so without an exit time such a
            // transition would fire whenever its state was checked.
            if (tr.when.empty() && !tr.exitTime) {
                return r.Fail(at, "a transition needs a condition (when) or an exitTime");
            }
            c.transitions.push_back(std::move(tr));
        }
    }
    return true;
}

}  // namespace

// Works on a local controller, so a failure leaves the library as it was. A name already present
// is replaced. Load before animators are created: they keep a pointer into the map and size their
// values from it once.
std::optional<ContentError> AnimationLibrary::Add(const std::string& name, const std::string& file,
                                                  const std::string& text) {
    json j;
    if (auto e = ParseJsonText(file, text, j)) return e;
    AnimationController c;
    c.name = name;
    c.file = file;
    Reader r{{file, std::nullopt}};
    if (!ParseController(j, r, c)) return r.error;
    // Has to run before the controller is stored: until then the conditions have index -1, which
    // never holds, and byState is empty.
    c.Resolve();
    controllers_[name] = std::move(c);
    return std::nullopt;
}

// The file name without its extension becomes the controller's name, so hider.json is found as
// \"hider\". Controllers added before a bad file stay in the library, and a missing folder loads
// nothing without an error.
std::optional<ContentError> AnimationLibrary::LoadDirectory(const std::filesystem::path& dir) {
    for (const auto& path : SortedJsonFiles(dir)) {
        std::string problem;
        const std::optional<std::string> text = ReadFile(path, &problem);
        if (!text) return ContentError{path.string(), "", problem};
        if (auto e = Add(path.stem().string(), path.string(), *text)) return e;
    }
    return std::nullopt;
}

// The pointer leads into a map node, so adding other controllers does not move it. Null means no
// such name.
const AnimationController* AnimationLibrary::Find(std::string_view name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : &it->second;
}

}  // namespace vorla
