#include "NvFile.h"

#include "utilities.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

namespace {

std::mutex s_configMutex;
std::string s_root;
WriteFunction s_write = ::write;

// Group and script files stay small; anything larger is not ours.
constexpr off_t MAX_FILE_SIZE = 64 * 1024;

bool writeAll(int fd, const std::string& text)
{
    WriteFunction write;
    {
        std::lock_guard<std::mutex> lock(s_configMutex);
        write = s_write;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void syncFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(s_configMutex);
    s_root = root;
    while (!s_root.empty() && s_root.back() == '/')
        s_root.pop_back();
}

void setWriteFunction(WriteFunction write)
{
    std::lock_guard<std::mutex> lock(s_configMutex);
    s_write = write != nullptr ? write : ::write;
}

std::string resolvePath(const std::string& fixedPath)
{
    std::lock_guard<std::mutex> lock(s_configMutex);
    return s_root + fixedPath;
}

bool writeFileAtomically(const std::string& path, const std::string& tempPath, const std::string& text,
                         mode_t mode)
{
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool isWritten = writeAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    isWritten = ::close(fd) == 0 && isWritten;
    if (!isWritten || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool readFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.clear();
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || off_t(text.size() + size_t(n)) > MAX_FILE_SIZE) {
            ::close(fd);
            return false;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

unsigned short crcOf(unsigned short crc, const std::string& bytes)
{
    for (const char byte : bytes)
        crc = UTcrccalc(crc, static_cast<unsigned char>(byte));
    return crc;
}

} // namespace nv
