#pragma once
// The maps' own legend, as the game reads it: the map tests draw with the shipped characters.
#include <gtest/gtest.h>

#include <memory>

#include "host/maps/map_legend.h"

namespace vorla::testing {

inline std::shared_ptr<const MapLegend> ShippedLegend() {
    static const std::shared_ptr<const MapLegend> legend = [] {
        auto l = std::make_shared<MapLegend>();
        auto e = LoadMapLegend(MapLegendFile(VORLA_ASSETS_DIR), *l);
        EXPECT_FALSE(e) << *e;
        return l;
    }();
    return legend;
}

}  // namespace vorla::testing
