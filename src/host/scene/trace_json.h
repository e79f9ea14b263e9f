#pragma once
// For services whose trace fields are JSON already: a value, or each member of an object,
// handed to the trace as the text the writer puts out unchanged.
#include <nlohmann/json.hpp>

#include "core/trace.h"

namespace vorla {

inline TraceValue TraceJson(const nlohmann::json& value) {
    return TraceValue::JsonText{
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

inline TraceFields TraceFieldsOf(const nlohmann::json& object) {
    TraceFields fields;
    if (!object.is_object()) return fields;
    for (const auto& [key, value] : object.items())
        fields.Set(key, TraceJson(value));
    return fields;
}

}  // namespace vorla
