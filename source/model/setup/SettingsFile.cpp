#include "setup/SettingsFile.h"

#include "Errors.h"
#include "Paths.h"
#include "StoredFile.h"

#include <QSettings>
#include <QTemporaryFile>
#include <QTextCodec>

#include <algorithm>

#include <atomic>

namespace Kestrune {

namespace {

// Set after a failed write has been posted, so that a broken card does not
// fill the error line with one message per setting.
std::atomic<bool> s_isFailureReported{false};

// A few dozen short settings; anything larger is not a settings file.
constexpr qint64 MAX_FILE_SIZE = 64 * 1024;

// What the settings writer produces: UTF-8 text of section, comment and
// key=value lines. A file holding anything else has been damaged.
bool isSettingsText(QByteArray const& bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return false;
    for (QString const& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const bool isControl = std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; });
        const bool isSection = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
        const bool isComment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        if (isControl || !(line.isEmpty() || isSection || isComment || line.contains(QLatin1Char('='))))
            return false;
    }
    return true;
}

// The settings file's bytes when it is sound; a damaged one is kept aside and
// reported, and reads as no settings at all.
QByteArray soundContent(QString const& path)
{
    QByteArray bytes;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_FILE_SIZE, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return QByteArray();
    if (result == storedfiles::ReadResult::DAMAGED || bytes.isEmpty() || !isSettingsText(bytes)) {
        StoredFile::setAsideDamaged(path, QStringLiteral("is no settings file"));
        return QByteArray();
    }
    return bytes;
}

QVariant storedValue(QString const& key)
{
    const QString path = Quarl::Paths::resolve(SettingsFile::PATH);
    if (soundContent(path).isEmpty())
        return QVariant();
    return QSettings(path, QSettings::IniFormat).value(key);
}

// The settings with key changed, as the settings writer puts them.
bool changedContent(QString const& path, QString const& key, int value, QByteArray& bytes)
{
    // The writer works on a private copy; the file itself is replaced whole.
    QTemporaryFile copy(path + QStringLiteral(".tmp-XXXXXX"));
    if (!copy.open() || copy.write(soundContent(path)) < 0 || !copy.flush())
        return false;
    {
        QSettings settings(copy.fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile written(copy.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    bytes = written.readAll();
    return true;
}

} // namespace

const QString SettingsFile::PATH = QStringLiteral("/home/Kestrune/nv/Kestrune.ini");

int SettingsFile::readInt(QString const& key, int fallback, int minimum, int maximum)
{
    bool isNumber = false;
    const int value = storedValue(key).toInt(&isNumber);
    return isNumber && value >= minimum && value <= maximum ? value : fallback;
}

QString SettingsFile::readText(QString const& key)
{
    return storedValue(key).toString();
}

bool SettingsFile::write(QString const& key, int value)
{
    const QString path = Quarl::Paths::resolve(PATH);
    QByteArray bytes;
    const bool isWritten = changedContent(path, key, value, bytes) && StoredFile::replace(path, bytes);
    if (isWritten)
        s_isFailureReported = false;
    else if (!s_isFailureReported.exchange(true))
        postError(WRITE_FAILED_ERROR);
    return isWritten;
}

} // namespace Kestrune
