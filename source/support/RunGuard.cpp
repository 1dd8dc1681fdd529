#include "RunGuard.h"

#include "Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString generateKeyHash(QString const& key, QString const& suffix)
{
    QByteArray data = key.toUtf8();
    data.append(suffix.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

int openLockFile(QString const& name)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    return ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

} // namespace

RunGuard::RunGuard(QString const& key)
    : m_key(key)
    , m_lockFileName(Quarl::Paths::resolve(QStringLiteral("/tmp/%1.lock")
                                               .arg(generateKeyHash(key, QStringLiteral("_sharedmemKey")))))
{
}

RunGuard::~RunGuard()
{
    release();
}

bool RunGuard::isAnotherRunning()
{
    if (m_fd >= 0)
        return false;
    const int fd = openLockFile(m_lockFileName);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // closing drops a lock taken only to test
    return held;
}

bool RunGuard::tryToRun()
{
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(m_lockFileName);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void RunGuard::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
