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

// And back, for tools and tests that read fields as JSON.
inline nlohmann::json JsonOf(const TraceFields& fields) {
    nlohmann::json out = nlohmann::json::object();
    auto position = [](const TraceValue::Position& p) {
        return nlohmann::json::array({p.x, p.y, p.z});
    };
    for (const auto& item : fields.Items()) {
        const auto& key = item.first;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, TraceValue::JsonText>) {
                    out[key] = nlohmann::json::parse(v.text, nullptr, false);
                } else if constexpr (std::is_same_v<T, TraceValue::Position>) {
                    out[key] = position(v);
                } else if constexpr (std::is_same_v<T, TraceValue::Box>) {
                    out[key] = {{"center", position(v.center)}, {"extents", position(v.extents)}};
                } else {
                    out[key] = v;
                }
            },
            item.second.Get());
    }
    return out;
}

inline TraceFields TraceFieldsOf(const nlohmann::json& object) {
    TraceFields fields;
    if (!object.is_object()) return fields;
    for (const auto& [key, value] : object.items())
        fields.Set(key, TraceJson(value));
    return fields;
}

}  // namespace vorla
