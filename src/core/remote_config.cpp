/*
 * Reads setting text as a flag and turns clock seconds into date text, using integer arithmetic
 * alone and no time zone.
 */
#include "core/remote_config.h"

#include <cmath>
#include <cstdio>

namespace vorla {

bool RemoteSetting::BooleanValue() const {
    return text == "true" || text == "1";
}

std::string ServiceTimeText(double seconds) {
    if (!std::isfinite(seconds)) return "never";
    auto whole = static_cast<int64_t>(std::floor(seconds));
    // Integer division rounds toward zero, so negative times are shifted to round down: -1 gives
    // day -1 and rest 86399, printed as 1969-12-31 23:59:59.
    int64_t days = whole >= 0 ? whole / 86400 : (whole - 86399) / 86400;
    int64_t rest = whole - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, putting the leap day last; mp 10 and 11 are January and February,
    // hence the year's +1 below.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return buf;
}

}  // namespace vorla
