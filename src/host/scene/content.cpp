/*
 * Turns the assets folder's JSON into blueprints and blueprints into live object trees. Text is
 * parsed and checked against the component registry and the settings, so the settings must be in
 * place before a scene or template is parsed. The resulting blueprint keeps object references as
 * paths, and each field remembers its place in the file; building creates the objects first and
 * only then turns paths into pointers. Loading a folder runs each file through reading, parsing, a
 * template name check and a trial build before storing it. Failures travel as an optional
 * ContentError, where an empty optional means success, and work stops at the first one.
 */
#include "host/scene/content.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/host_access.h"
#include "core/scene_object.h"

namespace vorla {

using nlohmann::json;

// With a place, the line reads "a.json: objects[0].name: reason"; with an empty `where`, the
// middle part and its colon are dropped.
std::string ContentError::Line() const {
    // A name out of a file may hold anything; the line stays one line.
    const std::string r = Printable(reason, 400);
    return where.empty() ? file + ": " + r : file + ": " + Printable(where, 200) + ": " + r;
}

// A layer's number is its position in the settings list, so reordering that list renumbers the
// layers. A repeated name gives the first position, and an unknown one gives -1, which the parser
// turns into an error.
int ContentSettings::LayerIndex(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Names a JSON value's kind for the "got ..." part of an error. Whole and fractional numbers read
// the same, so 1.5 in an Int field is reported as "expected a whole number, got a number".
std::string KindOfJson(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a number";
        default:
            return "an unknown value";
    }
}

}  // namespace

// Returns the file's bytes, or nothing with the reason in `problem`. `problem` may be null when
// the caller has no use for the reason, and it is left alone on success.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<std::string> {
        if (problem != nullptr) *problem = std::move(why);
        return std::nullopt;
    };
    // The error_code form keeps a failed lookup from throwing; a missing path then shows up as a
    // status that does not exist. The status follows symbolic links, so a link to a regular file
    // is accepted.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return fail(std::string(kNoSuchFile));
    if (std::filesystem::is_directory(status)) return fail("is a directory, not a file");
    // A device or a pipe may never end.
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string(kNoSuchFile));
    std::string text;
    char buf[65536];
    // The last chunk is usually short, which makes read() fail although it delivered bytes; the
    // gcount() test keeps that tail. A file of 70000 bytes comes as 65536, then 4464, then 0,
    // which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so memory use stays within one chunk of the limit even if the
        // file grows while it is read. A file of exactly the limit passes.
        if (text.size() > kMaxInputBytes) {
            return fail("larger than " + std::to_string(kMaxInputBytes >> 20) +
                        " MB, the most an input file may hold");
        }
    }
    // Reaching the end sets only the fail and end flags, while bad() means the read itself broke.
    // Without this test a text cut short would be returned as the whole file.
    if (in.bad()) return fail(std::string(kNoSuchFile));
    return text;
}

