/*
 * Checks DateAndTime against fake clocks: a test sets the fake time, builds the model, calls a
 * setter or a tick, and compares the result code, the time shown, the signals and the sets that
 * reached the clocks. The formats go through a settings file below a temporary root, so the root
 * has to exist before a model is built, and a file written by a test must be in place by then as
 * well. The last test uses no fakes: it builds the model with its default constructor under a
 * redirected root and follows the set time into the program's own clock and a second model.
 */
#include "Clock.h"
#include "setup/DateAndTime.h"
#include "setup/SettingsFile.h"
#include "support/FakeClocks.h"
#include "support/QtPrinters.h"
#include "support/StoredSetting.h"
#include "support/TemporaryRoot.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

using Testing::FakeClocks;

class DateAndTimeTest : public ::testing::Test
{
protected:
    // Reads the settings file below the root, not the model. An invalid QVariant means that the
    // key was not written, which the format tests use to prove that nothing was saved.
    QVariant stored(QString const& key) const { return Testing::storedSetting(root, key); }
    // One fake is passed for both parameters, so a time set through the model comes back when the
    // model reads the clock. The formats are read while the model is built, so the file has to be
    // prepared before this call.
    std::unique_ptr<DateAndTime> makeClock() { return std::make_unique<DateAndTime>(clocks, clocks); }

    Testing::TemporaryRoot root;
    FakeClocks clocks;
};

TEST_F(DateAndTimeTest, ShownTimeBlinksItsColonAndNamesTheHalfOfTheDay)
{
    struct CASE
    {
        DateAndTime::TIME_FORMAT format;
        QTime time;
        char const* shown;
    };
    // An odd second shows the colon and an even one a space: 21:30:01 gives "9:30 PM", 21:30:02
    // gives "9 30 PM". In the twelve-hour format hour 0 is shown as 12 and the leading zero is
    // dropped; the 24-hour format keeps it, as in "09:05".
    const CASE cases[] = {
        {DateAndTime::TWELVE_HOUR, QTime(21, 30, 1), "9:30 PM"},
        {DateAndTime::TWELVE_HOUR, QTime(21, 30, 2), "9 30 PM"},
        {DateAndTime::TWELVE_HOUR, QTime(0, 15, 1), "12:15 AM"},
        {DateAndTime::TWENTY_FOUR_HOUR, QTime(9, 5, 3), "09:05"},
        {DateAndTime::TWENTY_FOUR_HOUR, QTime(9, 5, 4), "09 05"},
    };
    for (CASE const& c : cases) {
        // The time is set before the model is built, since the test calls no updateTime() that
        // would fetch it later.
        clocks.m_now.setTime(c.time);
        auto pClock = makeClock();
        ASSERT_EQ(pClock->setTimeFormat(c.format), MR_OK);
        EXPECT_EQ(pClock->formattedTime(), QString::fromLatin1(c.shown)) << c.time.toString().toStdString();
    }
}

