#pragma once
// A stored preference and its text form. `vorla prefs get` prints a value the way
// `vorla prefs set` reads it back: a whole number as digits, a float always with a decimal
// point or an exponent, a string as a JSON string in double quotes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vorla {

using PrefValue = std::variant<int, float, std::string>;

std::string FormatPrefValue(const PrefValue& value);
// Null when the text is none of the three forms, or a number out of its kind's range.
std::optional<PrefValue> ParsePrefValue(std::string_view text);
// "whole number", "float" or "string".
const char* PrefKindName(const PrefValue& value);
// The value as the trace writes it: floats with the digits they were given, not those of
// their widening to double.
nlohmann::json PrefValueJson(const PrefValue& value);

}  // namespace vorla
