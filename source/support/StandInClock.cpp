#include "StandInClock.h"

#include "Paths.h"
#include "StoredFile.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace Quarl {

namespace {

const QString OFFSET_FILE = QStringLiteral("/var/lib/kestrune/clock-offset");
// A decimal number of seconds with its sign and line end.
constexpr qint64 LONGEST_OFFSET_TEXT = 24;
// Two centuries either way is more than any date the instrument can be set to.
constexpr qint64 MAX_OFFSET_SECONDS = 200LL * 366 * 24 * 3600;

// Every thread asks the time: one of them finds a damaged file and sets it aside.
std::mutex s_fileMutex;

} // namespace

QString StandInClock::offsetFile()
{
    return Paths::resolve(OFFSET_FILE);
}

qint64 StandInClock::offsetSeconds()
{
    const QString path = offsetFile();
    std::lock_guard<std::mutex> lock(s_fileMutex);
    QByteArray bytes;
    const storedfiles::ReadResult result = Kestrune::StoredFile::read(path, LONGEST_OFFSET_TEXT, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return 0;
    bool isNumber = false;
    const qint64 seconds = bytes.trimmed().toLongLong(&isNumber);
    if (result == storedfiles::ReadResult::READ && isNumber && qAbs(seconds) <= MAX_OFFSET_SECONDS)
        return seconds;
    Kestrune::StoredFile::setAsideDamaged(path, QStringLiteral("holds no clock offset"));
    return 0;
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
    std::lock_guard<std::mutex> lock(s_fileMutex);
    return Kestrune::StoredFile::replace(path, QByteArray::number(offset) + '\n');
}

} // namespace Quarl
