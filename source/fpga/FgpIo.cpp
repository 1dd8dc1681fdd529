/*
 * Reads or writes one byte through a device node that is opened and closed within the call; both
 * directions resolve the path anew and retry open, read and write when a signal interrupts them.
 */
#include "FgpIo.h"

#include "Paths.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Quarl::fgpio {

namespace {

// Retries a call that a signal interrupted.
template <class Call>
auto retryOnInterrupt(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

FgpIo::FgpIo(std::string devicePath)
    : m_devicePath(std::move(devicePath))
{
}

std::string FgpIo::resolvedPath() const
{
    return QFile::encodeName(Paths::resolve(QString::fromStdString(m_devicePath))).toStdString();
}

bool FgpIo::writeToDevice(uint8_t value) const
{
    // Never O_CREAT: a missing node is a failure, not a new file.
    const int fd = retryOnInterrupt([&] { return ::open(resolvedPath().c_str(), O_WRONLY | O_CLOEXEC); });
    if (fd < 0)
        return false;
    const ssize_t written = retryOnInterrupt([&] { return ::write(fd, &value, 1); });
    // A failed close also fails the write, and the descriptor is closed even when the write went
    // wrong.
    const bool isClosed = ::close(fd) == 0;
    return written == 1 && isClosed;
}

bool FgpIo::readFromDevice(uint8_t& value) const
{
    const int fd = retryOnInterrupt([&] { return ::open(resolvedPath().c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return false;
    // Reading into a local byte leaves the caller's value unchanged when the read fails or returns
    // nothing.
    uint8_t byte = 0;
    const ssize_t count = retryOnInterrupt([&] { return ::read(fd, &byte, 1); });
    ::close(fd);
    if (count != 1)
        return false;
    value = byte;
    return true;
}

} // namespace Quarl::fgpio
