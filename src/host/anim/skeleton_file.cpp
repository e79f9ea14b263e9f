/*
 * Reads skeleton JSON into bones and clips, with bone names turned into indexes. ParseSkeleton
 * takes the size, then the bones, then the clips, because a clip's tracks look their bones up by
 * name. Each helper checks one entry and appends it only when all of it passed. The first problem
 * stops the whole parse, and the caller's data is replaced only on success.
 */
#include "host/anim/skeleton_file.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/anim/json_files.h"

namespace vorla {

using nlohmann::json;

namespace {

// These checks take the value itself and its full path for messages, so a missing key is the
// caller's concern.
struct Reader : FirstContentError {
    // Avoids a leading dot at the root: \"\" and \"size\" give \"size\", while \"bones[2]\" and
    // \"size\" give \"bones[2].size\".
    static std::string At(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }
    bool Keys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
        if (!j.is_object()) return Fail(where, "expected an object");
        for (const auto& item : j.items()) {
            const std::string& k = item.key();
            if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return k == key; }))
                return Fail(At(where, k), "unknown key");
        }
        return true;
    }
    // The limit is tested on the double, before narrowing, so the cast cannot overflow to
    // infinity. Negative numbers pass; callers that need a sign or a narrower range test it
    // themselves.
    bool Number(const json& j, const std::string& where, float& out) {
        if (!j.is_number()) return Fail(where, "expected a number");
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::abs(v) > 1e6) return Fail(where, "out of range");
        out = static_cast<float>(v);
        return true;
    }
    // [x, y], or one number for both when `both` allows it.
    bool Pair(const json& j, const std::string& where, Vec2& out, bool both) {
        if (both && j.is_number()) {
            float v = 0;
            if (!Number(j, where, v)) return false;
            // A single 2 becomes 2, 2, a uniform value.
            out = {v, v};
            return true;
        }
        if (!j.is_array() || j.size() != 2)
            return Fail(where, both ? "expected a number or [x, y]" : "expected [x, y]");
        // Each element is checked under its own path, so an error names position[1] rather than
        // the whole pair. The first number may already be written when the second fails.
        return Number(j[0], where + "[0]", out.x) && Number(j[1], where + "[1]", out.y);
    }
    // Callers pass a null value for an absent name, so absent, empty and non-text names all end in
    // the same message.
    bool Name(const json& j, const std::string& where, std::string& out) {
        if (!j.is_string() || j.get<std::string>().empty()) return Fail(where, "expected a name");
        out = j.get<std::string>();
        return true;
    }
    bool Colour(const json& j, const std::string& where, Color& out) {
        // Anything but a string becomes empty and fails the length test, which also guards the
        // read of s[0].
        const std::string s = j.is_string() ? j.get<std::string>() : std::string();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return Fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // The digits were checked above, so stoi cannot throw here. For \"#ff8000\" the bytes 255,
        // 128 and 0 become 1, about 0.502 and 0, and alpha is 1 because the text has 7 characters.
        auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        out = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        return true;
    }
};

// Builds the bone locally and adds it last, so the duplicate and parent lookups see just the bones
// before it. Optional keys left out keep the defaults of SkeletonBone.
bool ParseBone(const json& b, const std::string& at, Reader& r, SkeletonData& s) {
    if (!r.Keys(b, at,
                {"name", "parent", "position", "rotation", "scale", "alpha", "sprite", "size",
                 "pivot", "color"}))
        return false;
    SkeletonBone bone;
    if (!r.Name(b.value("name", json()), at + ".name", bone.name)) return false;
    if (s.BoneIndex(bone.name) >= 0)
        return r.Fail(at + ".name", "a second bone named \"" + bone.name + "\"");
    if (b.contains("parent")) {
        std::string parent;
        if (!r.Name(b["parent"], at + ".parent", parent)) return false;
        // A bone that names itself or a later bone is not found, so a parent's index is lower than
        // its child's and the hierarchy cannot contain a cycle.
        bone.parent = s.BoneIndex(parent);
        // Parents first: the list is the drawing order and each pose is built in one pass.
        if (bone.parent < 0)
            return r.Fail(at + ".parent", "no bone named \"" + parent + "\" before this one");
    }
    if (b.contains("position") && !r.Pair(b["position"], at + ".position", bone.rest.position, false))
        return false;
    if (b.contains("rotation") && !r.Number(b["rotation"], at + ".rotation", bone.rest.rotation))
        return false;
    // Scale may be one number for both axes; position, size and pivot must be pairs.
    if (b.contains("scale") && !r.Pair(b["scale"], at + ".scale", bone.rest.scale, true))
        return false;
    if (b.contains("alpha")) {
        if (!r.Number(b["alpha"], at + ".alpha", bone.rest.alpha)) return false;
        if (bone.rest.alpha < 0 || bone.rest.alpha > 1) return r.Fail(at + ".alpha", "expected 0 to 1");
    }
    if (b.contains("sprite")) {
        if (!r.Name(b["sprite"], at + ".sprite", bone.sprite)) return false;
        // The rule runs one way: a size without a sprite is accepted.
        if (!b.contains("size")) return r.Fail(at + ".size", "a bone with a sprite needs its size");
    }
    if (b.contains("size")) {
        if (!r.Pair(b["size"], at + ".size", bone.size, false)) return false;
        if (!(bone.size.x > 0 && bone.size.y > 0)) return r.Fail(at + ".size", "must be more than 0");
    }
    if (b.contains("pivot") && !r.Pair(b["pivot"], at + ".pivot", bone.pivot, false)) return false;
    if (b.contains("color") && !r.Colour(b["color"], at + ".color", bone.color)) return false;
    s.bones.push_back(std::move(bone));
    return true;
}

