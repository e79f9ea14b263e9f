#include "host/maps/map_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

bool ParseInt(const std::string& v, int& out) {
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size();
}

bool ParseFloat(const std::string& v, float& out) {
    // from_chars for float is missing from some standard libraries still in use.
    std::istringstream in(v);
    in.imbue(std::locale::classic());
    in >> out;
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

bool IsCell(char c) {
    static constexpr std::string_view kCells = " .#o~=SBPHckvwgb123456789";
    return kCells.find(c) != std::string_view::npos;
}

}  // namespace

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

std::vector<std::pair<MapPlace, MapPlace>> MapText::TeleportPairs() const {
    std::vector<std::pair<MapPlace, MapPlace>> pairs;
    for (char d = '1'; d <= '9'; ++d) {
        auto pads = Find(std::string_view(&d, 1));
        if (pads.size() == 2) pairs.emplace_back(pads[0], pads[1]);
    }
    return pairs;
}

MapWorld CellCentre(const MapText& map, int column, int row) {
    // The grid is centred on the origin; the first row is the far (+z) edge, as drawn.
    float w = static_cast<float>(map.Width()) * map.settings.cell;
    float h = static_cast<float>(map.Height()) * map.settings.cell;
    return {(static_cast<float>(column) + 0.5f) * map.settings.cell - w / 2,
            h / 2 - (static_cast<float>(row) + 0.5f) * map.settings.cell};
}

std::optional<std::string> ParseMapText(const std::string& file, const std::string& text,
                                        MapText& out) {
    MapText map;
    map.file = file;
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inGrid) {
            std::string t = Trim(line);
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
            if (key == "ControlType") {
                ok = value == "Seek" || value == "Hide";
                s.ControlType = value == "Hide" ? 1 : 0;
                if (!ok) return fail(number, "ControlType is Seek or Hide, not \"" + value + "\"");
            } else if (key == "TargetKill") {
                ok = ParseInt(value, s.TargetKill);
            } else if (key == "LevelTime") {
                ok = ParseInt(value, s.LevelTime) && s.LevelTime > 0 && s.LevelTime <= 3600;
            } else if (key == "IsFixTime") {
                ok = ParseBool(value, s.IsFixTime);
            } else if (key == "IsClampBottom") {
                ok = ParseBool(value, s.IsClampBottom);
            } else if (key == "BottomZ") {
                ok = ParseFloat(value, s.BottomZ);
            } else if (key == "cell") {
                ok = ParseFloat(value, s.cell) && s.cell >= 0.5f && s.cell <= 8;
            } else {
                return fail(number, "unknown setting \"" + key +
                                        "\" (ControlType, TargetKill, LevelTime, IsFixTime, "
                                        "IsClampBottom, BottomZ, cell)");
            }
            if (!ok) return fail(number, "bad value \"" + value + "\" for " + key);
            continue;
        }
        if (Trim(line).empty() && map.rows.empty())
            return fail(number, "the grid starts with an empty line");
        for (size_t i = 0; i < line.size(); ++i) {
            if (!IsCell(line[i])) {
                return fail(number, std::string("unknown cell '") + line[i] + "' in column " +
                                        std::to_string(i + 1) + " (see docs/maps.md)");
            }
        }
        map.rows.push_back(line);
    }
    if (!inGrid) return fail(number, "no \"---\" line before the grid");
    while (!map.rows.empty() && Trim(map.rows.back()).empty())
        map.rows.pop_back();
    if (map.rows.empty()) return fail(map.gridLine, "the grid is empty");
    size_t width = 0;
    for (const auto& r : map.rows)
        width = std::max(width, r.size());
    if (map.Height() > kMapMaxSize || width > static_cast<size_t>(kMapMaxSize)) {
        return fail(map.gridLine, "the grid is " + std::to_string(width) + " x " +
                                      std::to_string(map.Height()) + " cells; at most " +
                                      std::to_string(kMapMaxSize) + " x " +
                                      std::to_string(kMapMaxSize));
    }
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
    auto seekControl = map.Find("S");
    auto hideControl = map.Find("P");
    auto seekBots = map.Find("B");
    auto hideBots = map.Find("H");
    if (seekControl.size() != 1) {
        add(seekControl.size() > 1 ? seekControl[1].line : map.gridLine,
            "needs exactly one player seeker point 'S', has " + std::to_string(seekControl.size()));
    }
    if (hideControl.size() != 1) {
        add(hideControl.size() > 1 ? hideControl[1].line : map.gridLine,
            "needs exactly one player hider point 'P', has " + std::to_string(hideControl.size()));
    }
    // A seek match has every hider bot plus the one that takes the player hider's place.
    int hiders = static_cast<int>(hideBots.size() + hideControl.size());
    const MapSettings& s = map.settings;
    if (s.TargetKill < 1 || s.TargetKill > hiders) {
        add(1, "TargetKill " + std::to_string(s.TargetKill) + " must be from 1 to the " +
                   std::to_string(hiders) + " hiders of a seek match");
    }
    (void)seekBots;
    for (char d = '1'; d <= '9'; ++d) {
        auto pads = map.Find(std::string_view(&d, 1));
        if (!pads.empty() && pads.size() != 2) {
            add(pads.back().line, std::string("teleport '") + d + "' has " +
                                      std::to_string(pads.size()) + " pads; pads come in pairs");
        }
    }
    // Every walkable cell must be closed in by walls, so nobody walks off the map.
    auto leaks = [&](int c, int r) {
        if (kOpenCells.find(map.At(c, r)) == std::string_view::npos) return false;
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