// Escapes control characters so that the result stays on one line. `max` counts bytes of the
// input, not of the output, which can be longer because one byte may become four characters. A
// backslash is not escaped, so the result is for reading and cannot be turned back.
std::string Printable(std::string_view text, size_t max) {
    std::string out;
    const std::string_view shown = text.substr(0, max);
    // The unsigned type matters: where char is signed, a byte from 0x80 up would be negative, pass
    // the `c < 0x20` test and break the hex lookup. As it is, such bytes are copied unchanged,
    // which keeps UTF-8 letters readable.
    for (unsigned char c : shown) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // The high four bits come first, then the low four: 0x1b gives 1 and 11, written as
            // \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // Tells the reader that text was cut and how long it was: 500 bytes with a `max` of 400 end in
    // "... (500 bytes)".
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

namespace {

// Turns a byte position counted from 1 into "line:column", both from 1, with columns counted in
// bytes. Only the characters before the position are walked: in "{", newline, space, "x", position
// 4 gives 2:2.
std::string LineColumn(const std::string& text, size_t byte) {
    // An error at the end of the input can lie past the last byte, so the position is pulled back
    // into the text. Position 0 and an empty text both give 1:1, since the loop tests `i + 1 <
    // byte` and never subtracts from zero.
    byte = std::min(byte, text.size());
    int line = 1;
    int column = 1;
    for (size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// nlohmann's texts read "[json.exception.KIND.N] ...: reason"; keep only the reason, since we
// print the position.
std::string ReasonOf(const std::string& what) {
    // Only the first ": " is a cut; later ones belong to the reason. A text without one is kept
    // whole.
    size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

// Turns the library's exceptions into a ContentError, so callers only test the result. `out` is
// assigned only when the whole text has parsed. parse_error derives from json::exception, so its
// handler has to come first or its byte position would go unused.
std::optional<ContentError> ParseJsonText(const std::string& file, const std::string& text,
                                          json& out) {
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        return ContentError{file, LineColumn(text, e.byte), "invalid JSON: " + ReasonOf(e.what())};
    } catch (const json::exception& e) {
        // A number beyond a double (1e999) is refused by the library with no position; its
        // message quotes the token, and the first place the token stands is where it is.
        const std::string what = e.what();
        // Takes what stands between the first two single quotes of the message. For the text
        // [1e999] the token is 1e999, found at offset 1, which as position 2 gives 1:2. If no
        // token is found, the place stays 1:1.
        std::string token;
        const size_t open = what.find('\'');
        if (open != std::string::npos) {
            const size_t close = what.find('\'', open + 1);
            if (close != std::string::npos) token = what.substr(open + 1, close - open - 1);
        }
        std::string where = "1:1";
        if (!token.empty()) {
            if (const size_t at = text.find(token); at != std::string::npos) {
                where = LineColumn(text, at + 1);
            }
        }
        // Id 406 is the library's number overflow error. Other errors, or one whose token could
        // not be cut out, keep the library's own reason.
        const std::string reason =
            e.id == 406 && !token.empty() ? "number out of range: " + token : ReasonOf(what);
        return ContentError{file, where, "invalid JSON: " + reason};
    }
    return std::nullopt;
}

namespace {

std::optional<ContentError> ParseJson(const std::string& file, const std::string& text, json& out) {
    return ParseJsonText(file, text, out);
}

// Checks one file's JSON and fills blueprints from it, going down from objects to components to
// field values. Each level adds its own step to `where`, as in objects[0].children[2].name, so an
// error names its exact place.
class Parser {
public:
    Parser(const ComponentRegistry& registry, const ContentSettings& settings,
           const std::string& file)
        : registry_(registry), settings_(settings), file_(file) {}

    // Calls itself for children and returns the first error met. `out` may be half filled by then,
    // so a caller must drop it on an error, as the callers here do by parsing into a local.
    std::optional<ContentError> Object(const json& j, const std::string& where,
                                       ObjectBlueprint& out) {
        if (!j.is_object()) return Error(where, "expected an object, got " + KindOfJson(j));
        // The error text below repeats this list, so a new key has to be added in both places and
        // then read further down. Unknown keys are refused because a misspelt one would otherwise
        // be dropped silently and leave a default in force.
        static const char* kKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                      "rotation", "scale", "components", "children"};
        for (const auto& [key, value] : j.items()) {
            if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
                return Error(where + "." + key,
                             "unknown key (expected one of name, tag, layer, "
                             "active, position, rotation, scale, components, "
                             "children)");
            }
        }
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
            return Error(where + ".name", "every object needs a non-empty name");
        }
        out.name = j["name"];
        // Paths in reference fields are split at '/' when a blueprint is built, so a root whose
        // name held one could never be matched.
        if (out.name.find('/') != std::string::npos) {
            return Error(where + ".name", "an object name may not contain '/'");
        }
        // A missing tag leaves the blueprint's default in place, and that default is not checked
        // against the settings list. Only a tag written in the file has to be listed there.
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return Error(where + ".tag", "expected a string");
            out.tag = j["tag"];
            const auto& tags = settings_.tags;
            if (std::find(tags.begin(), tags.end(), out.tag) == tags.end()) {
                return Error(where + ".tag",
                             "unknown tag \"" + out.tag + "\" (add it to settings.json)");
            }
        }
        if (j.contains("layer")) {
            if (!j["layer"].is_string()) return Error(where + ".layer", "expected a layer name");
            out.layer = settings_.LayerIndex(j["layer"].get<std::string>());
            if (out.layer < 0) {
                return Error(where + ".layer", "unknown layer \"" + j["layer"].get<std::string>() +
                                                   "\" (add it to settings.json)");
            }
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return Error(where + ".active", "expected a bool");
            out.active = j["active"];
        }
        // The file gives rotation as three Euler angles, while the blueprint holds a quaternion,
        // so the angles go through a local first. Missing position and scale keep the blueprint's
        // own defaults, because Vector leaves its output alone when the key is absent.
        Vec3 euler;
        if (auto e = Vector(j, "position", where, out.position)) return e;
        if (auto e = Vector(j, "rotation", where, euler)) return e;
        if (auto e = Vector(j, "scale", where, out.scale)) return e;
        out.rotation = Quat::Euler(euler);
        if (j.contains("components")) {
            const json& cs = j["components"];
            if (!cs.is_array()) return Error(where + ".components", "expected an array");
            // File order is kept, because Build later pairs blueprint component i with the built
            // object's component i. The same holds for the children below, which are also matched
            // by index.
            for (size_t i = 0; i < cs.size(); ++i) {
                ComponentBlueprint c;
                if (auto e =
                        Component(cs[i], where + ".components[" + std::to_string(i) + "]", c)) {
                    return e;
                }
                out.components.push_back(std::move(c));
            }
        }
        if (j.contains("children")) {
            const json& ch = j["children"];
            if (!ch.is_array()) return Error(where + ".children", "expected an array");
            for (size_t i = 0; i < ch.size(); ++i) {
                ObjectBlueprint child;
                if (auto e = Object(ch[i], where + ".children[" + std::to_string(i) + "]", child)) {
                    return e;
                }
                out.children.push_back(std::move(child));
            }
        }
        return std::nullopt;
    }

private:
    std::optional<ContentError> Error(const std::string& where, const std::string& reason) const {
        return ContentError{file_, where, reason};
    }

    // A missing key is success and leaves `out` unchanged. When present, the value must be exactly
    // three numbers, whole or fractional; nothing is written unless all three fit.
    std::optional<ContentError> Vector(const json& j, const char* key, const std::string& where,
                                       Vec3& out) const {
        if (!j.contains(key)) return std::nullopt;
        const json& v = j[key];
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
            return Error(where + "." + key, "expected [x, y, z]");
        }
        out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        return std::nullopt;
    }

    // Finds the registered type first, since the fields can be checked only against that type's
    // own list.
    std::optional<ContentError> Component(const json& j, const std::string& where,
                                          ComponentBlueprint& out) const {
        if (!j.is_object()) return Error(where, "expected an object, got " + KindOfJson(j));
        for (const auto& [key, value] : j.items()) {
            if (key != "type" && key != "fields") {
                return Error(where + "." + key, "unknown key (expected type or fields)");
            }
        }
        if (!j.contains("type") || !j["type"].is_string()) {
            return Error(where + ".type", "every component needs a type name");
        }
        const std::string type = j["type"];
        // The blueprint keeps this pointer, and the FieldInfo pointers below, and Build creates
        // and assigns through them. What they point to must therefore outlive the blueprint.
        out.entry = registry_.Find(type);
        if (out.entry == nullptr)
            return Error(where + ".type", "unknown component type \"" + type + "\"");
        if (!j.contains("fields")) return std::nullopt;
        const json& fields = j["fields"];
        if (!fields.is_object()) return Error(where + ".fields", "expected an object");
        // Only fields written in the file get an entry, so Build leaves the others as the new
        // component set them. An empty array does get an entry, with no values, and so is assigned
        // as an empty list.
        for (const auto& [name, value] : fields.items()) {
            std::string at = where + ".fields." + name;
            const FieldInfo* info = out.entry->Field(name);
            if (info == nullptr) return Error(at, type + " has no field \"" + name + "\"");
            FieldBlueprint f;
            f.info = info;
            // The place is kept because Build finds bad references after the JSON is gone and
            // still has to say where they stand.
            f.where = at;
            if (info->array) {
                if (!value.is_array())
                    return Error(at, "expected an array, got " + KindOfJson(value));
                for (size_t i = 0; i < value.size(); ++i) {
                    RawValue raw;
                    if (auto e = Scalar(*info, value[i], at + "[" + std::to_string(i) + "]", raw))
                        return e;
                    f.values.push_back(std::move(raw));
                }
            } else {
                RawValue raw;
                if (auto e = Scalar(*info, value, at, raw)) return e;
                // A field that is not an array ends up with exactly one value.
                f.values.push_back(std::move(raw));
            }
            out.fields.push_back(std::move(f));
        }
        return std::nullopt;
    }

    // Checks one value against the field's kind and stores it in the matching form. Arrays are
    // taken apart by the caller, so here `info` describes a single element and `at` already
    // carries its index.
    std::optional<ContentError> Scalar(const FieldInfo& info, const json& v, const std::string& at,
                                       RawValue& out) const {
        auto expected = [&](const std::string& what) {
            return Error(at, "expected " + what + ", got " + KindOfJson(v));
        };
        // Reads exactly `n` numbers. On false, `dst` may be partly written, so callers use it only
        // after true.
        auto numbers = [&](size_t n, float* dst) {
            if (!v.is_array() || v.size() != n) return false;
            for (size_t i = 0; i < n; ++i) {
                if (!v[i].is_number()) return false;
                dst[i] = v[i].get<float>();
            }
            return true;
        };
        switch (info.kind) {
            case FieldKind::Float:
                if (!v.is_number()) return expected("a number");
                out = v.get<double>();
                return std::nullopt;
            case FieldKind::Int: {
                // True for signed and unsigned whole numbers alike. A value written as 3.0 is
                // parsed as a float and is refused.
                if (!v.is_number_integer()) return expected("a whole number");
                // Large unsigned values need their own branch: read as int64_t,
                // 18446744073709551615 would become -1 and could pass the range check.
                double n = v.is_number_unsigned() ? static_cast<double>(v.get<uint64_t>())
                                                  : static_cast<double>(v.get<int64_t>());
                if (n < info.minValue || n > info.maxValue) {
                    // Prints limits in full digits; a stream's default format would show
                    // 2147483647 as 2.14748e+09.
                    auto whole = [](double d) {
                        std::ostringstream s;
                        s << std::fixed << std::setprecision(0) << d;
                        return s.str();
                    };
                    return Error(at, "expected a whole number from " + whole(info.minValue) +
                                         " to " + whole(info.maxValue) + ", got " + v.dump());
                }
                out = n;
                return std::nullopt;
            }
            case FieldKind::Bool:
                if (!v.is_boolean()) return expected("true or false");
                out = v.get<bool>();
                return std::nullopt;
            case FieldKind::String:
                if (!v.is_string()) return expected("a string");
                out = v.get<std::string>();
                return std::nullopt;
            case FieldKind::Vec2: {
                float f[2];
                if (!numbers(2, f)) return expected("[x, y]");
                out = Vec2(f[0], f[1]);
                return std::nullopt;
            }
            case FieldKind::Vec3: {
                float f[3];
                if (!numbers(3, f)) return expected("[x, y, z]");
                out = Vec3(f[0], f[1], f[2]);
                return std::nullopt;
            }
            case FieldKind::Color:
                return ColorValue(v, at, out);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                // Null stands for no reference and is kept as an empty path, which Build turns
                // into a null pointer. An empty string ends the same way.
                if (v.is_null()) {
                    out = ObjectPath{};
                    return std::nullopt;
                }
                // Only the form is checked here. Whether the path leads to an object can be told
                // only once the whole tree exists, so Build does that.
                if (!v.is_string()) return expected("an object path or null");
                out = ObjectPath{v.get<std::string>()};
                return std::nullopt;
            case FieldKind::Template:
                if (v.is_null()) {
                    out = TemplateRef{};
                    return std::nullopt;
                }
                // Unlike an object path, an empty template name is refused; null is the one way to
                // write "no template". Whether the name exists is checked apart from parsing.
                if (!v.is_string() || v.get<std::string>().empty())
                    return expected("a template name or null");
                out = TemplateRef{v.get<std::string>()};
                return std::nullopt;
        }
        // Reached only by a kind the switch does not list, so a new FieldKind gives an error
        // instead of an unset value.
        return Error(at, "unsupported field kind");
    }

    std::optional<ContentError> ColorValue(const json& v, const std::string& at,
                                           RawValue& out) const {
        const char* what = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1";
        if (v.is_string()) {
            std::string s = v;
            // The lengths count the '#', so 7 means three byte pairs and 9 adds alpha. Testing
            // every character here ensures that std::stoi below gets two hex digits and cannot
            // throw.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
                s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                return Error(at, std::string("expected ") + what);
            }
            // Reads two hex digits and scales 0..255 to 0..1. "#ff8000" gives 255, 128 and 0, so
            // about 1, 0.502 and 0, with alpha 1 because the string has no fourth pair.
            auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
            out = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
            return std::nullopt;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
            std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
            out = Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                        v.size() == 4 ? v[3].get<float>() : 1.0f);
            return std::nullopt;
        }
        return Error(at, std::string("expected ") + what + ", got " + KindOfJson(v));
    }

    // All three are references, so a parser must not outlive them. ContentLibrary::Parse makes one
    // on the stack for each file.
    const ComponentRegistry& registry_;
    const ContentSettings& settings_;
    const std::string& file_;
};