// Names are matched exactly, including case. A value that is not a string skips the search and
// gets the same error as an unknown name.
bool ParseEase(const json& j, const std::string& where, Reader& r, Ease& out) {
    static const std::pair<const char*, Ease> kNames[] = {
        {"linear", Ease::Linear}, {"in", Ease::In},     {"out", Ease::Out},
        {"inOut", Ease::InOut},   {"back", Ease::Back}, {"step", Ease::Step}};
    if (j.is_string()) {
        for (const auto& [name, ease] : kNames) {
            if (j.get<std::string>() == name) {
                out = ease;
                return true;
            }
        }
    }
    return r.Fail(where, "expected \"linear\", \"in\", \"out\", \"inOut\", \"back\" or \"step\"");
}

// Reads one channel of one bone. Keys must already stand in time order and are not sorted here:
// times 0, 0.5, 0.5, 1 pass in a clip of 1 second, while 0.5 followed by 0.4 is refused. An empty
// list is an error; a channel without keys is left out of the file instead.
bool ParseTrack(const json& keys, const std::string& at, BoneChannel channel, float duration,
                Reader& r, SkeletonTrack& track) {
    if (!keys.is_array() || keys.empty()) return r.Fail(at, "expected a non-empty array of keys");
    track.channel = channel;
    // Move and scale carry two numbers. Rotate and alpha carry one, stored in value.x, with y left
    // at its default.
    const bool pair = channel == BoneChannel::Move || channel == BoneChannel::Scale;
    for (size_t k = 0; k < keys.size(); ++k) {
        const json& key = keys[k];
        const std::string kat = at + "[" + std::to_string(k) + "]";
        if (!r.Keys(key, kat, {"time", "value", "ease"})) return false;
        SkeletonKey sk;
        if (!key.contains("time")) return r.Fail(kat + ".time", "expected a time in seconds");
        if (!r.Number(key["time"], kat + ".time", sk.time)) return false;
        // Both ends are allowed, so a key may sit exactly on the clip's duration.
        if (sk.time < 0 || sk.time > duration)
            return r.Fail(kat + ".time", "outside the clip (0 to its duration)");
        if (!track.keys.empty() && sk.time < track.keys.back().time)
            return r.Fail(kat + ".time", "before the key above it");
        if (!key.contains("value")) return r.Fail(kat + ".value", "expected a value");
        if (pair) {
            // The last argument permits the single-number form for scale; a move needs both
            // numbers.
            if (!r.Pair(key["value"], kat + ".value", sk.value, channel == BoneChannel::Scale))
                return false;
        } else {
            if (!r.Number(key["value"], kat + ".value", sk.value.x)) return false;
            if (channel == BoneChannel::Alpha && (sk.value.x < 0 || sk.value.x > 1))
                return r.Fail(kat + ".value", "expected 0 to 1");
        }
        // An omitted ease keeps the default of SkeletonKey.
        if (key.contains("ease") && !ParseEase(key["ease"], kat + ".ease", r, sk.ease)) return false;
        track.keys.push_back(sk);
    }
    return true;
}

