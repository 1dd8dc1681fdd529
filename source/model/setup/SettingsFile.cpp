#include "setup/SettingsFile.h"

#include "Errors.h"
#include "Paths.h"

#include <QSettings>

#include <atomic>

namespace Kestrune {

namespace {

// Set after a failed write has been posted, so that a broken card does not
// fill the error line with one message per setting.
std::atomic<bool> s_isFailureReported{false};

} // namespace

const QString SettingsFile::PATH = QStringLiteral("/home/Kestrune/nv/Kestrune.ini");

int SettingsFile::readInt(QString const& key, int fallback, int minimum, int maximum)
{
    const QSettings settings(Quarl::Paths::resolve(PATH), QSettings::IniFormat);
    bool isNumber = false;
    const int value = settings.value(key).toInt(&isNumber);
    return isNumber && value >= minimum && value <= maximum ? value : fallback;
}

QString SettingsFile::readText(QString const& key)
{
    const QSettings settings(Quarl::Paths::resolve(PATH), QSettings::IniFormat);
    return settings.value(key).toString();
}

bool SettingsFile::write(QString const& key, int value)
{
    QSettings settings(Quarl::Paths::resolve(PATH), QSettings::IniFormat);
    settings.setAtomicSyncRequired(true);
    settings.setValue(key, value);
    settings.sync();
    const bool isWritten = settings.status() == QSettings::NoError;
    if (isWritten)
        s_isFailureReported = false;
    else if (!s_isFailureReported.exchange(true))
        postError(WRITE_FAILED_ERROR);
    return isWritten;
}

} // namespace Kestrune