// Settings missing from the file keep whatever `out` held before the call. The closing checks on
// layers and tags look at the final lists, so they cover values the file did not give.
std::optional<ContentError> ParseSettings(const std::string& file, const std::string& text,
                                          ContentSettings& out) {
    json j;
    if (auto e = ParseJson(file, text, j)) return e;
    if (!j.is_object()) return ContentError{file, "", "expected an object"};
    // Replaces the whole list and does not add to it; a missing key leaves the list as it was.
    auto names = [&](const char* key,
                     std::vector<std::string>& dst) -> std::optional<ContentError> {
        if (!j.contains(key)) return std::nullopt;
        const json& v = j[key];
        if (!v.is_array() ||
            !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_string(); })) {
            return ContentError{file, key, "expected an array of names"};
        }
        dst = v.get<std::vector<std::string>>();
        return std::nullopt;
    };
    for (const auto& [key, value] : j.items()) {
        if (key != "startScene" && key != "packageId" && key != "layers" && key != "tags") {
            return ContentError{file, key, "unknown setting"};
        }
    }
    if (j.contains("startScene")) {
        if (!j["startScene"].is_string())
            return ContentError{file, "startScene", "expected a scene name"};
        out.startScene = j["startScene"];
    }
    if (j.contains("packageId")) {
        if (!j["packageId"].is_string())
            return ContentError{file, "packageId", "expected a string"};
        out.packageId = j["packageId"];
    }
    if (auto e = names("layers", out.layers)) return e;
    if (auto e = names("tags", out.tags)) return e;
    // Layers are stored by index, so this fixes index 0 as "Default" for whatever relies on that
    // number.
    if (out.layers.empty() || out.layers[0] != "Default") {
        return ContentError{file, "layers", "the first layer must be \"Default\""};
    }
    // Lets content use "Untagged" without listing it: ["Enemy"] becomes ["Untagged", "Enemy"]. A
    // list that already has it keeps its order.
    if (std::find(out.tags.begin(), out.tags.end(), "Untagged") == out.tags.end()) {
        out.tags.insert(out.tags.begin(), "Untagged");
    }
    return std::nullopt;
}

