/*
 * Translates dependency statuses to and from text through one shared table, so both directions
 * agree on the spelling.
 */
#include "core/analytics.h"

#include <array>
#include <utility>

namespace vorla {

namespace {
// A new enumerator needs its own row here and a larger count; without a row it reads as
// "UnavailableOther" and no text parses back to it.
constexpr std::array<std::pair<DependencyStatus, const char*>, 8> kStatusNames = {{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    for (const auto& [value, name] : kStatusNames) {
        if (value == status) return name;
    }
    return "UnavailableOther";
}

// The match is exact, case included: "available" returns false and leaves `*out` as it was.
bool DependencyStatusFromName(std::string_view name, DependencyStatus* out) {
    for (const auto& [value, text] : kStatusNames) {
        if (name == text) {
            *out = value;
            return true;
        }
    }
    return false;
}

}  // namespace vorla
