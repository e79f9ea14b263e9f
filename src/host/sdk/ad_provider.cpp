/*
 * Converts ad kinds to and from their text names through one table.
 */
#include "host/sdk/ad_provider.h"

namespace vorla {

namespace {
// Indexed by AdKind's value, so the order must match the enum.
constexpr const char* kNames[] = {"banner", "interstitial", "rewarded", "appopen"};
}

const char* AdKindName(AdKind kind) {
    return kNames[static_cast<int>(kind)];
}

bool AdKindFromName(std::string_view name, AdKind* out) {
    for (int i = 0; i < 4; ++i) {
        if (name == kNames[i]) {
            *out = static_cast<AdKind>(i);
            return true;
        }
    }
    return false;
}

}  // namespace vorla
