/*
 * Drives the display settings adapter and reads the outcome from a DateAndTime object that runs on
 * fake clocks. The fixture installs that object as the DateAndTime instance before each test and
 * removes it afterwards. Tests put a time on the fake, let the clock take it over, then press an
 * AM/PM key or type a time.
 */
#include "UiEditManager.h"
#include "setup/DateAndTime.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "language/Language.h"
#include "support/FakeClocks.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// Wraps a plain number as the key index the adapter takes; in these tests 0 is AM and 1 is PM.
KeyIndexes key(int value)
{
    KeyIndexes indexes;
    indexes.setValue(value);
    return indexes;
}

// The display settings' time entry and AM/PM keys over a clock whose
// machine clocks are fakes.
class DisplaySettingsAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override { DateAndTime::m_pInstance = &clock; }
    void TearDown() override
    {
        // The clock dies with the fixture, so the static pointer must be cleared first. The edit
        // manager outlives the fixture, so its edit mode is ended as well.
        DateAndTime::m_pInstance = nullptr;
        UiEditManager::instance()->onEditModeChanged(false);
    }

    void showTime(QTime const& time)
    {
        clocks.m_now.setTime(time);
        // Changing the fake alone is not enough: the clock takes the new time over in this call.
        clock.updateTime();
    }

    Testing::TemporaryRoot root;
    Testing::FakeClocks clocks;
    // Holds on to the fakes declared above it, so that order must stay. One fake serves both
    // constructor arguments.
    DateAndTime clock{clocks, clocks};
    DisplaySettingsAdapter adapter;
};

TEST_F(DisplaySettingsAdapterTest, AmAndPmKeysMoveTheShownTimeToThatHalfOfTheDay)
{
    struct CASE
    {
        QTime shown;
        int key;
        QTime set;
    };
    // The expected times have no seconds. PM turns 9:30:01 into 21:30, AM turns 12:05:03 into
    // 0:05, and AM at 11:59:04 keeps the hour.
    const CASE cases[] = {
        {QTime(9, 30, 1), 1, QTime(21, 30)},
        // The blinking colon shows as a blank at even seconds.
        {QTime(21, 30, 2), 0, QTime(9, 30)},
        {QTime(12, 5, 3), 0, QTime(0, 5)},
        {QTime(11, 59, 4), 0, QTime(11, 59)},
    };
    for (CASE const& c : cases) {
        showTime(c.shown);
        adapter.on12HrAmPmKeysAppend(key(c.key));
        EXPECT_EQ(clock.time(), c.set) << c.shown.toString().toStdString();
    }
}

// The clock writes its half of the day in the language in use ("下午"):
// the keys go by the time, not by that text.
TEST_F(DisplaySettingsAdapterTest, AmAndPmKeysMoveTheTimeInEveryLanguage)
{
    // English comes last so that the dictionary is back in English for the next test.
    for (INTERNATIONAL_STRING language : {STR_CHINESE, STR_JAPANESE, STR_KOREAN, STR_ENGLISH}) {
        language::setDictionary(language);
        showTime(QTime(14, 16, 1));
        adapter.on12HrAmPmKeysAppend(key(0));
        EXPECT_EQ(clock.time(), QTime(2, 16)) << language;
        // Works on the 2:16 the AM key has just set, so the pair of keys ends where it began.
        adapter.on12HrAmPmKeysAppend(key(1));
        EXPECT_EQ(clock.time(), QTime(14, 16)) << language;
    }
}

TEST_F(DisplaySettingsAdapterTest, AmAndPmKeysDoNothingInTwentyFourHoursOrDuringAnEdit)
{
    showTime(QTime(9, 30, 1));
    UiEditManager::instance()->onEditModeChanged(true);
    adapter.on12HrAmPmKeysAppend(key(1));
    // Looks at the recorded clock settings, which would also reveal a set that left the time as it
    // was.
    EXPECT_TRUE(clocks.sets.isEmpty());

    // The edit ends first, so the 24-hour format alone can hold the next key back.
    UiEditManager::instance()->onEditModeChanged(false);
    ASSERT_EQ(clock.setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR), MR_OK);
    adapter.on12HrAmPmKeysAppend(key(1));
    EXPECT_TRUE(clocks.sets.isEmpty());
}

TEST_F(DisplaySettingsAdapterTest, TypedTimeIsAMorningTimeInTwelveHours)
{
    EXPECT_EQ(adapter.setTime(QStringLiteral("9:45")), MR_OK);
    EXPECT_EQ(clock.time(), QTime(9, 45));
    // Hour 13 does not exist in twelve hours; after the switch to 24 hours below, 23:15 is
    // accepted.
    EXPECT_NE(adapter.setTime(QStringLiteral("13:00")), MR_OK);
    // The half of the day a key gave the entry stays.
    EXPECT_EQ(adapter.setTime(QStringLiteral("08:00 PM")), MR_OK);
    EXPECT_EQ(clock.time(), QTime(20, 0));
    EXPECT_EQ(adapter.setTime(QStringLiteral("08:00 AM")), MR_OK);
    EXPECT_EQ(clock.time(), QTime(8, 0));

    ASSERT_EQ(clock.setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR), MR_OK);
    EXPECT_EQ(adapter.setTime(QStringLiteral("23:15")), MR_OK);
    EXPECT_EQ(clock.time(), QTime(23, 15));
    // 22:00 is a valid entry in this format, so the error must come from the refusing clock.
    clocks.isRefusing = true;
    EXPECT_NE(adapter.setTime(QStringLiteral("22:00")), MR_OK);
}

} // namespace
