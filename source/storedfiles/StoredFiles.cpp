#include "StoredFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace storedfiles {

namespace {

std::atomic<WriteFunction> s_write{::write};

// Marks our own temporaries: no file of the instrument's ends like this.
constexpr const char* TEMPORARY_SUFFIX = ".tmp-XXXXXX";
constexpr const char* DAMAGED_SUFFIX = ".damaged";
// More damaged copies than this of one file are not worth a free name.
constexpr int MAX_DAMAGED_COPIES = 100;

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    const WriteFunction write = s_write.load();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// The first name of path ".damaged", ".damaged-2", ... that nothing stands at.
std::string freeDamagedName(const std::string& path)
{
    std::string name = path + DAMAGED_SUFFIX;
    for (int copy = 2; exists(name) && copy <= MAX_DAMAGED_COPIES; ++copy)
        name = path + DAMAGED_SUFFIX + "-" + std::to_string(copy);
    return exists(name) ? std::string() : name;
}

} // namespace

ReadResult readWhole(const std::string& path, std::size_t maxBytes, std::string& text)
{
    text.clear();
    // Non-blocking, so that a FIFO does not hold the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::MISSING : ReadResult::DAMAGED;
    struct stat status;
    bool isGood = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // The size a file claims is not trusted: a node of the kernel's claims a page.
    std::vector<char> buffer(4096);
    while (isGood) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        isGood = n > 0 && text.size() + std::size_t(n) <= maxBytes;
        if (isGood)
            text.append(buffer.data(), std::size_t(n));
    }
    ::close(fd);
    if (!isGood)
        text.clear();
    return isGood ? ReadResult::READ : ReadResult::DAMAGED;
}

bool replace(const std::string& path, const std::string& bytes, mode_t mode)
{
    Replacement file(path, mode);
    return file.open() && file.write(bytes.data(), bytes.size()) && file.commit();
}

Replacement::Replacement(std::string path, mode_t mode)
    : m_path(std::move(path))
    , m_mode(mode)
{
}

Replacement::~Replacement()
{
    discard();
}

bool Replacement::open()
{
    discard();
    std::string name = m_path + TEMPORARY_SUFFIX;
    // Created afresh under a name of its own: nothing planted there is followed.
    m_fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_temporary = name;
    m_isFailed = ::fchmod(m_fd, m_mode) != 0;
    return !m_isFailed;
}

bool Replacement::write(const void* data, std::size_t size)
{
    if (m_fd < 0 || m_isFailed)
        return false;
    m_isFailed = !writeAll(m_fd, static_cast<const char*>(data), size);
    return !m_isFailed;
}

bool Replacement::commit()
{
    if (m_fd < 0)
        return false;
    bool isWritten = !m_isFailed && ::fsync(m_fd) == 0;
    isWritten = ::close(m_fd) == 0 && isWritten;
    m_fd = -1;
    // rename replaces whatever stands at the path, a link included.
    if (!isWritten || ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        discard();
        return false;
    }
    m_temporary.clear();
    syncFolderOf(m_path);
    return true;
}

void Replacement::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_isFailed = false;
}

std::string setAside(const std::string& path)
{
    const std::string name = freeDamagedName(path);
    if (name.empty() || ::rename(path.c_str(), name.c_str()) != 0)
        return std::string();
    syncFolderOf(path);
    return name;
}

std::string keepCopy(const std::string& path, const std::string& bytes)
{
    const std::string name = freeDamagedName(path);
    return !name.empty() && replace(name, bytes, 0644) ? name : std::string();
}

void setWriteFunction(WriteFunction write)
{
    s_write = write != nullptr ? write : ::write;
}

} // namespace storedfiles
