/*
 * Converts a preference to text, back from text, and to JSON. The text alone carries the kind: a
 * leading quote means a string, a point or exponent means a float, and anything else must be a
 * whole number. The formatter adds what the parser needs to pick the same kind again for a finite
 * value.
 */
#include "host/prefs/pref_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vorla {

namespace {

// Gives the fewest digits that read back as the same float: 0.1f becomes "0.1", not 0.10000000149.
std::string ShortestFloat(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

std::string FormatPrefValue(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        std::string text = ShortestFloat(*f);
        // Without a point "2" would read back as a whole number.
        if (std::isfinite(*f) && text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    }
    return nlohmann::json(std::get<std::string>(value))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<PrefValue> ParsePrefValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.front() == '"') {
        // Bad JSON, or text after the closing quote, gives a discarded value, which is not a
        // string.
        auto parsed =
            nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_string()) return std::nullopt;
        return PrefValue(parsed.get<std::string>());
    }
    if (text.find_first_of(".eE") == std::string_view::npos) {
        int i = 0;
        // A number out of range does not turn into a float: 3000000000 is refused, as is 12x,
        // where parsing stops early.
        auto [end, ec] = std::from_chars(first, last, i);
        if (ec != std::errc() || end != last) return std::nullopt;
        return PrefValue(i);
    }
    float f = 0;
    auto [end, ec] = std::from_chars(first, last, f, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(f)) return std::nullopt;
    return PrefValue(f);
}

const char* PrefKindName(const PrefValue& value) {
    // The cases follow the order of the variant's types and must change with it.
    switch (value.index()) {
        case 0:
            return "whole number";
        case 1:
            return "float";
        default:
            return "string";
    }
}

nlohmann::json PrefValueJson(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return *i;
    if (const float* f = std::get_if<float>(&value)) {
        if (!std::isfinite(*f)) return nullptr;
        // Widened directly, 0.1f would show as 0.10000000149011612; going through its text gives
        // 0.1.
        return std::strtod(ShortestFloat(*f).c_str(), nullptr);
    }
    return std::get<std::string>(value);
}

}  // namespace vorla
