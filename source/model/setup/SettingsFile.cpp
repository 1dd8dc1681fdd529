#include "setup/SettingsFile.h"

#include "Errors.h"
#include "IniText.h"
#include "MResult.h"
#include "Paths.h"
#include "StoredFile.h"

namespace Kestrune {

namespace {

// A few dozen short settings; anything larger is not a settings file.
constexpr qint64 MAX_FILE_SIZE = 64 * 1024;

// The settings file's bytes and settings when it is sound; a damaged one is
// kept aside and reported, and reads as no settings at all.
IniText soundSettings(QString const& path, QByteArray& bytes)
{
    IniText settings;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_FILE_SIZE, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return settings;
    if (result == storedfiles::ReadResult::DAMAGED || bytes.isEmpty() || !settings.parse(bytes)) {
        StoredFile::setAsideDamaged(path, QStringLiteral("is no settings file"));
        bytes.clear();
        return IniText();
    }
    return settings;
}

} // namespace

const QString SettingsFile::PATH = QStringLiteral("/home/Kestrune/nv/Kestrune.ini");

int SettingsFile::readInt(QString const& key, int fallback, int minimum, int maximum)
{
    const QString path = Quarl::Paths::resolve(PATH);
    QByteArray bytes;
    const IniText settings = soundSettings(path, bytes);
    if (!settings.contains(key))
        return fallback;
    bool isNumber = false;
    const int value = settings.value(key).toInt(&isNumber);
    if (isNumber && value >= minimum && value <= maximum)
        return value;
    // The other settings still hold: a copy of the file is kept for the one that does not.
    StoredFile::keepCopyOfDamaged(path, bytes, QStringLiteral("holds %1 out of its range").arg(key));
    return fallback;
}

QString SettingsFile::readText(QString const& key)
{
    QByteArray bytes;
    return soundSettings(Quarl::Paths::resolve(PATH), bytes).value(key);
}

bool SettingsFile::write(QString const& key, int value)
{
    const QString path = Quarl::Paths::resolve(PATH);
    QByteArray bytes;
    IniText settings = soundSettings(path, bytes);
    const QString text = QString::number(value);
    // Applying what is stored (at start-up) needs no space on the card.
    if (settings.contains(key) && settings.value(key) == text)
        return true;
    settings.setValue(key, text);
    // Every setting refused says why, on the panel whoever asked for it; the
    // same refusal again before the prompt line is cleared is not repeated.
    if (!StoredFile::replace(path, settings.text())) {
        postError(MR_SAVE_FAILED);
        return false;
    }
    return true;
}

} // namespace Kestrune
