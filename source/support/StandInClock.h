#pragma once

#include <QDateTime>
#include <QString>

namespace Quarl {

// The instrument's clock under a redirected root: the machine's time moved
// by an offset kept in a file below the root, so that setting the date or
// time changes what the program reads, now and after a restart, and never
// the machine's clocks.
class StandInClock
{
public:
    static QDateTime now();
    // False when the offset could not be kept.
    static bool setLocalTime(QDateTime const& localTime);
    // Seconds ahead of the machine's clock (behind when negative).
    static qint64 offsetSeconds();
    static QString offsetFile();
};

} // namespace Quarl