TEST_F(DateAndTimeTest, TypedTimesAreCheckedAndSetTheClocks)
{
    struct CASE
    {
        DateAndTime::TIME_FORMAT format;
        char const* typed;
        MRESULT result;
        QTime time;
    };
    // The fixture's clock and the fresh ones below start at the same time, 14:30:15, so this value
    // also holds for a refused entry there.
    const QTime unchanged = clocks.m_now.time();
    // The half of the day turns the typed hour into one of 24: "09:30 pm" becomes 9 + 12 = 21 and
    // "12:05 am" becomes 0. In the twelve-hour format hours 13 and 0 are refused, and so is a time
    // without am or pm. An accepted time starts at second 0, so the 15 seconds of the start time
    // are gone.
    const CASE cases[] = {
        {DateAndTime::TWELVE_HOUR, "09:30 pm", MR_OK, QTime(21, 30)},
        {DateAndTime::TWELVE_HOUR, "09:30 PM", MR_OK, QTime(21, 30)},
        // A one-digit hour, as the entry field allows it.
        {DateAndTime::TWELVE_HOUR, "9:30 pm", MR_OK, QTime(21, 30)},
        {DateAndTime::TWELVE_HOUR, "12:05 am", MR_OK, QTime(0, 5)},
        {DateAndTime::TWELVE_HOUR, "13:00 pm", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::TWELVE_HOUR, "00:30 am", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::TWELVE_HOUR, "09:30", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::TWENTY_FOUR_HOUR, "23:59", MR_OK, QTime(23, 59)},
        {DateAndTime::TWENTY_FOUR_HOUR, "00:00", MR_OK, QTime(0, 0)},
        {DateAndTime::TWENTY_FOUR_HOUR, "24:00", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::TWENTY_FOUR_HOUR, "ab:cd", MR_OUTSIDE_LIMITS, unchanged},
    };
    for (CASE const& c : cases) {
        // New clocks for each case keep the count of sets at zero and stop an accepted time from
        // becoming the start of the next case. The format is still stored in the shared root, so a
        // model may start with the format of the case before.
        FakeClocks fresh;
        auto pClock = std::make_unique<DateAndTime>(fresh, fresh);
        ASSERT_EQ(pClock->setTimeFormat(c.format), MR_OK);
        EXPECT_EQ(pClock->setFormattedTime(QString::fromLatin1(c.typed)), c.result) << c.typed;
        EXPECT_EQ(pClock->time(), c.time) << c.typed;
        // A refused entry has to be stopped before it reaches the clocks; checking the shown time
        // alone would not prove that.
        EXPECT_EQ(fresh.sets.size(), c.result == MR_OK ? 1 : 0) << c.typed;
        EXPECT_EQ(pClock->date(), QDate(2021, 3, 4)) << c.typed;
    }
}

TEST_F(DateAndTimeTest, TypedDatesAreReadInTheirFormat)
{
    struct CASE
    {
        DateAndTime::DATE_FORMAT format;
        char const* typed;
        MRESULT result;
        QDate date;
    };
    const QDate unchanged(2021, 3, 4);
    // The same digits give different days: "03/04/2022" is 4 March with the month first,
    // "03.04.2022" is 3 April with the day first. The last day of 2016 and the first of 2038 are
    // both refused, as are 30 February and a year typed where the month belongs.
    const CASE cases[] = {
        // A full stop may stand for the separator.
        {DateAndTime::YYYY_MM_DD, "2021.03.04", MR_OK, QDate(2021, 3, 4)},
        {DateAndTime::YYYY_MM_DD, "2030-12-31", MR_OK, QDate(2030, 12, 31)},
        {DateAndTime::MM_DD_YYYY, "03/04/2022", MR_OK, QDate(2022, 3, 4)},
        {DateAndTime::DD_MM_YYYY, "03.04.2022", MR_OK, QDate(2022, 4, 3)},
        {DateAndTime::YYYY_MM_DD, "2016-12-31", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::YYYY_MM_DD, "2038-01-01", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::MM_DD_YYYY, "02/30/2022", MR_OUTSIDE_LIMITS, unchanged},
        {DateAndTime::MM_DD_YYYY, "2022-03-04", MR_OUTSIDE_LIMITS, unchanged},
    };
    for (CASE const& c : cases) {
        FakeClocks fresh;
        auto pClock = std::make_unique<DateAndTime>(fresh, fresh);
        ASSERT_EQ(pClock->setDateFormat(c.format), MR_OK);
        // The spies are made after the format is set, so signals from that call are not counted.
        // The first case types the date already shown and still expects one dateChanged and one
        // set.
        QSignalSpy stamps(pClock.get(), &DateAndTime::dateTimeStampChanged);
        QSignalSpy dates(pClock.get(), &DateAndTime::dateChanged);
        EXPECT_EQ(pClock->setFormattedDate(QString::fromLatin1(c.typed)), c.result) << c.typed;
        EXPECT_EQ(pClock->date(), c.date) << c.typed;
        EXPECT_EQ(pClock->time(), QTime(14, 30, 15)) << c.typed;
        EXPECT_EQ(dates.size(), c.result == MR_OK ? 1 : 0) << c.typed;
        // This asks for at least one stamp signal after an accepted date and none after a refused
        // one; the exact number is left open.
        EXPECT_EQ(stamps.isEmpty(), c.result != MR_OK) << c.typed;
        EXPECT_EQ(fresh.sets.size(), c.result == MR_OK ? 1 : 0) << c.typed;
    }
}

