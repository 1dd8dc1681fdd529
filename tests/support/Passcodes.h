#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace Testing {

// Passcodes for tests of access levels, and the password file that knows them.
inline const QString USER_PASSCODE = QStringLiteral("2718");
inline const QString FACTORY_PASSCODE = QStringLiteral("f4ct0ry");

inline QByteArray passcodeDigest(QString const& passcode)
{
    return QCryptographicHash::hash(passcode.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

inline QByteArray passwordFile()
{
    return "User:" + passcodeDigest(USER_PASSCODE) + "\nFactory:" + passcodeDigest(FACTORY_PASSCODE) + "\n";
}

} // namespace Testing
