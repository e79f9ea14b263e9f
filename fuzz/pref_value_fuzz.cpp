// Stored preference values as `prefs set` reads them: whatever it takes, `prefs get` prints in
// a form that reads back as the same kind, and numbers as the same number.
#include <cstdlib>

#include "fuzz_support.h"
#include "host/prefs/pref_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = vorla::ParsePrefValue(vorla::fuzz::Text(data, size));
    if (!value) return 0;
    const auto again = vorla::ParsePrefValue(vorla::FormatPrefValue(*value));
    if (!again || again->index() != value->index()) std::abort();
    if (value->index() != 2 && *again != *value) std::abort();
    return 0;
}
