#pragma once

#include "StoredFiles.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarl::update {

// Owns one open file descriptor and closes it when it goes; release() hands
// the close, and its result, to the caller.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(UniqueFd const&) = delete;
    UniqueFd& operator=(UniqueFd const&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives up ownership without closing.
    int release()
    {
        int const fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now; false when the close reported an error.
    bool close()
    {
        int const fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Opens a regular file for reading; anything else (a folder, a device, a FIFO,
// a missing path) gives an invalid descriptor. The open does not block, so a
// FIFO planted under the name cannot hold the run. `extraFlags` adds to
// O_RDONLY (O_NOFOLLOW, say); `size` receives the file's length.
inline UniqueFd openRegularFile(std::string const& path, off_t* size = nullptr, int extraFlags = 0)
{
    int const fd = storedfiles::openToRead(path, extraFlags);
    struct stat status {};
    int flags = -1;
    if (fd >= 0
        && (::fstat(fd, &status) != 0 || (flags = ::fcntl(fd, F_GETFL)) < 0
            || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        return UniqueFd();
    }
    if (size != nullptr)
        *size = status.st_size;
    return UniqueFd(fd);
}

} // namespace Quarl::update
