/*
 * Reads a level map from text into a MapText, then judges whether it can be played. ParseMapText
 * walks the text once, the header up to the "---" line and then the grid, and stops at the first
 * error; its rows all end up equally wide, which At and Find count on. MapProblems runs on such a
 * parsed map and gathers the breaches it finds instead of stopping at one. CellCentre turns a
 * column and row into world coordinates. Which keys and symbols exist is decided by the legend,
 * apart from the blank and the "cell" setting.
 */
#include "host/maps/map_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace vorla {

namespace {

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// The whole string must be the number: "12x" leaves p short of the end, and an empty or
// overflowing value sets ec.
bool ParseInt(const std::string& v, int& out) {
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size();
}

bool ParseFloat(const std::string& v, float& out) {
    // from_chars for float is missing from some standard libraries still in use.
    std::istringstream in(v);
    // The classic locale keeps the decimal point a dot, whatever locale the process runs under.
    in.imbue(std::locale::classic());
    in >> out;
    // Reaching the end means nothing trailed the number, so "2.5x" is refused.
    return !in.fail() && in.eof() && std::isfinite(out);
}

bool ParseBool(const std::string& v, bool& out) {
    if (v == "true") {
        out = true;
        return true;
    }
    if (v == "false") {
        out = false;
        return true;
    }
    return false;
}

std::string Words(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? last : ", ";
        out += words[i];
    }
    return out;
}

std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One header value as the legend's key wants it; the reason when it is not.
std::optional<std::string> KeyValue(const LegendKey& key, const std::string& value, double& out) {
    // An empty reason leaves the wording to ParseMapText, which then reports a plain bad value; a
    // wrong choice explains itself by listing the words allowed. Both bounds are inclusive, and
    // bools and choices are stored as numbers because MapSettings keeps doubles.
    switch (key.type) {
        case LegendKeyType::Int: {
            int v = 0;
            if (!ParseInt(value, v) || v < key.min || v > key.max) return "";
            out = v;
            return std::nullopt;
        }
        case LegendKeyType::Number: {
            float v = 0;
            if (!ParseFloat(value, v) || v < key.min || v > key.max) return "";
            out = v;
            return std::nullopt;
        }
        case LegendKeyType::Bool: {
            bool v = false;
            if (!ParseBool(value, v)) return "";
            out = v ? 1 : 0;
            return std::nullopt;
        }
        case LegendKeyType::Choice: {
            std::vector<std::string> words;
            for (const auto& [word, number] : key.choices) {
                if (word == value) {
                    out = number;
                    return std::nullopt;
                }
                words.push_back(word);
            }
            return key.name + " is " + Words(words, " or ") + ", not \"" + value + "\"";
        }
    }
    return "";
}

}  // namespace

double MapSettings::Value(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

// A place off the grid reads as a blank, so callers may look one step past an edge, as MapProblems
// does for its wall check.
char MapText::At(int column, int row) const {
    if (row < 0 || row >= Height() || column < 0 || column >= Width()) return ' ';
    return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::vector<MapPlace> MapText::Find(std::string_view chars) const {
    std::vector<MapPlace> out;
    for (int r = 0; r < Height(); ++r) {
        for (int c = 0; c < Width(); ++c) {
            if (chars.find(At(c, r)) != std::string_view::npos) out.push_back({c, r, gridLine + r});
        }
    }
    return out;
}

// A symbol without exactly two pads gives no pair here; MapProblems is what reports it. The first
// of a pair is the one met first in reading order.
std::vector<std::pair<MapPlace, MapPlace>> MapText::TeleportPairs() const {
    std::vector<std::pair<MapPlace, MapPlace>> pairs;
    for (char d : legend->Symbols(CellKind::Teleport)) {
        auto pads = Find(std::string_view(&d, 1));
        if (pads.size() == 2) pairs.emplace_back(pads[0], pads[1]);
    }
    return pairs;
}

// With 4 x 3 cells of size 2 the map spans 8 by 6, so column 0, row 0 lies at x = 1 - 4 = -3 and z
// = 3 - 1 = 2.
MapWorld CellCentre(const MapText& map, int column, int row) {
    // The grid is centred on the origin; the first row is the far (+z) edge, as drawn.
    float w = static_cast<float>(map.Width()) * map.settings.cell;
    float h = static_cast<float>(map.Height()) * map.settings.cell;
    return {(static_cast<float>(column) + 0.5f) * map.settings.cell - w / 2,
            h / 2 - (static_cast<float>(row) + 0.5f) * map.settings.cell};
}

// Works on a local map and moves it to out only at the end, so a failed parse leaves out as it
// was. The legend must not be null.
std::optional<std::string> ParseMapText(const std::string& file, const std::string& text,
                                        std::shared_ptr<const MapLegend> legend, MapText& out) {
    MapText map;
    map.file = file;
    map.legend = std::move(legend);
    for (const LegendKey& k : map.legend->keys)
        map.settings.values[k.name] = k.defaultValue;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inGrid = false;
    std::map<std::string, bool> seen;
    auto fail = [&](int at, const std::string& reason) -> std::optional<std::string> {
        return file + ":" + std::to_string(at) + ": " + reason;
    };
    while (std::getline(in, line)) {
        ++number;
        // Files with CRLF line ends leave a carriage return here, which the grid would otherwise
        // take for a cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inGrid) {
            std::string t = Trim(line);
            // Comment lines exist only in the header; in the grid ';' is looked up as a cell like
            // other characters.
            if (t.empty() || t[0] == ';') continue;
            if (t == "---") {
                inGrid = true;
                map.gridLine = number + 1;
                continue;
            }
            size_t eq = t.find('=');
            if (eq == std::string::npos)
                return fail(number, "expected \"key = value\" or \"---\" before the grid");
            std::string key = Trim(t.substr(0, eq));
            std::string value = Trim(t.substr(eq + 1));
            if (seen[key]) return fail(number, "\"" + key + "\" is given twice");
            seen[key] = true;
            MapSettings& s = map.settings;
            bool ok = true;
            if (key == "cell") {
                ok = ParseFloat(value, s.cell) && s.cell >= 0.5f && s.cell <= 8;
            } else if (const LegendKey* k = map.legend->Key(key)) {
                if (auto reason = KeyValue(*k, value, s.values[key])) {
                    if (!reason->empty()) return fail(number, *reason);
                    ok = false;
                }
            } else {
                std::vector<std::string> names;
                for (const LegendKey& lk : map.legend->keys)
                    names.push_back(lk.name);
                names.push_back("cell");
                return fail(number, "unknown setting \"" + key + "\" (" + Words(names, ", ") + ")");
            }
            if (!ok) return fail(number, "bad value \"" + value + "\" for " + key);
            continue;
        }
        // Only the first row is held to this; blank lines further down stay as rows of outside
        // cells.
        if (Trim(line).empty() && map.rows.empty())
            return fail(number, "the grid starts with an empty line");
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != ' ' && map.legend->Cell(line[i]) == nullptr) {
                return fail(number, std::string("unknown cell '") + line[i] + "' in column " +
                                        std::to_string(i + 1) + " (see docs/maps.md)");
            }
        }
        map.rows.push_back(line);
    }
    if (!inGrid) return fail(number, "no \"---\" line before the grid");
    // Blank lines at the end of the file are not part of the map and would otherwise count toward
    // its height.
    while (!map.rows.empty() && Trim(map.rows.back()).empty())
        map.rows.pop_back();
    if (map.rows.empty()) return fail(map.gridLine, "the grid is empty");
    // Width() looks at the first row alone, so until the rows are padded the widest must be
    // searched for.
    size_t width = 0;
    for (const auto& r : map.rows)
        width = std::max(width, r.size());
    if (map.Height() > kMapMaxSize || width > static_cast<size_t>(kMapMaxSize)) {
        return fail(map.gridLine, "the grid is " + std::to_string(width) + " x " +
                                      std::to_string(map.Height()) + " cells; at most " +
                                      std::to_string(kMapMaxSize) + " x " +
                                      std::to_string(kMapMaxSize));
    }
    // At indexes each row up to Width(), so short rows must be filled up before the map is handed
    // out.
    for (auto& r : map.rows)
        r.resize(width, ' ');
    out = std::move(map);
    return std::nullopt;
}

