// Files the instrument keeps for itself (settings, store groups, the shunt
// file, record files and their index): read only when they are what they
// should be and no larger than their content can be, and written whole or
// not at all. Plain C++, so that the remote library shares it.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace storedfiles {

enum class ReadResult { READ, MISSING, DAMAGED };

// The whole file when it is a regular file (a link to one is followed) of at
// most maxBytes. Nothing under the name is MISSING. Anything else standing
// there (a folder, a device, a FIFO, a socket), a larger file or a failed
// read is DAMAGED. Never waits on a FIFO. text is emptied unless READ.
ReadResult readWhole(const std::string& path, std::size_t maxBytes, std::string& text);

// Writes a file whole or not at all: the bytes go to a new temporary file
// beside path, which is flushed, given mode and renamed over path; a link
// standing at path is replaced, never written through. On failure path keeps
// its old content and no temporary remains.
bool replace(const std::string& path, const std::string& bytes, mode_t mode);

// The same for content written in pieces.
class Replacement
{
public:
    Replacement(std::string path, mode_t mode);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool open();
    bool write(const void* data, std::size_t size);
    // Flushes and renames over the path; false leaves the old file.
    bool commit();

private:
    void discard();

    std::string m_path;
    std::string m_temporary;
    mode_t m_mode;
    int m_fd = -1;
    bool m_isFailed = false;
};

// Moves a damaged file (or whatever stands there) out of the way to the first
// free name of path ".damaged", ".damaged-2", ... so that an earlier one is
// never overwritten. The name it got, or empty when it could not be moved.
std::string setAside(const std::string& path);
// Keeps a copy of a damaged file's bytes under such a name, the file itself
// staying where it is. The name of the copy, or empty when none was written.
std::string keepCopy(const std::string& path, const std::string& bytes);

// The call that writes file data; tests put one in that fails like a full
// medium. Null restores write(2).
using WriteFunction = ssize_t (*)(int, const void*, size_t);
void setWriteFunction(WriteFunction write);

} // namespace storedfiles