// Needs the bones to be complete, since tracks store a bone's index. The clip joins the skeleton
// at the very end, so the duplicate test does not meet the clip itself.
bool ParseClip(const json& c, const std::string& at, Reader& r, SkeletonData& s) {
    if (!r.Keys(c, at, {"name", "duration", "bones", "events"})) return false;
    SkeletonClip clip;
    if (!r.Name(c.value("name", json()), at + ".name", clip.name)) return false;
    if (s.FindClip(clip.name) != nullptr)
        return r.Fail(at + ".name", "a second clip named \"" + clip.name + "\"");
    if (!c.contains("duration")) return r.Fail(at + ".duration", "expected seconds");
    if (!r.Number(c["duration"], at + ".duration", clip.duration)) return false;
    // Tested before tracks and events are read, as both use the duration as their upper bound.
    if (!(clip.duration > 0)) return r.Fail(at + ".duration", "must be more than 0");
    if (c.contains("bones")) {
        if (!c["bones"].is_object()) return r.Fail(at + ".bones", "expected an object of bone names");
        // The JSON library iterates an object by sorted key, so tracks come out by bone name,
        // whatever order the file uses.
        for (const auto& [boneName, channels] : c["bones"].items()) {
            const std::string bat = at + ".bones." + boneName;
            const int bone = s.BoneIndex(boneName);
            if (bone < 0) return r.Fail(bat, "no bone named \"" + boneName + "\"");
            if (!r.Keys(channels, bat, {"move", "rotate", "scale", "alpha"})) return false;
            static const std::pair<const char*, BoneChannel> kChannels[] = {
                {"move", BoneChannel::Move},
                {"rotate", BoneChannel::Rotate},
                {"scale", BoneChannel::Scale},
                {"alpha", BoneChannel::Alpha}};
            // Goes through the table and not the file, so a bone's tracks are added as move,
            // rotate, scale, alpha. A channel that is absent makes no track.
            for (const auto& [key, channel] : kChannels) {
                if (!channels.contains(key)) continue;
                SkeletonTrack track;
                track.bone = bone;
                if (!ParseTrack(channels[key], bat + "." + key, channel, clip.duration, r, track))
                    return false;
                clip.tracks.push_back(std::move(track));
            }
        }
    }
    if (c.contains("events")) {
        if (!c["events"].is_array()) return r.Fail(at + ".events", "expected an array");
        for (size_t k = 0; k < c["events"].size(); ++k) {
            const json& e = c["events"][k];
            const std::string eat = at + ".events[" + std::to_string(k) + "]";
            if (!r.Keys(e, eat, {"time", "name"})) return false;
            SkeletonEvent ev;
            if (!r.Name(e.value("name", json()), eat + ".name", ev.name)) return false;
            if (!e.contains("time")) return r.Fail(eat + ".time", "expected a time in seconds");
            if (!r.Number(e["time"], eat + ".time", ev.time)) return false;
            // Zero and the duration itself are both valid: in a clip of 2 seconds an event at 2
            // passes and one at 2.1 does not.
            if (ev.time < 0 || ev.time > clip.duration)
                return r.Fail(eat + ".time", "outside the clip (0 to its duration)");
            clip.events.push_back(ev);
        }
        // Events, unlike track keys, may be written in any order. The stable sort keeps those at
        // equal times as the file has them.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    s.clips.push_back(std::move(clip));
    return true;
}

}  // namespace

// Returns the first problem, or nothing on success. Text that is not valid JSON is reported before
// any skeleton rule is applied.
std::optional<ContentError> ParseSkeleton(const std::string& name, const std::string& file,
                                          const std::string& text, SkeletonData& out) {
    json j;
    if (auto e = ParseJsonText(file, text, j)) return e;
    Reader r{{file, std::nullopt}};
    SkeletonData s;
    s.name = name;
    s.file = file;
    // A lambda lets each failing check simply return false, with one place below handing back the
    // error that the reader kept.
    auto parse = [&] {
        if (!r.Keys(j, "", {"size", "bones", "clips"})) return false;
        if (j.contains("size")) {
            if (!r.Pair(j["size"], "size", s.size, false)) return false;
            if (!(s.size.x > 0 && s.size.y > 0)) return r.Fail("size", "must be more than 0");
        }
        if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty())
            return r.Fail("bones", "expected a non-empty array of bones");
        // Runs through all bones before the first clip, wherever the two keys stand in the file.
        for (size_t i = 0; i < j["bones"].size(); ++i) {
            if (!ParseBone(j["bones"][i], "bones[" + std::to_string(i) + "]", r, s)) return false;
        }
        if (j.contains("clips")) {
            if (!j["clips"].is_array()) return r.Fail("clips", "expected an array of clips");
            for (size_t i = 0; i < j["clips"].size(); ++i) {
                if (!ParseClip(j["clips"][i], "clips[" + std::to_string(i) + "]", r, s))
                    return false;
            }
        }
        return true;
    };
    if (!parse()) return r.error;
    // Reached only after a full parse, so on failure `out` keeps what it held.
    out = std::move(s);
    return std::nullopt;
}

// Stops at the first file that cannot be read or parsed; skeletons added before it remain in
// `out`. A missing folder counts as an empty one and gives no error.
std::optional<ContentError> LoadSkeletons(const std::filesystem::path& dir, SkeletonLibrary& out) {
    for (const auto& path : SortedJsonFiles(dir)) {
        std::string problem;
        const std::optional<std::string> text = ReadFile(path, &problem);
        if (!text) return ContentError{path.string(), "", problem};
        SkeletonData data;
        // The skeleton is named after its file without the extension, and the full path is kept
        // for messages.
        if (auto e = ParseSkeleton(path.stem().string(), path.string(), *text, data)) return e;
        out.Add(std::move(data));
    }
    return std::nullopt;
}

}  // namespace vorla
