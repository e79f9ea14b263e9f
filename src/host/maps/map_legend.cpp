/*
 * Turns a map legend's JSON into a MapLegend and answers questions about its cells and header
 * keys. Text goes through a syntax check, then a second parse that keeps the order of fields, then
 * a reader that checks and stores one section after another. Each reading step returns a one-line
 * error, or nothing when all is well, and the first error ends the reading. Cells must be read
 * before the level, because header keys may refer to cells by their characters. Lookups by
 * character go through an index table of one-based positions, where 0 means that no cell has that
 * character.
 */
#include "host/maps/map_legend.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "host/scene/content.h"

namespace vorla {

namespace {

using Json = nlohmann::ordered_json;

// The legend's order matters (walls are made before crates), so it is read keeping it.
class LegendReader {
public:
    // Both arguments are kept as references and must outlive the reader. The legend is filled
    // while reading, so after an error it holds whatever was read up to then.
    LegendReader(const std::string& file, MapLegend& out) : file_(file), out_(out) {}

    std::optional<std::string> Read(const Json& j) {
        if (!j.is_object()) return Fail("", "expected a JSON object");
        if (auto e = OnlyKeys(j, "", {"floor", "cells", "level"})) return e;
        if (j.contains("floor")) {
            const Json& f = j["floor"];
            if (!f.is_object()) return Fail("floor", "expected an object");
            if (auto e = OnlyKeys(f, "floor", {"layer"})) return e;
            if (auto e = String(f, "floor", "layer", out_.floorLayer, true)) return e;
        } else {
            return Fail("", "missing \"floor\"");
        }
        if (!j.contains("cells") || !j["cells"].is_object())
            return Fail("cells", "expected an object of characters");
        for (const auto& [symbols, cell] : j["cells"].items()) {
            if (auto e = Cells(symbols, cell)) return e;
        }
        // This can be asked only after all cells are read, since any of them may be the start.
        // CheckMap relies on it: it looks up the starting cell and uses the result without testing
        // for null.
        if (out_.reachableFrom == '\0')
            return Fail("cells", "no cell is \"reachableFrom\": true (where walks start)");
        if (!j.contains("level")) return Fail("", "missing \"level\"");
        return Level(j["level"]);
    }

private:
    // Builds the one line a caller shows. With file "a.json", Fail("level", "expected an object")
    // gives "a.json: level: expected an object"; an empty `where` means the top of the document
    // and leaves the middle part out.
    std::optional<std::string> Fail(const std::string& where, const std::string& reason) const {
        return file_ + ": " + (where.empty() ? "" : where + ": ") + reason;
    }

    // Turns a misspelt field into an error that names its full path, where it would otherwise go
    // unnoticed. A field added to the format must also be added to the list its caller passes.
    std::optional<std::string> OnlyKeys(const Json& j, const std::string& where,
                                        std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || k == key;
            if (!known) return Fail(Join(where, key), "unknown field");
        }
        return std::nullopt;
    }

    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

    // A missing optional field leaves `out` as it was. A field that is present must be a non-empty
    // string even when optional, so later steps can read an empty string as "not given", as the
    // title and "atMostCellsOf" checks do.
    std::optional<std::string> String(const Json& j, const std::string& where, const char* key,
                                      std::string& out, bool required) const {
        if (!j.contains(key)) {
            if (required) return Fail(where, std::string("missing \"") + key + "\"");
            return std::nullopt;
        }
        const Json& v = j[key];
        if (!v.is_string() || v.get<std::string>().empty())
            return Fail(Join(where, key), "expected a non-empty string");
        out = v.get<std::string>();
        return std::nullopt;
    }

    // The key must be present: indexing a const JSON object with a missing key is not allowed.
    // Callers therefore test contains() first, and decide themselves whether a missing number is
    // an error.
    std::optional<std::string> Number(const Json& j, const std::string& where, const char* key,
                                      double& out) const {
        const Json& v = j[key];
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            return Fail(Join(where, key), "expected a number");
        out = v.get<double>();
        return std::nullopt;
    }