TEST_F(DateAndTimeTest, ClocksThatRefuseGiveTheErrorAndTheRealTimeStaysShown)
{
    clocks.isRefusing = true;
    auto pClock = makeClock();
    QSignalSpy stamps(pClock.get(), &DateAndTime::dateTimeStampChanged);

    EXPECT_EQ(pClock->setTime(QTime(8, 0)), DateAndTime::MR_CLOCK_NOT_SET);
    // The fake records a request even when it refuses it, so this proves that the model did ask
    // for 08:00 and did not fail earlier.
    ASSERT_EQ(clocks.sets.size(), 1);
    EXPECT_EQ(clocks.sets.first().time(), QTime(8, 0));
    // After the refusal the model has to show what the clocks still hold, not the time that was
    // asked for.
    EXPECT_EQ(pClock->dateTime(), clocks.now());
    EXPECT_TRUE(stamps.isEmpty());
}

TEST_F(DateAndTimeTest, SetDateTimeReachesTheClocksOnlyWhenItDiffers)
{
    auto pClock = makeClock();
    QSignalSpy stamps(pClock.get(), &DateAndTime::dateTimeStampChanged);
    // The time already held is a success, not an error, but it must not touch the clocks.
    EXPECT_EQ(pClock->setDateTime(clocks.now()), MR_OK);
    EXPECT_TRUE(clocks.sets.isEmpty());

    const QDateTime later(QDate(2025, 6, 1), QTime(7, 45, 0));
    EXPECT_EQ(pClock->setDateTime(later), MR_OK);
    EXPECT_EQ(clocks.sets, QList<QDateTime>{later});
    EXPECT_EQ(pClock->dateTime(), later);
    // The spy has been listening since before the first call, so one signal in all also means that
    // the unchanged time announced nothing.
    EXPECT_EQ(stamps.size(), 1);
}

TEST_F(DateAndTimeTest, EachTickShowsTheClockRatherThanCountingSeconds)
{
    auto pClock = makeClock();
    QSignalSpy ticks(pClock.get(), &DateAndTime::timeChanged);
    // The clock jumps from 14:30:15 to 14:31:45 before a single tick. A model that added one
    // second per tick would show 14:30:16.
    clocks.m_now = clocks.m_now.addSecs(90);
    pClock->updateTime();
    EXPECT_EQ(pClock->dateTime(), clocks.now());
    EXPECT_EQ(ticks.size(), 1);
}

