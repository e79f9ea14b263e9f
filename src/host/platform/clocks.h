#pragma once
#include <functional>

#include "core/clock.h"

namespace vorla {

// Days since 1970-01-01 for a calendar date, and back.
int64_t DaysFromCivil(const Date& d);
Date CivilFromDays(int64_t days);

Date TodayLocal();
// Seconds since local midnight.
double SecondsIntoToday();

// Headless runs: midnight of the given date plus game time, so runs repeat exactly. A
// recorded window run starts at its time of day instead (`intoDay`), and its replay too.
class GameTimeClock final : public Clock {
public:
    GameTimeClock(Date start, std::function<double()> gameTime, double intoDay = 0)
        : start_(start), into_day_(intoDay), game_time_(std::move(gameTime)) {}
    Date LocalDate() const override;
    double NowSeconds() const override;

private:
    Date start_;
    double into_day_;
    std::function<double()> game_time_;
};

// Windowed runs: the system clock; the date may be pinned by --date.
class SystemClock final : public Clock {
public:
    explicit SystemClock(const Date* pinned = nullptr);
    Date LocalDate() const override;
    double NowSeconds() const override;

private:
    bool pinned_ = false;
    Date date_;
};

}  // namespace vorla
