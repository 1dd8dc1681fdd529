#include "RunGuard.h"

#include "Paths.h"
#include "StoredFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString generateKeyHash(QString const& key, QString const& suffix)
{
    QByteArray data = key.toUtf8();
    data.append(suffix.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// An open-file-description lock: the kernel drops it when its holder dies,
// and another process can test for it without taking it.
struct flock wholeFileLock(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

int openLockFile(QString const& name)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    return Kestrune::StoredFile::openInPlace(name, O_RDWR | O_CREAT);
}

} // namespace

RunGuard::RunGuard(QString const& key)
    : m_key(key)
    , m_lockFileName(Quarl::Paths::resolve(QStringLiteral("/home/Kestrune/run/%1.lock")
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
    struct flock lock = wholeFileLock(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool RunGuard::tryToRun()
{
    m_errorString.clear();
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(m_lockFileName);
    if (fd < 0) {
        m_errorString = QStringLiteral("Cannot open the lock file %1: %2")
                            .arg(m_lockFileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct flock lock = wholeFileLock(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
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
    ::close(m_fd); // closing the description drops its lock
    m_fd = -1;
}