// Walks an object tree in build order (parents first), matching blueprints to objects.
void ForEachObject(const std::vector<ObjectBlueprint>& bps, const std::vector<SceneObject*>& objs,
                   const std::function<void(const ObjectBlueprint&, SceneObject&)>& fn) {
    // Pairs the two trees purely by index, so `objs` must have at least as many entries as `bps`,
    // in the same order, at every level. That holds for a tree just built from these blueprints,
    // before its children are added to, removed or reordered.
    for (size_t i = 0; i < bps.size(); ++i) {
        fn(bps[i], *objs[i]);
        ForEachObject(bps[i].children, objs[i]->Children(), fn);
    }
}

}  // namespace

// A template file is a single object, and its errors start at "object"; a scene file wraps a list
// of roots in "objects". On an error `out` may be half filled, so callers pass a local and store
// it only on success.
std::optional<ContentError> ContentLibrary::Parse(const std::string& name, const std::string& file,
                                                  const std::string& text, bool isTemplate,
                                                  Blueprint& out) {
    json j;
    if (auto e = ParseJson(file, text, j)) return e;
    out.name = name;
    out.file = file;
    out.isTemplate = isTemplate;
    Parser parser(registry_, settings_, file);
    if (isTemplate) {
        ObjectBlueprint root;
        if (auto e = parser.Object(j, "object", root)) return e;
        out.roots.push_back(std::move(root));
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        return ContentError{file, "", "a scene file is an object with an array \"objects\""};
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "objects") return ContentError{file, key, "unknown key (expected objects)"};
    }
    const json& objs = j["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        ObjectBlueprint root;
        if (auto e = parser.Object(objs[i], "objects[" + std::to_string(i) + "]", root)) return e;
        out.roots.push_back(std::move(root));
    }
    return std::nullopt;
}

