#include "AccessControl.h"

#include "Paths.h"
#include "StoredFile.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <mutex>

namespace Kestrune {

namespace {

const QString USER_KEY = QStringLiteral("User");
const QString FACTORY_KEY = QStringLiteral("Factory");

// Two lines of a key word and a digest; anything larger is no password file.
constexpr qint64 MAX_FILE_SIZE = 4 * 1024;

// Takes as long for a near miss as for a far one, so the time of a refusal
// tells nothing about the stored digest. An empty digest matches nothing.
bool digestsMatch(QByteArray const& stored, QByteArray const& entered)
{
    if (stored.isEmpty())
        return false;
    unsigned char difference = stored.size() == entered.size() ? 0 : 1;
    for (int i = 0; i < entered.size(); ++i)
        difference |= static_cast<unsigned char>(entered.at(i) ^ stored.at(i % stored.size()));
    return difference == 0;
}

} // namespace

const QString AccessControl::PASSWORD_FILE = QStringLiteral("/home/Kestrune/nv/Passwords.txt");

AccessControl::AccessControl()
{
    readPasswords(Quarl::Paths::resolve(PASSWORD_FILE));
}

AccessControl::~AccessControl() = default;

void AccessControl::readPasswords(QString const& path)
{
    QByteArray bytes;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_FILE_SIZE, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return;
    const QString text = QString::fromUtf8(bytes);
    const bool isText = result == storedfiles::ReadResult::READ && !text.contains(QChar::ReplacementCharacter)
        && !text.contains(QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f\\x7f]")));
    bool hasEntry = false;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        for (QString const& line : isText ? text.split(QLatin1Char('\n')) : QStringList()) {
            QStringList parts = line.split(QLatin1Char(':'));
            if (parts.size() < 2)
                continue;
            if (parts.at(1).endsWith(QLatin1Char('\r')))
                parts[1].chop(1);
            if (parts.at(0) == USER_KEY)
                m_userDigest = parts.at(1).toLatin1();
            else if (parts.at(0) == FACTORY_KEY)
                m_factoryDigest = parts.at(1).toLatin1();
            else
                continue;
            hasEntry = true;
        }
    }
    // The file is never rewritten here: a damaged one stays for the user.
    if (!hasEntry)
        StoredFile::reportDamaged(path, QStringLiteral("is no password file"));
}

short AccessControl::validatePassword(QString const& passcode)
{
    const QByteArray digest =
        QCryptographicHash::hash(passcode.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    std::lock_guard<std::mutex> locker(m_mutex);
    m_level = NO_ACCESS;
    if (passcode.isEmpty())
        return MR_PASSWORD_ENTRY_ABORTED;
    // Both are compared every time, so the time taken does not show which matched.
    const bool factory = digestsMatch(m_factoryDigest, digest);
    const bool user = digestsMatch(m_userDigest, digest);
    if (factory)
        m_level = FACTORY_ACCESS;
    else if (user)
        m_level = USER_ACCESS;
    else
        return MR_PASSWORD_UNRECOGNIZED;
    return 0;
}

void AccessControl::reset()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_level = NO_ACCESS;
}

void AccessControl::restoreLevel(ACCESS_LEVEL level)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_level = level;
}

AccessControl::ACCESS_LEVEL AccessControl::level() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_level;
}

bool AccessControl::isFactoryAccessEnabled() const
{
    return level() == FACTORY_ACCESS;
}

bool AccessControl::isAdjustmentAccessEnabled() const
{
    const ACCESS_LEVEL current = level();
    return current == USER_ACCESS || current == FACTORY_ACCESS;
}

bool AccessControl::isUserAccessEnabled() const
{
    return level() == USER_ACCESS;
}

bool AccessControl::isAccessDisabled() const
{
    return level() == NO_ACCESS;
}

short AccessControl::checkFactoryAccess() const
{
    return isFactoryAccessEnabled() ? 0 : MR_FACTORY_MODE_NOT_ACTIVATED;
}

} // namespace Kestrune
