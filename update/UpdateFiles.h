#pragma once

#include <cstdio>
#include <functional>
#include <sys/types.h>
#include <string>
#include <vector>

// File routines of the updater. Files it creates are made fresh and opened
// without following a final symbolic link, so a link planted under one of
// its names is replaced, never written through.
namespace Quarl::update {

bool exists(std::string const& path);
bool isord(std::string const& path);
bool RemoveFile(std::string const& path);

// Rename() results.
constexpr int RENAME_OK = 0;
constexpr int RENAME_ACCESS = -1;
constexpr int RENAME_NO_ENTRY = -2;
constexpr int RENAME_CROSS_DEVICE = -3;
constexpr int RENAME_TARGET_EXISTS = -4;
constexpr int RENAME_NO_TARGET = -5;
constexpr int RENAME_NO_SOURCE = -6;
constexpr int RENAME_NO_SOURCE_NAME = -7;
constexpr int RENAME_OTHER = -8;

// Renames `from` to `to`, never replacing an existing `to`.
int Rename(std::string const& from, std::string const& to);

// The two paths spell the same name when backslashes count as slashes and
// case is ignored.
bool SamePath(std::string const& a, std::string const& b);

// Copies a regular file into a freshly created `to` (mode 0600, synced);
// false, with nothing left at `to`, when any step fails.
bool CopyFile(std::string const& from, std::string const& to);

// One line split into its first word and the rest.
struct Line2
{
    std::string first;
    std::string rest;
};

// Reads every line (at most 511 characters) split after its first word; an
// over-long line or a read error fails the whole read.
bool ReadFile2(std::string const& path, std::vector<Line2>& lines);
bool ReadStream2(FILE* file, std::vector<Line2>& lines);
// The same for bytes already read.
bool ReadText2(std::string const& bytes, std::vector<Line2>& lines);

// Creates a folder with mode 0755 unless a folder is already there.
bool makeFolder(std::string const& path);

// A fresh private temporary beside `path` holding `content` with `mode`,
// synced and closed, for renaming over `path`.
enum class WriteResult {
    Written,
    NotCreated,
    NotWritten, // nothing is left behind
};
WriteResult writeTemporary(std::string const& path, std::string const& content, mode_t mode,
    std::string& temporary);
// Removes the temporaries of `path` that a killed run left behind.
void removeLeftoverTemporaries(std::string const& path);

// Renames a temporary over `path` and syncs the folder.
enum class ReplaceResult {
    Replaced,
    NotReplaced,
    NotSynced, // in place, but the folder sync failed
};
ReplaceResult replaceWith(std::string const& temporary, std::string const& path);

// fsync(), replaceable so that a test can make it fail; null restores it.
using SyncFunction = int (*)(int fd);
void setSyncFunction(SyncFunction sync);

// What a path taken from a package description names.
enum class PathRole {
    Directory, // absolute, without "." or ".." components or a NUL
    File,      // a single name inside such a directory
};
bool checkedPath(std::string const& text, PathRole role);

// The moments of installFile() at which a probe may look at the files.
enum class InstallStep {
    InterimPrepared,
    OldBackupRemoved,
    BackupLinked,
    Replaced,
    FolderSynced,
};
using InstallProbe = std::function<void(InstallStep)>;

struct InstallPaths
{
    std::string interim;
    std::string installed;
    std::string backup;
};

// Puts a checked interim copy in place of the installed file: the interim
// gets mode 0755 and is synced, the installed file also becomes the backup,
// and the interim is renamed over it, so the installed name always holds a
// whole file. Returns 0 or the failing step's error code: a failed sync of
// the interim is a failed copy, one of the folders after the rename is
// INSTALL_NOT_SYNCED.
int installFile(InstallPaths const& paths, bool destNoExist, InstallProbe const& probe = {});

} // namespace Quarl::update
