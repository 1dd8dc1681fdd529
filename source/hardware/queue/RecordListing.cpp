/*
 * Supplies the parsed index and the names of the record files while avoiding repeated work through
 * remembered file identities. The snapshot compares a stamp from stat with that of its last
 * successful read and parses only when they differ. The listing walks the directory on every call
 * and keeps a map of times between calls, where a pass number tells files just met from those that
 * vanished. Neither class locks this state.
 */
#include "queue/RecordListing.h"

#include "StoredFile.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Kestrune {

namespace {

bool operator==(timespec const& a, timespec const& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// "*.rec" in any case, not hidden.
bool hasRecordName(std::string const& name)
{
    static const std::string suffix = ".rec";
    // The length test comes first, so front() and the four reversed characters exist: "A.REC"
    // passes, ".rec" alone does not.
    return name.size() > suffix.size() && name.front() != '.'
        && std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

RecordIndexSnapshot::RecordIndexSnapshot(QString const& directory)
    : m_index(directory)
{
}

bool RecordIndexSnapshot::isSame(STAMP const& a, STAMP const& b)
{
    // The change time also exposes a rewrite that kept the size and had its modification time set
    // back.
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified
        && a.changed == b.changed;
}

bool RecordIndexSnapshot::refresh()
{
    // Taken before the read: a change during it shows at the next refresh.
    struct stat status;
    const bool isFile = ::stat(StoredFile::nativePath(m_index.indexPath()).c_str(), &status) == 0
        && S_ISREG(status.st_mode);
    const STAMP stamp = isFile ? STAMP{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim}
                               : STAMP{};
    if (isFile && m_hasStamp && isSame(stamp, m_stamp))
        return true;
    Json::Value members(Json::objectValue);
    // Cleared before the read, so that after a failure the next refresh tries again instead of
    // trusting the old stamp.
    m_hasStamp = false;
    if (!m_index.read(members))
        return false;
    m_members.swap(members);
    m_stamp = stamp;
    m_hasStamp = isFile;
    return true;
}

RecordFileListing::RecordFileListing(QString const& directory)
    : m_directory(StoredFile::nativePath(directory))
{
}

std::vector<std::string> RecordFileListing::newestFirst()
{
    struct RECORD_FILE
    {
        timespec modified;
        std::string name;
    };
    std::vector<RECORD_FILE> files;
    files.reserve(m_times.size());
    ++m_pass;
    // When the directory cannot be opened the loop is skipped, the remembered times are all erased
    // and the result is empty.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(m_directory.c_str()), closedir);
    while (listing) {
        dirent const* entry = readdir(listing.get());
        if (entry == nullptr)
            break;
        std::string name = entry->d_name;
        if (!hasRecordName(name))
            continue;
        // A plain file met before under its name is the same file while its
        // inode is; links and entries of unknown type are looked up each pass.
        const bool isPlain = entry->d_type == DT_REG;
        if (!isPlain && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        auto known = isPlain ? m_times.find(name) : m_times.end();
        timespec modified;
        if (known != m_times.end() && known->second.inode == entry->d_ino) {
            modified = known->second.modified;
        } else {
            struct stat status;
            // Flags of 0 follow links, so a link counts by its target's type and time, and a
            // dangling one is skipped.
            if (fstatat(dirfd(listing.get()), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
                continue;
            modified = status.st_mtim;
            // Links are not remembered: their target can change while the link keeps its own
            // inode.
            if (isPlain)
                known = m_times.insert_or_assign(name, FILE_TIME{entry->d_ino, modified, 0}).first;
        }
        if (known != m_times.end())
            known->second.pass = m_pass;
        files.push_back({modified, std::move(name)});
    }
    // Drops what this pass did not stamp: in pass 7, an entry still marked 6 goes.
    for (auto time = m_times.begin(); time != m_times.end();)
        time = time->second.pass == m_pass ? std::next(time) : m_times.erase(time);
    std::sort(files.begin(), files.end(), [](RECORD_FILE const& a, RECORD_FILE const& b) {
        // Greater-than puts the newest first; at equal times the larger name leads, so "_2.rec"
        // precedes the plain name of that second.
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.name)
            > std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.name);
    });
    std::vector<std::string> names;
    names.reserve(files.size());
    for (RECORD_FILE& file : files)
        names.push_back(std::move(file.name));
    return names;
}

} // namespace Kestrune