    std::optional<std::string> Bool(const Json& j, const std::string& where, const char* key,
                                    bool& out) const {
        if (!j.contains(key)) return std::nullopt;
        if (!j[key].is_boolean()) return Fail(Join(where, key), "expected true or false");
        out = j[key].get<bool>();
        return std::nullopt;
    }

    // Reads one entry of "cells". Its name may hold several characters, which then share all
    // settings: an entry "AB" makes two cells that differ only in their symbol. The cell is built
    // locally and stored at the very end, so an entry that fails adds none.
    std::optional<std::string> Cells(const std::string& symbols, const Json& j) {
        const std::string where = "cells." + symbols;
        if (symbols.empty()) return Fail("cells", "a cell needs a character");
        // Taken as unsigned, the bytes of a non-ASCII character are 128 or more and are refused
        // here, instead of turning negative where char is signed. Only 33 to 126 get as far as the
        // index table.
        for (unsigned char c : symbols) {
            if (c <= ' ' || c >= 127)
                return Fail(where, "cells are printable characters other than the space");
            if (out_.index[c] != 0)
                return Fail(where, std::string("'") + static_cast<char>(c) + "' is given twice");
        }
        if (!j.is_object()) return Fail(where, "expected an object");
        if (auto e =
                OnlyKeys(j, where,
                         {"kind", "name", "suffix", "tag", "layer", "height", "encloses", "navArea",
                          "title", "count", "reachableFrom", "components", "link", "look"}))
            return e;
        LegendCell cell;
        std::string kind;
        if (auto e = String(j, where, "kind", kind, true)) return e;
        static const std::pair<const char*, CellKind> kKinds[] = {
            {"floor", CellKind::Floor},           {"solid", CellKind::Solid},
            {"decoration", CellKind::Decoration}, {"spawn", CellKind::Spawn},
            {"pickup", CellKind::Pickup},         {"teleport", CellKind::Teleport}};
        bool known = false;
        for (const auto& [name, k] : kKinds) {
            if (kind == name) {
                cell.kind = k;
                known = true;
            }
        }
        if (!known) {
            return Fail(where + ".kind", "unknown kind \"" + kind +
                                             "\" (floor, solid, decoration, spawn, pickup, "
                                             "teleport)");
        }
        // Every kind but floor needs a name; floor cells make no objects, so theirs is optional.
        // Solid cells need a layer as well.
        const bool placed = cell.kind != CellKind::Floor;
        if (auto e = String(j, where, "name", cell.name, placed)) return e;
        if (auto e = String(j, where, "suffix", cell.suffix, false)) return e;
        if (auto e = String(j, where, "tag", cell.tag, false)) return e;
        if (auto e = String(j, where, "layer", cell.layer, cell.kind == CellKind::Solid)) return e;
        if (auto e = String(j, where, "title", cell.title, false)) return e;
        if (cell.kind == CellKind::Solid) {
            double height = 0;
            if (!j.contains("height")) return Fail(where, "missing \"height\"");
            if (auto e = Number(j, where, "height", height)) return e;
            // The range is checked on the double, before it is narrowed to float: 0 is refused,
            // 100 is accepted and 100.5 is refused.
            if (height <= 0 || height > 100)
                return Fail(where + ".height", "a height is above 0 and at most 100");
            cell.height = static_cast<float>(height);
            if (auto e = Bool(j, where, "encloses", cell.encloses)) return e;
        } else if (j.contains("height") || j.contains("encloses")) {
            return Fail(where, "only solid cells have a height or enclose the map");
        }
        if (j.contains("navArea")) {
            if (cell.kind != CellKind::Floor)
                return Fail(where + ".navArea", "only floor cells have a navigation area");
            if (auto e = String(j, where, "navArea", cell.navArea, true)) return e;
        }
        if (j.contains("count")) {
            // A JSON value of another type never equals a string, so a count of 1 ends in this
            // same error without a type check of its own.
            if (j["count"] != "one") return Fail(where + ".count", "the only count is \"one\"");
            if (cell.title.empty()) return Fail(where, "a counted cell needs a \"title\"");
            cell.exactlyOne = true;
        }
        bool from = false;
        if (auto e = Bool(j, where, "reachableFrom", from)) return e;
        if (from) {
            // The start has to be a single spot. The count of one lets CheckMap take the first
            // match as the only one, and also ensures the title that its messages print. An entry
            // with two characters would make two starting cells, and a solid cell is no place to
            // walk from. "count" is read above so that exactlyOne is already settled here.
            if (!cell.exactlyOne || symbols.size() != 1 || cell.kind == CellKind::Solid)
                return Fail(where + ".reachableFrom",
                            "walks start from one cell that a map has exactly once");
            if (out_.reachableFrom != '\0')
                return Fail(where + ".reachableFrom", "only one cell is where walks start");
            out_.reachableFrom = symbols[0];
        }
        if (j.contains("components")) {
            if (cell.kind == CellKind::Floor)
                return Fail(where + ".components", "floor cells make no objects");
            if (auto e = Components(j["components"], where + ".components", cell)) return e;
        }
        if (j.contains("link")) {
            if (cell.kind != CellKind::Teleport)
                return Fail(where + ".link", "only teleport pads link to each other");
            const Json& l = j["link"];
            if (!l.is_object()) return Fail(where + ".link", "expected an object");
            if (auto e = OnlyKeys(l, where + ".link", {"component", "field"})) return e;
            if (auto e = String(l, where + ".link", "component", cell.linkComponent, true))
                return e;
            if (auto e = String(l, where + ".link", "field", cell.linkField, true)) return e;
        }
        if (j.contains("look")) {
            const Json& l = j["look"];
            const std::string at = where + ".look";
            if (!l.is_object()) return Fail(at, "expected an object");
            if (auto e = OnlyKeys(l, at, {"mesh", "material", "motion", "shadow"})) return e;
            if (auto e = String(l, at, "mesh", cell.lookMesh, true)) return e;
            if (auto e = String(l, at, "material", cell.lookMaterial, false)) return e;
            if (auto e = String(l, at, "motion", cell.lookMotion, false)) return e;
            // Without a "shadow" the cell keeps the value LegendCell starts with, so the presence
            // test has to stay in front of Number.
            if (l.contains("shadow")) {
                double shadow = 0;
                if (auto e = Number(l, at, "shadow", shadow)) return e;
                cell.lookShadow = static_cast<float>(shadow);
            }
        }
        // Each character gets its own copy of the finished cell. The size after the push is the
        // one-based position: if two cells are stored already, "AB" gives A the index 3 and B the
        // index 4, which Cell() turns into cells[2] and cells[3].
        for (char c : symbols) {
            cell.symbol = c;
            out_.cells.push_back(cell);
            out_.index[static_cast<unsigned char>(c)] = static_cast<short>(out_.cells.size());
        }
        return std::nullopt;
    }

