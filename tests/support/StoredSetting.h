#pragma once

#include "setup/SettingsFile.h"
#include "support/TemporaryRoot.h"

#include <QSettings>
#include <QVariant>

namespace Testing {

// The value the settings file of root holds under key; invalid when none.
inline QVariant storedSetting(TemporaryRoot const& root, QString const& key)
{
    return QSettings(root.file(Kestrune::SettingsFile::PATH), QSettings::IniFormat).value(key);
}

} // namespace Testing
