#include "Operations.h"

#include "Hashes.h"
#include "SectionKeys.h"
#include "Signature.h"
#include "UpdateErrors.h"
#include "UpdateFiles.h"
#include "UpdateText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarl::update {

namespace {

constexpr std::size_t MAX_CONFIG_BYTES = 16 * 1024 * 1024;

std::vector<KeySpec> const CONFIG_KEYS = {
    { "SrcDir", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_SRC_DIR },
    { "SrcFile", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_SRC_FILE },
    { "DestDir", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_DEST_DIR },
    { "DestFile", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_DEST_FILE },
    { "BackupDir", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_BACKUP_DIR },
    { "BackupFile", 511, CONFIG_VALUE_TOO_LONG, CONFIG_NO_BACKUP_FILE },
    { "SHA256Hash", 511, CONFIG_VALUE_TOO_LONG },
};

// The version on a configuration file's first line: "V" or "v" and a
// number other than 0.
bool configVersion(std::vector<Line2> const& lines, double& version)
{
    if (lines.empty())
        return false;
    std::string const first = lines.front().first + lines.front().rest;
    char const* text = SkipSpaces(first.c_str());
    if (*text != 'V' && *text != 'v')
        return false;
    version = std::atof(text + 1);
    return version != 0;
}

std::string keyWord(Line2 const& line)
{
    return SkipSpaces(line.first.c_str());
}

// The package's lines in the package's order; a line whose first word the
// installed file has further on keeps its installed value, and installed
// lines passed over on the way are dropped, so an extra installed line does
// not stop the lines after it from matching.
std::string mergedConfig(std::vector<Line2> const& source, std::vector<Line2> const& installed)
{
    // The version line whole: its number may stand after a blank ("V 2"),
    // and an installed file without it could never be updated again.
    std::string merged = source.front().first + source.front().rest + "\n";
    auto cursor = installed.begin() + 1;
    for (auto line = source.begin() + 1; line != source.end(); ++line) {
        auto const match = std::find_if(cursor, installed.end(),
            [&line](Line2 const& candidate) { return keyWord(candidate) == keyWord(*line); });
        Line2 const& written = match != installed.end() ? *match : *line;
        if (match != installed.end())
            cursor = match + 1;
        merged += written.first + written.rest + "\n";
    }
    return merged;
}

// Reads the package's file once; with a SHA-256 given only checked bytes
// are used.
bool readPackageConfig(std::string const& path, SectionKeys const& keys, UpdateInfo& info,
    std::vector<Line2>& lines)
{
    if (!keys.has("SHA256Hash"))
        return ReadFile2(path, lines) || failed(info, CONFIG_SOURCE_UNREADABLE);
    std::string bytes;
    if (ReadBytesFromFile(path, MAX_CONFIG_BYTES, bytes) != ReadResult::Read)
        return failed(info, CONFIG_SOURCE_UNREADABLE);
    if (SHA256Text(bytes) != keys.value("SHA256Hash"))
        return failed(info, SHA256_MISMATCH);
    return ReadText2(bytes, lines) || failed(info, CONFIG_SOURCE_UNREADABLE);
}

} // namespace

bool ConfigUpdate(std::string const& section, UpdateInfo& info)
{
    SectionKeys keys;
    if (!readKeys(info, section, CONFIG_KEYS, keys))
        return false;
    std::string source, installed, backup;
    if (!packagePath(keys, "SrcDir", "SrcFile", source) || !packagePath(keys, "DestDir", "DestFile", installed)
        || !packagePath(keys, "BackupDir", "BackupFile", backup) || SamePath(installed, backup))
        return failed(info, PATH_NOT_ALLOWED);
    removeLeftoverTemporaries(installed);
    if (!exists(source))
        return failed(info, CONFIG_SOURCE_MISSING);
    struct stat installedStatus {};
    if (::stat(installed.c_str(), &installedStatus) != 0)
        return failed(info, CONFIG_INSTALLED_MISSING);

    std::vector<Line2> sourceLines, installedLines;
    double sourceVersion = 0, installedVersion = 0;
    if (!readPackageConfig(source, keys, info, sourceLines))
        return false;
    if (!configVersion(sourceLines, sourceVersion))
        return failed(info, CONFIG_SOURCE_NO_VERSION);
    if (!ReadFile2(installed, installedLines))
        return failed(info, CONFIG_INSTALLED_UNREADABLE);
    if (!configVersion(installedLines, installedVersion))
        return failed(info, CONFIG_INSTALLED_NO_VERSION);
    if (sourceVersion <= installedVersion)
        return true;

    std::string temporary;
    switch (writeTemporary(installed, mergedConfig(sourceLines, installedLines), installedStatus.st_mode & 07777,
        temporary)) {
    case WriteResult::NotCreated:
        return failed(info, CONFIG_NOT_CREATED);
    case WriteResult::NotWritten:
        return failed(info, CONFIG_NOT_WRITTEN);
    case WriteResult::Written:
        break;
    }
    int code = CONFIG_NOT_WRITTEN;
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        code = CONFIG_OLD_BACKUP_NOT_REMOVED;
    } else if (::link(installed.c_str(), backup.c_str()) != 0) {
        code = CONFIG_BACKUP_NOT_MADE;
    } else {
        ReplaceResult const replaced = replaceWith(temporary, installed);
        if (replaced != ReplaceResult::NotReplaced)
            return replaced == ReplaceResult::Replaced || failed(info, INSTALL_NOT_SYNCED);
    }
    RemoveFile(temporary);
    return failed(info, code);
}

} // namespace Quarl::update
