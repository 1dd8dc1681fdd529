/*
 * Copies, reads, replaces and installs files so that a failure or power loss does not leave a
 * half-written file under a final name. Replacing a file takes two calls: writeTemporary() fills
 * and syncs a file beside the target, and replaceWith() renames it over the target and syncs the
 * folder. installFile() applies the same idea to a program, keeping the old one as a backup
 * through a hard link. Syncs go through the shared s_sync pointer, and the line readers meet in
 * ReadStream2(), which delivers the whole file or no lines.
 */
#include "UpdateFiles.h"

#include "UniqueFd.h"
#include "UpdateErrors.h"
#include "UpdateText.h"

#include "StoredFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarl::update {

namespace {

// Only this many characters are compared, so two longer paths that differ further on count as the
// same, and CopyFile() and installFile() then refuse them.
constexpr std::size_t SAME_PATH_LENGTH = 512;
constexpr std::size_t COPY_BLOCK = 64 * 1024;
constexpr std::size_t FILE_LINE_SIZE = 512;
constexpr char const* FIRST_WORD_SEPARATORS = " \t(";
// Temporaries carry a marker no user's file has, so that only ours are ever
// taken for leftovers ("Kestrune.cfg.backup" is a user's, not a temporary).
constexpr char const* TEMPORARY_MARKER = ".update-partial-";
constexpr char const* TEMPORARY_LETTERS = "XXXXXX";

SyncFunction s_sync = ::fsync;

// Brings a path to the form SamePath() compares: "/mnt\Firmware" becomes "/mnt/firmware". The
// lambda takes unsigned char because tolower() is undefined for negative values.
std::string comparable(std::string const& path)
{
    std::string text = path.substr(0, SAME_PATH_LENGTH);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// write() may take only part of the data, so the loop goes on from where it stopped. A signal just
// repeats the call; a result of 0 counts as failure, or the loop could spin forever.
bool writeAll(int fd, char const* data, std::size_t length)
{
    while (length > 0) {
        ssize_t const written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Ends on a read of 0 bytes, not on a short block. With full reads, 150000 bytes arrive as 65536,
// 65536 and 18928, and the fourth read reports the end.
bool copyContents(int from, int to)
{
    std::vector<char> block(COPY_BLOCK);
    for (;;) {
        ssize_t const got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, block.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string folderOf(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or new link is sure to survive a power loss only once the folder holding the name is
// synced.
bool syncFolder(std::string const& path)
{
    UniqueFd folder(storedfiles::openFolderOf(path));
    return folder.valid() && s_sync(folder.get()) == 0 && folder.close();
}

// A name mkostemp() made from `base`, TEMPORARY_MARKER and TEMPORARY_LETTERS;
// one that still holds the letters of the template was never made: a user's.
bool isTemporaryOf(std::string const& name, std::string const& base)
{
    std::string const prefix = base + TEMPORARY_MARKER;
    std::size_t const letters = std::char_traits<char>::length(TEMPORARY_LETTERS);
    // For base "Kestrune.cfg", "Kestrune.cfg.update-partial-a1B2c3" matches, while one ending in
    // "a1B2c" is too short. The size test comes first because the later ones index past the
    // prefix.
    return name.size() == prefix.size() + letters && name.compare(0, prefix.size(), prefix) == 0
        && name.compare(prefix.size(), letters, TEMPORARY_LETTERS) != 0
        && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
            [](unsigned char ch) { return std::isalnum(ch) != 0; });
}

bool isDotComponent(std::string const& component)
{
    return component == "." || component == "..";
}

} // namespace

// Follows links, so a link whose target is gone counts as absent.
bool exists(std::string const& path)
{
    return !path.empty() && ::access(path.c_str(), F_OK) == 0;
}

bool isord(std::string const& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool RemoveFile(std::string const& path)
{
    return ::unlink(path.c_str()) == 0;
}

int Rename(std::string const& from, std::string const& to)
{
    struct stat status {};
    if (from.empty())
        return RENAME_NO_SOURCE_NAME;
    if (to.empty())
        return RENAME_NO_TARGET;
    // lstat() looks at the name itself, so even a dangling link at the target counts as existing.
    if (::lstat(from.c_str(), &status) != 0)
        return RENAME_NO_SOURCE;
    if (::lstat(to.c_str(), &status) == 0)
        return RENAME_TARGET_EXISTS;
    // The kernel checks and renames in one step, so a target that appears after the lstat() above
    // is still not replaced and comes back as EEXIST.
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system without the no-replace flag: the target was found absent above.
    if (result != 0 && errno == EINVAL)
        result = ::rename(from.c_str(), to.c_str());
    if (result == 0)
        return RENAME_OK;
    switch (errno) {
    case EEXIST:
        return RENAME_TARGET_EXISTS;
    case EACCES:
        return RENAME_ACCESS;
    case ENOENT:
        return RENAME_NO_ENTRY;
    case EXDEV:
        return RENAME_CROSS_DEVICE;
    default:
        return RENAME_OTHER;
    }
}

bool SamePath(std::string const& a, std::string const& b)
{
    return comparable(a) == comparable(b);
}

bool CopyFile(std::string const& from, std::string const& to)
{
    if (from.empty() || to.empty() || SamePath(from, to))
        return false;
    // The source is opened and examined before anything at `to` is removed, so a missing or
    // unsuitable source leaves the old target alone.
    UniqueFd source = openRegularFile(from, nullptr, O_NOFOLLOW);
    struct stat sourceStatus {};
    if (!source.valid() || ::fstat(source.get(), &sourceStatus) != 0)
        return false;
    // Whatever sits at `to` is replaced: a link is never followed, a folder or
    // device is never removed, and the source itself under another name is
    // never emptied.
    struct stat targetStatus {};
    if (::lstat(to.c_str(), &targetStatus) == 0) {
        bool const link = S_ISLNK(targetStatus.st_mode);
        // Device and inode together identify a file, which catches a hard link to the source that
        // SamePath() cannot see.
        bool const sameFile = targetStatus.st_dev == sourceStatus.st_dev && targetStatus.st_ino == sourceStatus.st_ino;
        if ((!link && !S_ISREG(targetStatus.st_mode)) || sameFile)
            return false;
        if (::unlink(to.c_str()) != 0)
            return false;
    }
    std::string setAsideAs;
    UniqueFd target(storedfiles::openInPlace(to, O_WRONLY | O_CREAT | O_EXCL, 0600, setAsideAs));
    if (!target.valid())
        return false;
    bool const copied = copyContents(source.get(), target.get()) && s_sync(target.get()) == 0;
    // close() can still report a write error, so its result counts; any failure here removes the
    // partial copy.
    if (!target.close() || !copied || !source.close()) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool ReadStream2(FILE* file, std::vector<Line2>& lines)
{
    lines.clear();
    char buffer[FILE_LINE_SIZE];
    int length = 0;
    while ((length = nextline(file, buffer, sizeof buffer, 0, nullptr)) >= 0) {
        Line2 line;
        SplitString(std::string(buffer, static_cast<std::size_t>(length)), FIRST_WORD_SEPARATORS,
            line.first, line.rest);
        lines.push_back(std::move(line));
    }
    // Only the end of the file is a success. For any other negative result the lines read so far
    // are dropped, so a caller never works with part of a file.
    if (length != LINE_END_OF_FILE)
        lines.clear();
    return length == LINE_END_OF_FILE;
}

bool ReadText2(std::string const& bytes, std::vector<Line2>& lines)
{
    lines.clear();
    // fmemopen() may refuse a size of 0, so empty input is answered here as a successful read of
    // no lines.
    if (bytes.empty())
        return true;
    FILE* file = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    if (file == nullptr)
        return false;
    bool const read = ReadStream2(file, lines);
    std::fclose(file);
    return read;
}

// The parent must already exist. A link to a folder is accepted, and a folder already there keeps
// its mode.
bool makeFolder(std::string const& path)
{
    struct stat status {};
    return ::mkdir(path.c_str(), 0755) == 0
        || (errno == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

WriteResult writeTemporary(std::string const& path, std::string const& content, mode_t mode,
    std::string& temporary)
{
    // The temporary sits in the target's own folder because rename() cannot cross file systems.
    // mkostemp() overwrites the X letters in place, so the caller receives the real name.
    temporary = path + TEMPORARY_MARKER + TEMPORARY_LETTERS;
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.valid()) {
        temporary.clear();
        return WriteResult::NotCreated;
    }
    // mkostemp() creates the file with mode 0600; fchmod() sets the wanted mode exactly, whatever
    // the umask.
    bool const written = ::fchmod(file.get(), mode) == 0 && writeAll(file.get(), content.data(), content.size())
        && s_sync(file.get()) == 0;
    if (!file.close() || !written) {
        ::unlink(temporary.c_str());
        temporary.clear();
        return WriteResult::NotWritten;
    }
    return WriteResult::Written;
}

void removeLeftoverTemporaries(std::string const& path)
{
    std::string const folder = folderOf(path);
    // Without a slash, rfind() gives npos, and npos + 1 wraps to 0, so the whole path is the base
    // name.
    std::string const base = path.substr(path.rfind('/') + 1);
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (dirent const* entry = ::readdir(entries)) {
        struct stat status {};
        if (isTemporaryOf(entry->d_name, base) && ::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

ReplaceResult replaceWith(std::string const& temporary, std::string const& path)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return ReplaceResult::NotReplaced;
    return syncFolder(path) ? ReplaceResult::Replaced : ReplaceResult::NotSynced;
}

void setSyncFunction(SyncFunction sync)
{
    s_sync = sync != nullptr ? sync : ::fsync;
}

bool ReadFile2(std::string const& path, std::vector<Line2>& lines)
{
    UniqueFd regular = openRegularFile(path);
    FILE* file = regular.valid() ? ::fdopen(regular.get(), "rb") : nullptr;
    if (file == nullptr) {
        lines.clear();
        return false;
    }
    // The stream now owns the descriptor and fclose() closes it; without the release it would be
    // closed twice.
    regular.release();
    bool const read = ReadStream2(file, lines);
    bool const closed = std::fclose(file) == 0;
    if (!closed)
        lines.clear();
    return read && closed;
}

bool checkedPath(std::string const& text, PathRole role)
{
    // The system would see only the part before a NUL.
    if (text.find('\0') != std::string::npos)
        return false;
    if (role == PathRole::File)
        return !text.empty() && text.find('/') == std::string::npos && !isDotComponent(text);
    if (text.empty() || text.front() != '/')
        return false;
    std::size_t begin = 1;
    // "/a/../b" is cut into "a" and then "..", which fails. Empty components pass, so "/", "/a/"
    // and "/a//b" are accepted.
    while (begin <= text.size()) {
        std::size_t end = text.find('/', begin);
        if (end == std::string::npos)
            end = text.size();
        if (isDotComponent(text.substr(begin, end - begin)))
            return false;
        begin = end + 1;
    }
    return true;
}

int installFile(InstallPaths const& paths, bool destNoExist, InstallProbe const& probe)
{
    auto const reached = [&probe](InstallStep step) {
        if (probe)
            probe(step);
    };
    // Removing a backup that is the installed file under its own name would
    // leave nothing installed.
    if (SamePath(paths.backup, paths.installed))
        return BACKUP_NOT_MADE;
    UniqueFd interim = openRegularFile(paths.interim, nullptr, O_NOFOLLOW);
    if (!interim.valid() || ::fchmod(interim.get(), 0755) != 0)
        return MODE_NOT_SET;
    // The content must reach storage before the rename, or a power loss could leave the installed
    // name on an incomplete file.
    if (s_sync(interim.get()) != 0 || !interim.close())
        return COPY_FAILED;
    reached(InstallStep::InterimPrepared);

    // link() below fails if its target exists, so the old backup goes first; having none is fine.
    if (::unlink(paths.backup.c_str()) != 0 && errno != ENOENT)
        return OLD_BACKUP_NOT_REMOVED;
    reached(InstallStep::OldBackupRemoved);

    struct stat status {};
    bool const installed = ::lstat(paths.installed.c_str(), &status) == 0;
    if (!installed && !destNoExist)
        return BACKUP_NOT_MADE;
    // A hard link gives the old file a second name without taking away the first, so the installed
    // name never disappears. Both names must be on one file system. With destNoExist and nothing
    // installed, no backup is made.
    if (installed && ::link(paths.installed.c_str(), paths.backup.c_str()) != 0)
        return BACKUP_NOT_MADE;
    reached(InstallStep::BackupLinked);

    // Swaps the name in one step; if it fails, the old file is still installed.
    if (::rename(paths.interim.c_str(), paths.installed.c_str()) != 0)
        return COPY_NOT_MOVED;
    reached(InstallStep::Replaced);

    // The file is in place; only its staying there after a power loss is in doubt.
    if (!syncFolder(paths.installed) || (installed && !syncFolder(paths.backup)))
        return INSTALL_NOT_SYNCED;
    reached(InstallStep::FolderSynced);
    return NO_ERROR;
}

} // namespace Quarl::update