    // Appends the component types in the order of the text, with their fields in order too. Only
    // the shape is checked: names of types and fields are taken as written, and each value must be
    // a finite number. A type with no fields is accepted and gets an empty list.
    std::optional<std::string> Components(const Json& j, const std::string& where,
                                          LegendCell& cell) const {
        if (!j.is_object()) return Fail(where, "expected an object of component types");
        for (const auto& [type, fields] : j.items()) {
            const std::string at = where + "." + type;
            if (!fields.is_object()) return Fail(at, "expected an object of number fields");
            LegendComponent c{type, {}};
            for (const auto& [field, value] : fields.items()) {
                if (!value.is_number() || !std::isfinite(value.get<double>()))
                    return Fail(at + "." + field, "expected a number");
                c.numbers.emplace_back(field, value.get<double>());
            }
            cell.components.push_back(std::move(c));
        }
        return std::nullopt;
    }

    std::optional<std::string> Level(const Json& j) {
        if (!j.is_object()) return Fail("level", "expected an object");
        if (auto e = OnlyKeys(j, "level", {"object", "component", "keys"})) return e;
        if (auto e = String(j, "level", "object", out_.levelObject, true)) return e;
        if (auto e = String(j, "level", "component", out_.levelComponent, true)) return e;
        // "keys" must be there, but may be an empty object for a level without header keys of its
        // own.
        if (!j.contains("keys") || !j["keys"].is_object())
            return Fail("level.keys", "expected an object of header keys");
        for (const auto& [name, k] : j["keys"].items()) {
            if (auto e = Key(name, k)) return e;
        }
        return std::nullopt;
    }

