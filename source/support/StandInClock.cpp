#include "StandInClock.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Quarl {

namespace {

const QString OFFSET_FILE = QStringLiteral("/var/lib/kestrune/clock-offset");
// A decimal number of seconds with its sign and line end.
constexpr qint64 LONGEST_OFFSET_TEXT = 24;

} // namespace

QString StandInClock::offsetFile()
{
    return Paths::resolve(OFFSET_FILE);
}

qint64 StandInClock::offsetSeconds()
{
    QFile file(offsetFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool isNumber = false;
    const qint64 seconds = file.read(LONGEST_OFFSET_TEXT).trimmed().toLongLong(&isNumber);
    return isNumber ? seconds : 0;
}

QDateTime StandInClock::now()
{
    return QDateTime::currentDateTime().addSecs(offsetSeconds());
}

bool StandInClock::setLocalTime(QDateTime const& localTime)
{
    if (!localTime.isValid())
        return false;
    const qint64 offset = localTime.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
    const QString path = offsetFile();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(offset) + '\n');
    return file.commit();
}

} // namespace Quarl
