/*
 * Turns calendar dates into fixed-width text and back, testing the shape first, then the digits,
 * then the calendar.
 */
#include "core/clock.h"

#include <cstdio>

namespace vorla {

std::string Date::ToString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

bool Date::Parse(const std::string& text, Date* out) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    // Only digits reach this point, at most four at a time, so stoi can neither throw nor
    // overflow.
    Date d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
           std::stoi(text.substr(8, 2))};
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // For 2024-02-30 this gives 28 + 1 = 29, so day 30 is refused.
    int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    if (d.day > days) return false;
    *out = d;
    return true;
}

}  // namespace vorla
