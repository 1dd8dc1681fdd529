#pragma once

#include "MResult.h"
#include "Singleton.h"
#include "language/InternationalString.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Quarl {
class Clock;
class ClockSetter;
} // namespace Quarl

namespace Kestrune {

// The instrument's clock for the display and the time stamps: formats the
// time and date in the user's chosen formats, reads times and dates the user
// types, and sets the system and hardware clocks. GUI thread.
class DateAndTime : public QObject, public Quarl::Singleton<DateAndTime>
{
    Q_OBJECT
public:
    enum TIME_FORMAT { TWELVE_HOUR = 0, TWENTY_FOUR_HOUR = 1 };
    Q_ENUM(TIME_FORMAT)
    enum DATE_FORMAT { MM_DD_YYYY = 0, DD_MM_YYYY = 1, YYYY_MM_DD = 2 };
    Q_ENUM(DATE_FORMAT)

    static constexpr int TICK_MS = 1000;
    static constexpr int FIRST_YEAR = 2017;
    static constexpr int LAST_YEAR = 2037;
    // The dates the panel and the remote commands take alike.
    static bool isDateAccepted(QDate const& date);
    // The clocks could not be set.
    static constexpr MRESULT MR_CLOCK_NOT_SET = -26672;

    explicit DateAndTime(QObject* parent = nullptr);
    // The clock read and the clocks set are those given; both must outlive
    // this object.
    DateAndTime(Quarl::Clock const& clock, Quarl::ClockSetter& setter, QObject* parent = nullptr);
    ~DateAndTime() override;

    QDateTime dateTime() const { return m_dateTime; }
    QTime time() const { return m_dateTime.time(); }
    QDate date() const { return m_dateTime.date(); }
    qint64 dateTimeAsEpoch() const { return m_dateTime.toSecsSinceEpoch(); }
    TIME_FORMAT timeFormat() const { return m_timeFormat; }
    DATE_FORMAT dateFormat() const { return m_dateFormat; }
    bool isTwentyFourHour() const { return m_timeFormat == TWENTY_FOUR_HOUR; }
    bool isPm() const { return m_dateTime.time().hour() > 11; }
    int timeModeAsIndex() const { return isPm() ? 1 : 0; }
    static int timeFormatAsIndex(TIME_FORMAT format) { return format == TWELVE_HOUR ? 0 : 1; }
    int timeFormatAsIndex() const { return timeFormatAsIndex(m_timeFormat); }
    static int dateFormatAsIndex(DATE_FORMAT format);
    int dateFormatAsIndex() const { return dateFormatAsIndex(m_dateFormat); }

    // The kept time as shown: its first colon blinks (a blank at even
    // seconds), and twelve-hour times end in the translated AM or PM.
    QString formattedTime() const;
    QString formattedDate(QDateTime const& dateTime) const;
    QString formattedDate() const { return formattedDate(m_dateTime); }
    static INTERNATIONAL_STRING convertToStringEnum(TIME_FORMAT format);
    QString timeFormatToString() const;
    static QString translateToString(DATE_FORMAT format);
    QString dateFormatToString() const { return translateToString(m_dateFormat); }

    MRESULT setTimeFormat(TIME_FORMAT format);
    MRESULT setDateFormat(DATE_FORMAT format);
    MRESULT setFormattedTime(QString const& text);
    MRESULT setFormattedDate(QString const& text);
    MRESULT setDateTime(QDateTime const& dateTime);
    MRESULT setTime(QTime const& time);
    MRESULT setDate(QDate const& date);
    // Sets the system and hardware clocks to the kept date and time.
    MRESULT setSystemDateTime();

public slots:
    void updateTime();

signals:
    void timeChanged();
    void dateChanged();
    void dateTimeStampChanged();

private:
    Quarl::Clock const& m_clock;
    Quarl::ClockSetter& m_setter;
    QDateTime m_dateTime;
    TIME_FORMAT m_timeFormat = TWELVE_HOUR;
    DATE_FORMAT m_dateFormat = MM_DD_YYYY;
    QTimer m_timer;
};

} // namespace Kestrune
