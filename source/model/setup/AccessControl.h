#pragma once

#include "Singleton.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace Kestrune {

// The access level for calibration work, raised by a passcode checked
// against the digests of the password file. The GUI thread changes the
// level while remote threads read it, so every access takes the mutex.
class AccessControl : public Quarl::Singleton<AccessControl>
{
public:
    enum ACCESS_LEVEL : int {
        NO_ACCESS = 0,
        USER_ACCESS = 1,
        FACTORY_ACCESS = 2,
    };

    static constexpr short MR_PASSWORD_ENTRY_ABORTED = -31748;
    static constexpr short MR_PASSWORD_UNRECOGNIZED = -31747;
    static constexpr short MR_ADJUST_NOT_ACTIVATED = -31745;
    static constexpr short MR_FACTORY_MODE_NOT_ACTIVATED = -31744;

    static const QString PASSWORD_FILE;

    AccessControl();
    ~AccessControl() override;

    // Replaces the digests named in the file. One that is no regular file of
    // printable lines, or holds no key word line, changes nothing and is
    // reported as damaged.
    void readPasswords(QString const& path);
    // 0 and the matching level, or a refusal that always drops the level to none.
    short validatePassword(QString const& passcode);
    void reset();
    ACCESS_LEVEL level() const;
    // Puts back a level read before a check whose purpose then failed.
    void restoreLevel(ACCESS_LEVEL level);

    bool isFactoryAccessEnabled() const;
    bool isAdjustmentAccessEnabled() const;
    bool isUserAccessEnabled() const;
    bool isAccessDisabled() const;

    // For the factory-only changes of the model: 0, or the refusal to return.
    short checkFactoryAccess() const;

private:
    mutable std::mutex m_mutex;
    ACCESS_LEVEL m_level = NO_ACCESS;
    QByteArray m_userDigest;
    QByteArray m_factoryDigest;
};

} // namespace Kestrune