TEST_F(DateAndTimeTest, FormatsAreStoredCheckedAndReadBack)
{
    auto pClock = makeClock();
    EXPECT_EQ(pClock->timeFormat(), DateAndTime::TWELVE_HOUR);
    EXPECT_EQ(pClock->dateFormat(), DateAndTime::MM_DD_YYYY);

    // Unchanged values write nothing.
    EXPECT_EQ(pClock->setDateFormat(DateAndTime::MM_DD_YYYY), MR_OK);
    // The date format set above was the default, so its key must still be absent from the file.
    EXPECT_FALSE(stored(QStringLiteral("dateFormat")).isValid());
    // The values 3 and 2 lie one past the last date format and the last time format, which are
    // stored as 2 and 1.
    EXPECT_EQ(pClock->setDateFormat(DateAndTime::DATE_FORMAT(3)), MR_INV_PARAM);
    EXPECT_EQ(pClock->setTimeFormat(DateAndTime::TIME_FORMAT(2)), MR_INV_PARAM);
    EXPECT_FALSE(stored(QStringLiteral("timeFormat")).isValid());

    EXPECT_EQ(pClock->setDateFormat(DateAndTime::YYYY_MM_DD), MR_OK);
    EXPECT_EQ(pClock->setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR), MR_OK);
    EXPECT_EQ(stored(QStringLiteral("dateFormat")).toInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("timeFormat")).toInt(), 1);
    EXPECT_EQ(pClock->formattedDate(), QStringLiteral("2021-03-04"));
    EXPECT_EQ(pClock->dateFormatToString(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(pClock->timeFormatToString(), QStringLiteral("24 hour"));

    // The first model is gone before the second is built, so the formats read back can have come
    // from the file alone.
    pClock.reset();
    auto pRestarted = makeClock();
    EXPECT_EQ(pRestarted->dateFormat(), DateAndTime::YYYY_MM_DD);
    EXPECT_EQ(pRestarted->timeFormat(), DateAndTime::TWENTY_FOUR_HOUR);
}

TEST_F(DateAndTimeTest, FormatsOutsideTheirRangeInTheFileFallBack)
{
    // One value lies above its range and the other below it, so both ends are covered. Each format
    // falls back to its own default.
    root.write(SettingsFile::PATH, "[General]\ndateFormat=7\ntimeFormat=-1\n");
    auto pClock = makeClock();
    EXPECT_EQ(pClock->dateFormat(), DateAndTime::MM_DD_YYYY);
    EXPECT_EQ(pClock->timeFormat(), DateAndTime::TWELVE_HOUR);
    EXPECT_EQ(pClock->formattedDate(), QStringLiteral("03/04/2021"));
}

} // namespace

namespace {

// Under a redirected root the date and time typed are kept below the root:
// the program's clock follows them, a new start shows them, and the
// machine's clock stays as it was.
TEST(DateAndTimeOnARedirectedRoot, TheSetTimeIsTheProgramsClockAndSurvivesARestart)
{
    // The root has to be redirected before the first DateAndTime is built, or the set time would
    // not be kept below it.
    Testing::TemporaryRoot root;
    const QDate machineDate = QDateTime::currentDateTime().date();
    {
        DateAndTime clock;
        ASSERT_EQ(clock.setDate(QDate(2025, 3, 14)), MR_OK);
        ASSERT_EQ(clock.setTimeFormat(DateAndTime::TWELVE_HOUR), MR_OK);
        // The PM key passes the shown time with its new half of the day.
        ASSERT_EQ(clock.setFormattedTime(QStringLiteral("03:15 PM")), MR_OK);
        EXPECT_TRUE(clock.isPm());
        // A tick reads the clock again, so a time held in the model alone would be lost here. Just
        // the hour is compared, because this clock runs on during the test.
        clock.updateTime();
        EXPECT_EQ(clock.date(), QDate(2025, 3, 14));
        EXPECT_EQ(clock.time().hour(), 15);
        EXPECT_TRUE(clock.isPm());
    }
    // The program's clock is asked directly, after the model that set it has gone, which shows
    // that the set time does not live in that model.
    const QDateTime programNow = Quarl::Clock::system().now();
    EXPECT_EQ(programNow.date(), QDate(2025, 3, 14));
    EXPECT_EQ(programNow.time().hour(), 15);
    DateAndTime restarted;
    EXPECT_EQ(restarted.date(), QDate(2025, 3, 14));
    EXPECT_EQ(restarted.time().hour(), 15);
    EXPECT_TRUE(root.read(QStringLiteral("/var/lib/kestrune/clock-offset")).size() > 0);
    // The machine's clock went on as before.
    if (machineDate != QDate(2025, 3, 14)) {
        // If the test runs on the very day it sets, the two dates agree anyway and the comparison
        // would prove nothing, hence the condition.
        EXPECT_NE(QDateTime::currentDateTime().date(), QDate(2025, 3, 14));
    }
}

} // namespace