std::vector<std::string> MapProblems(const MapText& map) {
    std::vector<std::pair<int, std::string>> problems;
    auto add = [&](int line, std::string reason) {
        problems.emplace_back(line, std::move(reason));
    };
    const MapLegend& legend = *map.legend;
    for (const LegendCell& cell : legend.cells) {
        if (!cell.exactlyOne) continue;
        auto found = map.Find(std::string_view(&cell.symbol, 1));
        if (found.size() != 1) {
            // With too many, the second one is pointed at; with none there is no cell to show, so
            // the grid's first line stands in.
            add(found.size() > 1 ? found[1].line : map.gridLine,
                "needs exactly one " + cell.title + " '" + cell.symbol + "', has " +
                    std::to_string(found.size()));
        }
    }
    // Holds a setting to the number of cells it counts: with a minimum of 1 and 6 matching cells,
    // 7 is reported. A key with atMostCellsOf must also set atLeast, as both bounds are used.
    for (const LegendKey& key : legend.keys) {
        if (key.atMostCellsOf.empty()) continue;
        const double value = map.settings.Value(key.name);
        const int most = static_cast<int>(map.Find(key.atMostCellsOf).size());
        if (value < *key.atLeast || value > most) {
            add(1, key.name + " " + Shown(value) + " must be from " + Shown(*key.atLeast) +
                       " to the " + std::to_string(most) + " " + key.cellsAre);
        }
    }
    for (char d : legend.Symbols(CellKind::Teleport)) {
        auto pads = map.Find(std::string_view(&d, 1));
        if (!pads.empty() && pads.size() != 2) {
            add(pads.back().line, std::string("teleport '") + d + "' has " +
                                      std::to_string(pads.size()) + " pads; pads come in pairs");
        }
    }
    // Every walkable cell must be closed in by walls, so nobody walks off the map.
    const std::string open = legend.Open();
    // Only the four direct neighbours count, so walls may meet diagonally at a corner. At gives a
    // blank beyond the grid, which makes an open cell on the border leak as well.
    auto leaks = [&](int c, int r) {
        if (open.find(map.At(c, r)) == std::string::npos) return false;
        return map.At(c + 1, r) == ' ' || map.At(c - 1, r) == ' ' || map.At(c, r + 1) == ' ' ||
               map.At(c, r - 1) == ' ';
    };
    for (int r = 0; r < map.Height(); ++r) {
        for (int c = 0; c < map.Width(); ++c) {
            if (leaks(c, r)) {
                add(map.gridLine + r, "the cell in column " + std::to_string(c + 1) +
                                          " is open to the outside; close the map with walls '#'");
                break;  // one line per row is enough to find the gap
            }
        }
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [line, reason] : problems)
        out.push_back(map.file + ":" + std::to_string(line) + ": " + reason);
    return out;
}

}  // namespace vorla
