// Map text: parsing never fails other than with its error line, and a parsed map is always
// safe to check against the rules.
#include "fuzz_support.h"
#include "host/maps/map_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorla::MapText map;
    if (!vorla::ParseMapText("fuzz.map", vorla::fuzz::Text(data, size), map)) {
        (void)vorla::MapProblems(map);
        (void)map.TeleportPairs();
    }
    return 0;
}
