#include "StoredFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace storedfiles {

namespace {

std::atomic<WriteFunction> s_write{::write};

// Marks our own temporaries: no file of the instrument's ends like this.
constexpr const char* TEMPORARY_MARKER = ".tmp-";
constexpr const char* TEMPORARY_LETTERS = "XXXXXX";
// What earlier versions' settings writer left beside such a temporary.
constexpr const char* LOCK_SUFFIX = ".lock";
constexpr const char* DAMAGED_SUFFIX = ".damaged";
// More damaged copies than this of one file are not worth a free name.
constexpr int MAX_DAMAGED_COPIES = 100;

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int openFolderOf(const std::string& path)
{
    return ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

namespace {

void syncFolderOf(const std::string& path)
{
    const int fd = openFolderOf(path);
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

// A name mkostemp() made from a file's name, TEMPORARY_MARKER and
// TEMPORARY_LETTERS, or such a name's lock.
bool isTemporaryName(std::string name)
{
    if (name.size() > std::strlen(LOCK_SUFFIX)
        && name.compare(name.size() - std::strlen(LOCK_SUFFIX), std::string::npos, LOCK_SUFFIX) == 0)
        name.resize(name.size() - std::strlen(LOCK_SUFFIX));
    const std::size_t letters = std::strlen(TEMPORARY_LETTERS);
    const std::size_t marker = std::strlen(TEMPORARY_MARKER);
    if (name.size() <= marker + letters)
        return false;
    const std::size_t start = name.size() - letters;
    // The template itself was never made into a name: a user's file.
    if (name.compare(start - marker, marker, TEMPORARY_MARKER) != 0
        || name.compare(start, letters, TEMPORARY_LETTERS) == 0)
        return false;
    for (std::size_t i = start; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

} // namespace

int openToRead(const std::string& path, int extraFlags)
{
    // Non-blocking, so that a FIFO does not hold the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags);
    struct stat status;
    if (fd < 0 || (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)))
        return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

ReadResult readWhole(const std::string& path, std::size_t maxBytes, std::string& text)
{
    text.clear();
    const int fd = openToRead(path);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::MISSING : ReadResult::DAMAGED;
    bool isGood = true;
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
    std::string name = m_path + TEMPORARY_MARKER + TEMPORARY_LETTERS;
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
    const std::string kept = keptCopy(path, bytes);
    if (!kept.empty())
        return kept;
    const std::string name = freeDamagedName(path);
    return !name.empty() && replace(name, bytes, 0644) ? name : std::string();
}

std::string keptCopy(const std::string& path, const std::string& bytes)
{
    std::string name = path + DAMAGED_SUFFIX;
    for (int copy = 2; copy <= MAX_DAMAGED_COPIES + 1; ++copy) {
        std::string text;
        // One byte more than bytes tells a longer copy from an equal one.
        if (readWhole(name, bytes.size() + 1, text) == ReadResult::READ && text == bytes)
            return name;
        name = path + DAMAGED_SUFFIX + "-" + std::to_string(copy);
    }
    return std::string();
}

int openInPlace(const std::string& path, int flags, mode_t mode, std::string& setAsideAs)
{
    setAsideAs.clear();
    struct stat status;
    // Never opened where it stands: a device node or a FIFO must not be touched.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        setAsideAs = setAside(path);
        if (setAsideAs.empty())
            return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool hasLinkOnTheWay(const std::string& root, const std::string& fixedPath)
{
    for (std::string::size_type end = fixedPath.find('/', 1); ; end = fixedPath.find('/', end + 1)) {
        const std::string part = root + fixedPath.substr(0, end);
        struct stat status;
        if (::lstat(part.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            return true;
        if (end == std::string::npos)
            return false;
    }
}

int removeLeftovers(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        if (isTemporaryName(entry->d_name) && ::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

void setWriteFunction(WriteFunction write)
{
    s_write = write != nullptr ? write : ::write;
}

} // namespace storedfiles
