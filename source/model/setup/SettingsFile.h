#pragma once

#include <QString>

namespace Kestrune {

// The instrument's settings file, shared by the look and feel, the date and
// time and the global setup. It is opened afresh for every read and write, and
// each write replaces the file atomically (temporary file, then rename; a link
// in its place is replaced, not written through). A damaged file is kept
// aside and reported, and its settings read as missing.
class SettingsFile
{
public:
    static const QString PATH;

    // The whole number stored under key when it lies in [minimum, maximum];
    // fallback for a missing, unreadable or out-of-range value.
    static int readInt(QString const& key, int fallback, int minimum, int maximum);
    // The text stored under key; empty when missing.
    static QString readText(QString const& key);

    // Writes key at once; true also when the file holds that value already.
    // A failure posts MR_SAVE_FAILED, which says the setting was not saved as
    // the storage is full; a setting the file could not keep is not taken
    // (the caller answers MR_SAVE_FAILED), so what is in force is what the
    // next start brings back.
    static bool write(QString const& key, int value);
};

} // namespace Kestrune
