#include "widget/views/TimeWords.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace oru {
namespace {

using namespace std::chrono_literals;
using platform::Date;
using platform::Seconds;
using Unit = platform::RelativeFormatStyle::Unit;

const Date origin{Seconds{1767225600}};  // 2026-01-01T00:00:00Z

Date after(double seconds) {
    return origin + Seconds{seconds};
}

TEST(Countdown, CountsWholeMinutesUpAndChangesWhenTheCountDrops) {
    const struct {
        double left;  // seconds to the moment
        std::optional<Countdown> expected;
    } cases[] = {
        {7980, Countdown{133min, after(60)}},  // 2 h 13 min exactly: 133 for a minute
        {7981, Countdown{134min, after(1)}},   // a second more: 134 until then
        {60, Countdown{1min, after(60)}},
        {0.5, Countdown{1min, after(0.5)}},  // the last minute says one
        {0, std::nullopt},                   // from the moment on: none
        {-30, std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.left);
        EXPECT_EQ(countdown(origin, after(given.left)), given.expected);
    }
}

TEST(Age, StepsCoarselyAndSaysWhenTheNextStepBegins) {
    const struct {
        double minutes;  // how old
        std::optional<Unit> unit;
        long count;
        double nextMinutes;  // the next step's age
    } cases[] = {
        {0, std::nullopt, 0, 1},          {0.99, std::nullopt, 0, 1},
        {1, Unit::minute, 1, 2},          {4.5, Unit::minute, 4, 5},
        {5, Unit::minute, 5, 10},         {12, Unit::minute, 10, 15},
        {19.9, Unit::minute, 15, 20},     {25, Unit::minute, 20, 30},
        {44, Unit::minute, 30, 45},       {59, Unit::minute, 45, 60},
        {60, Unit::hour, 1, 120},         {47 * 60 + 59, Unit::hour, 47, 48 * 60},
        {48 * 60, Unit::day, 2, 72 * 60}, {100 * 60, Unit::day, 4, 120 * 60},
        {-5, std::nullopt, 0, 1},  // a clock set wrong: just now
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.minutes);
        const Age age = ageOf(origin, after(given.minutes * 60));
        EXPECT_EQ(age.unit, given.unit);
        EXPECT_EQ(age.count, given.count);
        EXPECT_EQ(age.changesAt, after(given.nextMinutes * 60));
    }
}

}  // namespace
}  // namespace oru