// Parses into a local, so a bad text leaves a stored scene of the same name untouched, while a
// good one replaces it. Template names and object paths are not checked here; CheckTemplateNames
// and Build report those.
std::optional<ContentError> ContentLibrary::AddScene(const std::string& name,
                                                     const std::string& file,
                                                     const std::string& text) {
    Blueprint bp;
    if (auto e = Parse(name, file, text, false, bp)) return e;
    scenes_[name] = std::move(bp);
    return std::nullopt;
}

std::optional<ContentError> ContentLibrary::AddTemplate(const std::string& name,
                                                        const std::string& file,
                                                        const std::string& text) {
    Blueprint bp;
    if (auto e = Parse(name, file, text, true, bp)) return e;
    templates_[name] = std::move(bp);
    return std::nullopt;
}

// Stores a ready blueprint under its own name, replacing an earlier one. Nothing is checked at
// this point; a bad object path shows up as an error from Build.
void ContentLibrary::AddSceneBlueprint(Blueprint blueprint) {
    std::string name = blueprint.name;
    scenes_[name] = std::move(blueprint);
}

// Returns a pointer to the library's own entry, or null for an unknown name. Adding a scene with
// the same name writes over that entry.
const Blueprint* ContentLibrary::Scene(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

const Blueprint* ContentLibrary::Template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

namespace {

// Walks the whole tree, parents first, and keeps only the first error. `known` is passed in
// because the two callers ask different things: one looks at stored templates, the other at the
// names of files still to be parsed.
std::optional<ContentError> FirstUnknownTemplate(
    const Blueprint& bp, const std::function<bool(const std::string&)>& known) {
    std::optional<ContentError> error;
    std::function<void(const ObjectBlueprint&)> visit = [&](const ObjectBlueprint& o) {
        for (const auto& c : o.components) {
            for (const auto& f : c.fields) {
                for (size_t vi = 0; vi < f.values.size(); ++vi) {
                    const auto* t = std::get_if<TemplateRef>(&f.values[vi]);
                    // Values of other kinds give a null pointer here, and an empty reference means
                    // no template, so both are passed over.
                    if (!error && t != nullptr && !t->Empty() && !known(t->name)) {
                        std::string at =
                            f.info->array ? f.where + "[" + std::to_string(vi) + "]" : f.where;
                        error = ContentError{bp.file, at, "no template named \"" + t->name + "\""};
                    }
                }
            }
        }
        for (const auto& child : o.children)
            visit(child);
    };
    for (const auto& root : bp.roots)
        visit(root);
    return error;
}

}  // namespace

// Asks only about templates already stored, so it gives a useful answer once the templates the
// blueprint names have been added.
std::optional<ContentError> ContentLibrary::CheckTemplateNames(const Blueprint& bp) const {
    return FirstUnknownTemplate(bp,
                                [this](const std::string& n) { return Template(n) != nullptr; });
}

std::optional<ContentError> LoadContentSettings(const std::filesystem::path& assetsDir,
                                                ContentSettings& out) {
    std::filesystem::path file = assetsDir / "settings.json";
    auto text = ReadFile(file);
    if (!text) return ContentError{file.string(), "", "cannot read the file"};
    return ParseSettings(file.string(), *text, out);
}

// Settings come first, then templates, then scenes. On an error, the new settings and the files
// before the bad one stay in the library; nothing is rolled back.
std::optional<ContentError> ContentLibrary::LoadDirectory(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return ContentError{dir.string(), "", "the assets folder does not exist"};
    }
    std::string problem;
    // Read into a local so that a bad settings file leaves the current settings as they were. They
    // must be stored before the loop below, since Parse checks tags and layers against settings_.
    ContentSettings settings;
    if (auto e = LoadContentSettings(dir, settings)) return e;
    settings_ = settings;

    // Files in name order, so that the first error reported is the same on every machine.
    auto jsonFiles = [&](const fs::path& sub) {
        std::vector<fs::path> files;
        // A missing subfolder gives an empty list, not an error; a folder without scenes then
        // fails at the start scene check.
        if (fs::is_directory(dir / sub, ec)) {
            for (const auto& entry : fs::directory_iterator(dir / sub, ec)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json") {
                    files.push_back(entry.path());
                }
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<std::pair<fs::path, bool>> files;
    for (const auto& f : jsonFiles("templates"))
        files.emplace_back(f, true);
    for (const auto& f : jsonFiles("scenes"))
        files.emplace_back(f, false);
    // Template names come from the file names, so each file is checked whole before the next
    // is read: the first bad file in order is the one reported, and it is never added.
    std::set<std::string, std::less<>> templateNames;
    // All names are gathered before the first file is parsed, so a template may name one that
    // comes later: templates/a.json can refer to b.
    for (const auto& [path, isTemplate] : files) {
        if (isTemplate) templateNames.insert(path.stem().string());
    }
    for (const auto& [path, isTemplate] : files) {
        auto text = ReadFile(path, &problem);
        if (!text) return ContentError{path.string(), "", problem};
        std::string name = path.stem().string();
        Blueprint bp;
        if (auto e = Parse(name, path.string(), *text, isTemplate, bp)) return e;
        if (auto e = FirstUnknownTemplate(
                bp, [&](const std::string& n) { return templateNames.contains(n); })) {
            return e;
        }
        // A throwaway build finds bad object paths and references to objects without the needed
        // component now, not when the scene is first used. It has to run before the blueprint is
        // moved into the library. The trial objects go away at the end of each round.
        BuiltObjects trial;
        if (auto e = Build(bp, trial)) return e;
        (isTemplate ? templates_ : scenes_)[name] = std::move(bp);
    }
    // Can be asked only after the loop, when the scenes are stored.
    if (Scene(settings_.startScene) == nullptr) {
        return ContentError{(dir / "settings.json").string(), "startScene",
                            "no scene named \"" + settings_.startScene + "\""};
    }
    return std::nullopt;
}

// Works in two passes: the first creates every object and component, the second assigns the
// fields. One pass would not do, because a field may refer to an object that comes later in the
// tree. `out` is written only on success.
std::optional<ContentError> ContentLibrary::Build(const Blueprint& bp, BuiltObjects& out) const {
    BuiltObjects built;
    std::function<SceneObject*(const ObjectBlueprint&, SceneObject*)> make =
        [&](const ObjectBlueprint& o, SceneObject* parent) {
            auto obj = std::make_unique<SceneObject>(o.name);
            SceneObject* raw = obj.get();
            // Ownership sits in this one flat list; the roots list and the reference fields hold
            // plain pointers into it.
            built.owned.push_back(std::move(obj));
            raw->tag = o.tag;
            raw->layer = o.layer;
            raw->SetLocalPosition(o.position);
            raw->SetLocalRotation(o.rotation);
            raw->SetLocalScale(o.scale);
            if (parent != nullptr) raw->SetParent(parent, false);
            ObjectHost::SetActiveQuietly(*raw, o.active);
            // Attached in blueprint order, because the second pass finds each component by its
            // index.
            for (const auto& c : o.components)
                raw->Attach(c.entry->create(), false);
            for (const auto& child : o.children)
                make(child, raw);
            return raw;
        };
    for (const auto& root : bp.roots)
        built.roots.push_back(make(root, nullptr));

    // In a template, paths start below its single root, and "." means the root itself. In a scene,
    // the first name picks a root: "UI/Panel/Title" looks for a root "UI" and then for
    // "Panel/Title" below it. Returns null when nothing matches.
    auto resolve = [&](const std::string& path) -> SceneObject* {
        if (bp.isTemplate) {
            return path == "." ? built.roots.front() : built.roots.front()->FindChild(path);
        }
        size_t slash = path.find('/');
        std::string_view head = std::string_view(path).substr(0, slash);
        // Roots may share a name. If the rest of the path is not found under one, the next root of
        // that name is tried, so the first full match wins.
        for (SceneObject* root : built.roots) {
            if (root->name != head) continue;
            if (slash == std::string::npos) return root;
            if (SceneObject* found = root->FindChild(std::string_view(path).substr(slash + 1))) {
                return found;
            }
        }
        return nullptr;
    };

    std::optional<ContentError> error;
    // One list for every field, and a value's place in the file spelt out only for an error:
    // a scene's build is played before every match, and these were most of its allocations.
    std::vector<FieldScalar> values;
    // ForEachObject cannot stop early, so after an error the `!error` test makes the remaining
    // objects do nothing. Returning from inside affects only the current object, and it happens
    // before assign, so the failing field is never set.
    ForEachObject(bp.roots, built.roots, [&](const ObjectBlueprint& o, SceneObject& obj) {
        for (size_t ci = 0; ci < o.components.size() && !error; ++ci) {
            Component& component = *obj.Components()[ci];
            for (const auto& f : o.components[ci].fields) {
                values.clear();
                for (size_t vi = 0; vi < f.values.size(); ++vi) {
                    const RawValue& raw = f.values[vi];
                    auto at = [&f, vi] {
                        return f.info->array ? f.where + "[" + std::to_string(vi) + "]" : f.where;
                    };
                    if (const auto* p = std::get_if<ObjectPath>(&raw)) {
                        SceneObject* target = p->path.empty() ? nullptr : resolve(p->path);
                        if (target == nullptr && !p->path.empty()) {
                            error = ContentError{bp.file, at(),
                                                 "no object at path \"" + p->path + "\""};
                            return;
                        }
                        // `accepts` is optional; a field without it takes any object. A null
                        // target skips the test, since an empty reference is allowed.
                        if (target != nullptr && f.info->accepts && !f.info->accepts(*target)) {
                            std::string type = f.info->componentType
                                                   ? registry_.NameOf(*f.info->componentType)
                                                   : std::string();
                            error = ContentError{
                                bp.file, at(),
                                "object \"" + p->path + "\" has no " +
                                    (type.empty() ? "component of the field's type" : type)};
                            return;
                        }
                        values.emplace_back(target);
                    } else {
                        // Other kinds are handed on as they are, including template references,
                        // which stay names here. visit compiles this for ObjectPath as well, so
                        // the constexpr test leaves that case out; at run time it was handled
                        // above.
                        std::visit(
                            [&](const auto& v) {
                                using V = std::decay_t<decltype(v)>;
                                if constexpr (!std::is_same_v<V, ObjectPath>)
                                    values.emplace_back(v);
                            },
                            raw);
                    }
                }
                // The component gets all values of the field at once: one for a plain field, any
                // number, even none, for an array. The list is cleared and reused for the next
                // field, so an assigner must not keep a reference to it.
                f.info->assign(component, values);
            }
        }
    });
    if (error) return error;
    // Moving the owning pointers does not move the objects, so the roots, parent links and
    // references set above stay valid. On the error path `built` is dropped, and the objects with
    // it.
    out = std::move(built);
    return std::nullopt;
}

}  // namespace vorla
