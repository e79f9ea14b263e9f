/*
 * Converts calendar dates to day numbers and back, and builds two clocks on them. The game-time
 * clock adds elapsed seconds to its start date through the day numbers, so month and year ends
 * need no special case. The system clock reads the machine's time and replaces only the date when
 * given a fixed one.
 */
#include "host/platform/clocks.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace vorla {

// Howard Hinnant's civil-from-days arithmetic, valid for the whole proleptic Gregorian range.
int64_t DaysFromCivil(const Date& d) {
    // Years run from March here, so a leap day falls at the year's end: 1970-01-01 becomes year
    // 1969, day 306, and 584388 + 135080 - 719468 gives 0.
    int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted by 399 to round down.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (d.month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

Date TodayLocal() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double SecondsIntoToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

Date GameTimeClock::LocalDate() const {
    // With 86390 seconds into the day and 20 of game time, 86410 / 86400 floors to 1, the next
    // date.
    auto days = static_cast<int64_t>(std::floor((into_day_ + game_time_()) / 86400.0));
    return CivilFromDays(DaysFromCivil(start_) + days);
}

double GameTimeClock::NowSeconds() const {
    // into_day_ is 0 for headless runs, and adding it first keeps their sums as they were.
    return static_cast<double>(DaysFromCivil(start_)) * 86400.0 + into_day_ + game_time_();
}

SystemClock::SystemClock(const Date* pinned) {
    if (pinned != nullptr) {
        pinned_ = true;
        date_ = *pinned;
    }
}

Date SystemClock::LocalDate() const {
    // A pinned date stays put past midnight, while NowSeconds still follows the system clock.
    return pinned_ ? date_ : TodayLocal();
}

double SystemClock::NowSeconds() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vorla
