// Map text: parsing never fails other than with its error line, and a parsed map is always
// safe to check against the rules.
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "host/maps/map_legend.h"
#include "host/maps/map_text.h"

namespace {

// The shipped legend: the maps are fuzzed against the characters the game really reads.
std::shared_ptr<const vorla::MapLegend> Legend() {
    static const std::shared_ptr<const vorla::MapLegend> legend = [] {
        auto l = std::make_shared<vorla::MapLegend>();
        if (vorla::LoadMapLegend(vorla::MapLegendFile(VORLA_ASSETS_DIR), *l)) std::abort();
        return l;
    }();
    return legend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorla::MapText map;
    if (!vorla::ParseMapText("fuzz.map", vorla::fuzz::Text(data, size), Legend(), map)) {
        (void)vorla::MapProblems(map);
        (void)map.TeleportPairs();
    }
    return 0;
}
