#pragma once
// Wall-clock time as the game may see it. Headless runs get a clock that starts at a fixed
// moment and follows game time, so runs repeat exactly.
#include <cstdint>
#include <string>

namespace vorla {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend bool operator==(const Date&, const Date&) = default;
    std::string ToString() const;  // YYYY-MM-DD
    // Parses YYYY-MM-DD of a real calendar day; false (and *out untouched) otherwise.
    static bool Parse(const std::string& text, Date* out);
};

class Clock {
public:
    virtual ~Clock() = default;
    // The local calendar date.
    virtual Date LocalDate() const = 0;
    // Seconds since the Unix epoch, with fractions; only differences are meaningful.
    virtual double NowSeconds() const = 0;
};

}  // namespace vorla
