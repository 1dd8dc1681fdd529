/*
 * Keeps a copy of the clock's time, renews it at every timer tick, and turns it into text or typed
 * text into it. The setters for time and date put the wanted value into m_dateTime first, and
 * setSystemDateTime() then hands that copy to the clock setter; if this fails, the copy is read
 * back from the clock. The two format choices live in the settings file and are written there
 * before the members change.
 */
#include "setup/DateAndTime.h"

#include "Clock.h"
#include "ClockSetter.h"
#include "language/Language.h"
#include "setup/SettingsFile.h"

#include <QLocale>

#include <array>

namespace Kestrune {

namespace {

const QString TIME_FORMAT_KEY = QStringLiteral("timeFormat");
const QString DATE_FORMAT_KEY = QStringLiteral("dateFormat");

// Used for showing and for reading alike. 15:07 reads "3:07 pm" in the first pattern and "15:07"
// in the second.
const QString TIME_FORMAT_12HOUR = QStringLiteral("h:mm ap");
const QString TIME_FORMAT_24HOUR = QStringLiteral("hh:mm");

// In DATE_FORMAT order: the pattern a date is shown and read in, and its
// soft-key caption.
struct DATE_FORMAT_ROW
{
    char const* pattern;
    INTERNATIONAL_STRING caption;
};

// The row number is the enum value, so a new format needs its row at the same place here.
const std::array<DATE_FORMAT_ROW, 3> DATE_FORMATS = {{
    {"MM/dd/yyyy", STR_SK_MMDDYYYY},
    {"dd/MM/yyyy", STR_SK_DDMMYYYY},
    {"yyyy-MM-dd", STR_SK_YYYYMMDD},
}};

DATE_FORMAT_ROW const& dateFormatRow(DateAndTime::DATE_FORMAT format)
{
    // Going through dateFormatAsIndex() keeps the index within 0 to 2, even for a value outside
    // the enum.
    return DATE_FORMATS[std::size_t(DateAndTime::dateFormatAsIndex(format))];
}

QString const& timePattern(DateAndTime::TIME_FORMAT format)
{
    return format == DateAndTime::TWELVE_HOUR ? TIME_FORMAT_12HOUR : TIME_FORMAT_24HOUR;
}

} // namespace

DateAndTime::DateAndTime(QObject* parent)
    : DateAndTime(Quarl::Clock::system(), Quarl::ClockSetter::system(), parent)
{
}

// The time is taken at once, so the getters have a value before the first tick. m_clock is
// declared ahead of m_dateTime, which reads it here.
DateAndTime::DateAndTime(Quarl::Clock const& clock, Quarl::ClockSetter& setter, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_setter(setter)
    , m_dateTime(clock.now())
    , m_timeFormat(TIME_FORMAT(SettingsFile::readInt(TIME_FORMAT_KEY, TWELVE_HOUR, TWELVE_HOUR, TWENTY_FOUR_HOUR)))
    , m_dateFormat(DATE_FORMAT(SettingsFile::readInt(DATE_FORMAT_KEY, MM_DD_YYYY, MM_DD_YYYY, YYYY_MM_DD)))
{
    m_timer.setInterval(TICK_MS);
    connect(&m_timer, &QTimer::timeout, this, &DateAndTime::updateTime);
    m_timer.start();
}

DateAndTime::~DateAndTime() = default;

// The clock is read at every tick: a counted second would drift away from
// the time that the system, and the time stamps, have.
void DateAndTime::updateTime()
{
    m_dateTime = m_clock.now();
    emit timeChanged();
}

int DateAndTime::dateFormatAsIndex(DATE_FORMAT format)
{
    return format == MM_DD_YYYY || format == DD_MM_YYYY ? format : YYYY_MM_DD;
}

QString DateAndTime::formattedTime() const
{
    // The C locale makes the marker "am" or "pm" in every language, two letters long, as the chop
    // below relies on. At 15:07:20 the text goes from "3:07 pm" through "3 07 pm" to "3 07 " and
    // the translated PM.
    QString text = QLocale::c().toString(m_dateTime.time(), timePattern(m_timeFormat));
    if (m_dateTime.time().second() % 2 == 0)
        text.replace(text.indexOf(QLatin1Char(':')), 1, QLatin1Char(' '));
    if (m_timeFormat == TWELVE_HOUR) {
        text.chop(2);
        text += language::translateToString(isPm() ? STR_SK_PM : STR_SK_AM);
    }
    return text;
}

QString DateAndTime::formattedDate(QDateTime const& dateTime) const
{
    return dateTime.date().toString(QString::fromLatin1(dateFormatRow(m_dateFormat).pattern));
}

INTERNATIONAL_STRING DateAndTime::convertToStringEnum(TIME_FORMAT format)
{
    return format == TWELVE_HOUR ? STR_SK_HOUR12 : STR_SK_HOUR24;
}

QString DateAndTime::timeFormatToString() const
{
    return language::translateToString(convertToStringEnum(m_timeFormat));
}

QString DateAndTime::translateToString(DATE_FORMAT format)
{
    // The caption is a soft key's; its bars are removed for use as plain text.
    return language::translateToString(dateFormatRow(format).caption).remove(QLatin1Char('|'));
}

MRESULT DateAndTime::setTimeFormat(TIME_FORMAT format)
{
    if (format == m_timeFormat)
        return MR_OK;
    if (format != TWELVE_HOUR && format != TWENTY_FOUR_HOUR)
        return MR_INV_PARAM;
    // Saved before the member changes: after a failed write the old format stays in force, in step
    // with the file.
    if (!SettingsFile::write(TIME_FORMAT_KEY, format))
        return MR_SAVE_FAILED;
    m_timeFormat = format;
    return MR_OK;
}

MRESULT DateAndTime::setDateFormat(DATE_FORMAT format)
{
    if (format == m_dateFormat)
        return MR_OK;
    if (format < MM_DD_YYYY || format > YYYY_MM_DD)
        return MR_INV_PARAM;
    if (!SettingsFile::write(DATE_FORMAT_KEY, format))
        return MR_SAVE_FAILED;
    m_dateFormat = format;
    return MR_OK;
}

MRESULT DateAndTime::setFormattedTime(QString const& text)
{
    // The pattern has no seconds, so an accepted time starts at second 0: "14:30" sets 14:30:00.
    // The date stays as kept.
    const QTime time = QLocale::c().toTime(text, timePattern(m_timeFormat));
    // The hours as typed, one digit or two.
    bool isNumber = false;
    // Checked apart from the parser: in twelve-hour format "0:30 am" and "14:30 pm" are refused
    // whatever the parser makes of them. Without a colon the whole text is taken as the hours.
    const int hours = text.section(QLatin1Char(':'), 0, 0).toInt(&isNumber);
    const bool isHourInRange = m_timeFormat == TWELVE_HOUR ? hours >= 1 && hours <= 12 : hours >= 0 && hours <= 23;
    if (!time.isValid() || !isNumber || !isHourInRange)
        return MR_OUTSIDE_LIMITS;
    m_dateTime.setTime(time);
    return setSystemDateTime();
}

MRESULT DateAndTime::setFormattedDate(QString const& text)
{
    // A full stop may be typed as the separator.
    QString typed = text;
    // The pattern matches its separator exactly: with dd/MM/yyyy, "05.03.2024" must become
    // "05/03/2024" first.
    typed.replace(QLatin1Char('.'), m_dateFormat == YYYY_MM_DD ? QLatin1Char('-') : QLatin1Char('/'));
    const QDate date = QDate::fromString(typed, QString::fromLatin1(dateFormatRow(m_dateFormat).pattern));
    if (!isDateAccepted(date))
        return MR_OUTSIDE_LIMITS;
    m_dateTime.setDate(date);
    emit dateChanged();
    emit dateTimeStampChanged();
    return setSystemDateTime();
}

MRESULT DateAndTime::setDateTime(QDateTime const& dateTime)
{
    if (dateTime == m_dateTime)
        return MR_OK;
    m_dateTime = dateTime;
    return setSystemDateTime();
}

MRESULT DateAndTime::setTime(QTime const& time)
{
    return setDateTime(QDateTime(m_dateTime.date(), time));
}

bool DateAndTime::isDateAccepted(QDate const& date)
{
    // Text that could not be read arrives as an invalid date and is refused here too. Both end
    // years are included.
    return date.isValid() && date.year() >= FIRST_YEAR && date.year() <= LAST_YEAR;
}

MRESULT DateAndTime::setDate(QDate const& date)
{
    if (!isDateAccepted(date))
        return MR_OUTSIDE_LIMITS;
    // Joined with the time kept at the last tick.
    return setDateTime(QDateTime(date, m_dateTime.time()));
}

// Takes no argument: callers store the wanted time in m_dateTime beforehand.
MRESULT DateAndTime::setSystemDateTime()
{
    if (!m_setter.setLocalTime(m_dateTime)) {
        // What is shown stays the time the system really has.
        m_dateTime = m_clock.now();
        return MR_CLOCK_NOT_SET;
    }
    emit dateTimeStampChanged();
    emit timeChanged();
    return MR_OK;
}

} // namespace Kestrune
