#include "ClockSetter.h"

#include "Paths.h"
#include "StandInClock.h"

#include <QFile>

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

namespace Quarl {

namespace {

const QString RTC_DEVICE = QStringLiteral("/dev/rtc");

bool writeHardwareClock(std::tm const& brokenDown)
{
    const int fd = ::open(QFile::encodeName(Paths::resolve(RTC_DEVICE)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    rtc_time rtc{};
    // Both structures count months from 0 and years from 1900, so the fields carry over unchanged:
    // May 2024 is 4 and 124.
    rtc.tm_sec = brokenDown.tm_sec;
    rtc.tm_min = brokenDown.tm_min;
    rtc.tm_hour = brokenDown.tm_hour;
    rtc.tm_mday = brokenDown.tm_mday;
    rtc.tm_mon = brokenDown.tm_mon;
    rtc.tm_year = brokenDown.tm_year;
    const bool isSet = ::ioctl(fd, RTC_SET_TIME, &rtc) == 0;
    ::close(fd);
    ::sync();
    return isSet;
}

class SystemClockSetter : public ClockSetter
{
public:
    bool setLocalTime(QDateTime const& localTime) override
    {
        if (!Paths::root().isEmpty())
            return StandInClock::setLocalTime(localTime);
        const std::time_t seconds = std::time_t(localTime.toSecsSinceEpoch());
        std::tm brokenDown{};
        if (::localtime_r(&seconds, &brokenDown) == nullptr)
            return false;
        // localtime_r has filled in tm_isdst, so mktime finds the same second again even in the
        // hour that repeats when summer time ends.
        const timeval value{::mktime(&brokenDown), 0};
        if (::settimeofday(&value, nullptr) != 0)
            return false;
        // Reached only once the system clock is set; a false from here leaves that clock already
        // changed.
        return writeHardwareClock(brokenDown);
    }
};

} // namespace

ClockSetter& ClockSetter::system()
{
    static SystemClockSetter s_setter;
    return s_setter;
}

} // namespace Quarl