    // Reads one header key. The steps depend on each other: the type decides which fields are
    // allowed, the choices must be known before the default can name one, and the bounds must be
    // known before the default is held against them.
    std::optional<std::string> Key(const std::string& name, const Json& j) {
        const std::string where = "level.keys." + name;
        // `cell` sizes the grid; the loader reads it itself.
        if (name == "cell") return Fail(where, "\"cell\" is the map's own key");
        if (name.empty() || name.find_first_of(" \t=;") != std::string::npos)
            return Fail(where, "a key is a word without spaces, '=' or ';'");
        if (!j.is_object()) return Fail(where, "expected an object");
        if (auto e = OnlyKeys(j, where,
                              {"type", "default", "min", "max", "choices", "atLeast",
                               "atMostCellsOf", "cellsAre"}))
            return e;
        LegendKey key;
        key.name = name;
        std::string type;
        if (auto e = String(j, where, "type", type, true)) return e;
        if (type == "int") {
            key.type = LegendKeyType::Int;
        } else if (type == "number") {
            key.type = LegendKeyType::Number;
        } else if (type == "bool") {
            key.type = LegendKeyType::Bool;
        } else if (type == "choice") {
            key.type = LegendKeyType::Choice;
        } else {
            return Fail(where + ".type",
                        "unknown type \"" + type + "\" (int, number, bool, choice)");
        }
        // A choice needs at least one word, and each word stands for a whole number. The other
        // types may not carry choices at all.
        if (key.type == LegendKeyType::Choice) {
            if (!j.contains("choices") || !j["choices"].is_object() || j["choices"].empty())
                return Fail(where + ".choices", "expected an object of words and numbers");
            for (const auto& [word, value] : j["choices"].items()) {
                if (!value.is_number_integer())
                    return Fail(where + ".choices." + word, "expected a whole number");
                key.choices.emplace_back(word, value.get<double>());
            }
        } else if (j.contains("choices")) {
            return Fail(where + ".choices", "only a choice has choices");
        }
        if (!j.contains("default")) return Fail(where, "missing \"default\"");
        const Json& d = j["default"];
        bool goodDefault = false;
        // Every type's default ends up as one double, so the code after this switch need not tell
        // types apart. A bool becomes 1 or 0. An int must be written without a fraction: the JSON
        // library reads 3.0 as a floating-point number, so it is refused.
        switch (key.type) {
            case LegendKeyType::Int:
                goodDefault = d.is_number_integer();
                if (goodDefault) key.defaultValue = d.get<double>();
                break;
            case LegendKeyType::Number:
                goodDefault = d.is_number() && std::isfinite(d.get<double>());
                if (goodDefault) key.defaultValue = d.get<double>();
                break;
            case LegendKeyType::Bool:
                goodDefault = d.is_boolean();
                if (goodDefault) key.defaultValue = d.get<bool>() ? 1 : 0;
                break;
            case LegendKeyType::Choice:
                // The default names a word and is stored as that word's number: with {"low": 1,
                // "high": 3}, "high" is kept as 3. A value that is not a string, or a word not in
                // the list, leaves goodDefault false.
                for (const auto& [word, value] : key.choices) {
                    if (d.is_string() && d.get<std::string>() == word) {
                        key.defaultValue = value;
                        goodDefault = true;
                    }
                }
                break;
        }
        if (!goodDefault) return Fail(where + ".default", "the default is not a value of its type");
        const bool numeric = key.type == LegendKeyType::Int || key.type == LegendKeyType::Number;
        // All three bounds are optional. A missing "min" or "max" keeps the value LegendKey starts
        // with, and the default is compared with that below.
        for (const char* bound : {"min", "max", "atLeast"}) {
            if (!j.contains(bound)) continue;
            if (!numeric) return Fail(where + "." + bound, "only numbers have bounds");
            double v = 0;
            if (auto e = Number(j, where, bound, v)) return e;
            if (std::string_view(bound) == "min") key.min = v;
            if (std::string_view(bound) == "max") key.max = v;
            if (std::string_view(bound) == "atLeast") key.atLeast = v;
        }
        // Both ends are allowed: with "min" 1 and "max" 10, defaults of 1 and 10 pass while 0 and
        // 11 fail. "atLeast" plays no part in this test.
        if (key.defaultValue < key.min || key.defaultValue > key.max)
            return Fail(where + ".default", "the default is out of its own bounds");
        if (auto e = String(j, where, "atMostCellsOf", key.atMostCellsOf, false)) return e;
        // "atMostCellsOf", "atLeast" and "cellsAre" come together or not at all. The first branch
        // demands the other two, and the second refuses either of them on its own.
        if (!key.atMostCellsOf.empty()) {
            if (!numeric || !key.atLeast)
                return Fail(where, "\"atMostCellsOf\" goes with a number's \"atLeast\"");
            for (char c : key.atMostCellsOf) {
                // This lookup is why Read handles the cells before the level: in the other order,
                // every character would be reported as unknown.
                if (out_.Cell(c) == nullptr)
                    return Fail(where + ".atMostCellsOf",
                                std::string("'") + c + "' is not a cell of the legend");
            }
            if (auto e = String(j, where, "cellsAre", key.cellsAre, true)) return e;
        } else if (key.atLeast || j.contains("cellsAre")) {
            return Fail(where, "\"atLeast\" and \"cellsAre\" go with \"atMostCellsOf\"");
        }
        out_.keys.push_back(std::move(key));
        return std::nullopt;
    }

