#include "UpdateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Quarl::update;

TEST(UpdateTime, DatesFollowTheGregorianCalendar)
{
    struct Case
    {
        char const* text;
        bool ok;
        int year = 0, month = 0, day = 0;
    } const cases[] = {
        { "2020-02-29", true, 2020, 2, 29 },
        { "2000-02-29", true, 2000, 2, 29 },
        { "2019-02-29", false },
        { "1900-02-29", false },
        { "20200229", true, 2020, 2, 29 },
        { "2020-12-31", true, 2020, 12, 31 },
        { "2020-0229", false },
        { "2020-13-01", false },
        { "2020-00-10", false },
        { "2020-04-31", false },
        { "2020-04-00", false },
        { "2020/04/01", false },
        { "2a20-04-01", false },
        { "", false },
    };
    for (auto const& testCase : cases) {
        int year = 0, month = 0, day = 0;
        EXPECT_EQ(testCase.ok, ParseDate(testCase.text, year, month, day)) << testCase.text;
        if (testCase.ok) {
            EXPECT_EQ(testCase.year, year) << testCase.text;
            EXPECT_EQ(testCase.month, month) << testCase.text;
            EXPECT_EQ(testCase.day, day) << testCase.text;
        }
    }
}

TEST(UpdateTime, TimesTakeOptionalMinutesSecondsAndZone)
{
    struct Case
    {
        char const* text;
        bool ok;
        int hours = 0, minutes = 0, seconds = 0;
    } const cases[] = {
        { "23:59", true, 23, 59, 0 },
        { "23:59:58", true, 23, 59, 58 },
        { "235958", true, 23, 59, 58 },
        { "07", true, 7, 0, 0 },
        { "12:30:15Z", true, 12, 30, 15 },
        { "00:00:00", true, 0, 0, 0 },
        { "24:00:00", false },
        { "24", false },
        { "12:60", false },
        { "12:30:60", false },
        { "12:", false },
        { "12:3", false },
        { "1", false },
        { "Z", false },
        { "12:30:15:01", false },
    };
    for (auto const& testCase : cases) {
        int hours = -1, minutes = -1, seconds = -1;
        EXPECT_EQ(testCase.ok, ParseTime(testCase.text, hours, minutes, seconds)) << testCase.text;
        if (testCase.ok) {
            EXPECT_EQ(testCase.hours, hours) << testCase.text;
            EXPECT_EQ(testCase.minutes, minutes) << testCase.text;
            EXPECT_EQ(testCase.seconds, seconds) << testCase.text;
        }
    }
}

TEST(UpdateTime, TimeStampsAreSecondsOfLocalTime)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::time_t seconds = 0;
    ASSERT_TRUE(ConvertTimeStamp("1970-01-02 00:00:01", seconds));
    EXPECT_EQ(86401, seconds);
    ASSERT_TRUE(ConvertTimeStamp("2020-02-29   12:00", seconds));
    EXPECT_EQ(UnixEpoch(2020, 3, 1, 12, 0, 0) - 86400, seconds);

    // The same moment one hour east of UTC is an hour earlier.
    ::setenv("TZ", "XYZ-1", 1);
    ::tzset();
    EXPECT_EQ(86401 - 3600, UnixEpoch(1970, 1, 2, 0, 0, 1));
    ::unsetenv("TZ");
    ::tzset();

    for (char const* bad : { "2020-02-29T12:00:00", "2020-02-29", "2020-02-30 12:00", "2020-02-29 24:00", "" })
        EXPECT_FALSE(ConvertTimeStamp(bad, seconds)) << bad;
}
