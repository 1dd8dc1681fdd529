// Files the instrument keeps for itself (settings, store groups, the shunt
// file, record files and their index, the log, the stand-ins' state): read
// only when they are what they should be and no larger than their content
// can be, and written whole or not at all, never through a link. Plain C++,
// so that the remote library and the updater share it.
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

// A descriptor for reading the regular file at path (a link to one is
// followed unless extraFlags hold O_NOFOLLOW), for files too large to read
// whole; non-blocking, so it never waits on a FIFO. -1 for anything else
// standing there.
int openToRead(const std::string& path, int extraFlags = 0);

// A descriptor of the folder holding path, to make a rename in it durable.
int openFolderOf(const std::string& path);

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
    // The temporary file's descriptor while open, for a writer of its own
    // that leaves closing it to commit(); -1 otherwise.
    int descriptor() const { return m_fd; }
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
// Bytes already kept are not copied again: the earlier copy's name.
std::string keepCopy(const std::string& path, const std::string& bytes);
// The name of a copy of path already holding exactly bytes, or empty.
std::string keptCopy(const std::string& path, const std::string& bytes);

// A descriptor of the regular file at path, opened in place with flags (say
// O_WRONLY | O_APPEND | O_CREAT for a log), never through a link; -1 when it
// cannot be opened. Whatever else stands there (a link, a folder, a FIFO, a
// device) is set aside first and its new name given in setAsideAs.
int openInPlace(const std::string& path, int flags, mode_t mode, std::string& setAsideAs);

// Whether a folder of fixedPath below root (the last part is taken for one)
// is a link, which a file written in it would be written through; a part
// that does not exist yet is none.
bool hasLinkOnTheWay(const std::string& root, const std::string& fixedPath);

// Removes the temporaries a write cut short (a kill, a power cut) left in
// folder: only names carrying this module's own marker, nothing else. The
// number removed.
int removeLeftovers(const std::string& folder);

// The call that writes file data; tests put one in that fails like a full
// medium. Null restores write(2).
using WriteFunction = ssize_t (*)(int, const void*, size_t);
void setWriteFunction(WriteFunction write);

} // namespace storedfiles