    const std::string& file_;
    MapLegend& out_;
};

}  // namespace

// Null for a character the legend does not have. The pointer leads into `cells`, so it must not be
// kept across a change to that vector.
const LegendCell* MapLegend::Cell(char symbol) const {
    short i = index[static_cast<unsigned char>(symbol)];
    return i == 0 ? nullptr : &cells[static_cast<size_t>(i - 1)];
}

// The characters come in legend order, and the result is empty when no cell is of this kind.
std::string MapLegend::Symbols(CellKind kind) const {
    std::string out;
    for (const LegendCell& c : cells) {
        if (c.kind == kind) out += c.symbol;
    }
    return out;
}

// Every cell's character whatever its kind, solid ones included.
std::string MapLegend::Grounded() const {
    std::string out;
    for (const LegendCell& c : cells)
        out += c.symbol;
    return out;
}

// Leaves out only the cells that enclose the map. The reader accepts "encloses" on solid cells
// alone, so all other kinds are in the result, as are solid cells that do not enclose.
std::string MapLegend::Open() const {
    std::string out;
    for (const LegendCell& c : cells) {
        if (!c.encloses) out += c.symbol;
    }
    return out;
}

// Spawns, pickups and teleport pads, but neither solid cells nor decoration. CheckMap tests that
// each of these can be walked to, so a kind added here is also held to that rule.
std::string MapLegend::Placed() const {
    std::string out;
    for (const LegendCell& c : cells) {
        if (c.kind == CellKind::Spawn || c.kind == CellKind::Pickup || c.kind == CellKind::Teleport)
            out += c.symbol;
    }
    return out;
}

// Null when the legend defines no such key. "cell" is never found in a parsed legend, because the
// reader refuses it as a name.
const LegendKey* MapLegend::Key(std::string_view name) const {
    for (const LegendKey& k : keys) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

std::optional<std::string> ParseMapLegend(const std::string& file, const std::string& text,
                                          MapLegend& out) {
    nlohmann::json plain;
    // The first parse is there for its error message and its result is not used further. It has to
    // come first, since the second parse throws on malformed text.
    if (auto e = ParseJsonText(file, text, plain)) return e->Line();
    Json j = Json::parse(text);
    // Reading fills a local legend that is moved out only on success, so after an error the
    // caller's legend is unchanged.
    MapLegend legend;
    legend.file = file;
    if (auto e = LegendReader(file, legend).Read(j)) return e;
    out = std::move(legend);
    return std::nullopt;
}

// The path, as text, becomes the file name in error messages and in the legend itself. A file that
// cannot be read gives an error line too, and leaves `out` alone.
std::optional<std::string> LoadMapLegend(const std::filesystem::path& path, MapLegend& out) {
    auto text = ReadFile(path);
    if (!text) return path.string() + ": cannot read the map legend";
    return ParseMapLegend(path.string(), *text, out);
}

}  // namespace vorla
