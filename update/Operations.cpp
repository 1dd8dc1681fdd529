/*
 * Carries out the steps that a package description names: installing files, running commands,
 * removing files, making folders and asking for a reboot. findOperation turns a name into a
 * function; the functions that take paths check them before they touch a file. UpdateInfo is the
 * state they share: it supplies the description and the time limit and collects the error code,
 * the package age marks, the flash key bits and the reboot request. The age marks outlast a
 * section, so one transfer can make later ones do nothing.
 */
#include "Operations.h"

#include "Command.h"
#include "Hashes.h"
#include "SectionKeys.h"
#include "UpdateErrors.h"
#include "UpdateFiles.h"
#include "UpdatePaths.h"
#include "UpdateTime.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarl::update {

namespace {

int run(UpdateInfo const& info, std::string const& commandLine)
{
    return runCommand(commandLine, info.limits.command);
}

// A private copy of a file off the stick, checked against its SHA-256.
class CheckedCopy
{
public:
    ~CheckedCopy()
    {
        // An empty path means that no temporary file was made, so there is nothing to remove.
        if (!m_path.empty())
            RemoveFile(m_path);
    }
    bool make(std::string const& source, std::string const& sha256)
    {
        m_path = Paths::resolve("/tmp/update-data.XXXXXX");
        // mkstemp creates the file and writes its real name over the X's in m_path, so path() and
        // the destructor use the final name.
        int const fd = ::mkstemp(m_path.data());
        if (fd < 0) {
            m_path.clear();
            return false;
        }
        ::close(fd);
        // The copy is hashed, not the source, so a later change on the stick cannot reach the
        // bytes that were checked. When this fails the file stays until the destructor removes it.
        return CopyFile(source, m_path) && SHA256Check(m_path, sha256);
    }
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

// Splits at blanks and tabs, and runs of them give no empty words: "tool  -w" becomes "tool" and
// "-w". Quotes and backslashes have no special meaning, unlike in a command line that goes through
// the shell.
std::vector<std::string> words(std::string const& text)
{
    std::vector<std::string> result;
    std::size_t begin = 0;
    while ((begin = text.find_first_not_of(" \t", begin)) != std::string::npos) {
        // The last word has no blank after it; find_first_of then gives npos, and min() turns that
        // into the end of the text.
        std::size_t const end = std::min(text.find_first_of(" \t", begin), text.size());
        result.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return result;
}

// Marks the run when this transfer's time stamp is not newer than the
// installed firmware's (-t); with -f, or without -t, nothing is compared.
bool comparePackageAge(std::string const& stamp, UpdateInfo& info)
{
    if (!(info.flags & TIME_STAMP_GIVEN) || (info.flags & FORCE))
        return true;
    std::time_t installedTime = 0, packageTime = 0;
    if (!ConvertTimeStamp(info.timeStamp, installedTime) || !ConvertTimeStamp(stamp, packageTime))
        return failed(info, TIME_STAMP_UNREADABLE);
    // An older or equal package is not an error here. The result stays true and the caller has to
    // look at the flags; nothing in this function clears a mark set earlier.
    if (packageTime == installedTime)
        info.flags |= PACKAGE_SAME_AGE_FOUND;
    else if (packageTime < installedTime)
        info.flags |= PACKAGE_OLDER_FOUND;
    return true;
}

std::vector<KeySpec> const TRANSFER_KEYS = {
    { "SrcDir", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_SRC_DIR },
    { "SrcFile", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_SRC_FILE },
    { "InterimDir", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_INTERIM_DIR },
    { "InterimFile", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_INTERIM_FILE },
    { "DestDir", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_DEST_DIR },
    { "DestFile", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_DEST_FILE },
    { "BackupDir", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_BACKUP_DIR },
    { "BackupFile", 511, TRANSFER_BAD_VALUE, TRANSFER_NO_BACKUP_FILE },
    { "TimeStamp", 31, TRANSFER_BAD_VALUE },
    { "MD5Hash", 511, TRANSFER_BAD_VALUE },
    { "SHA256Hash", 511, TRANSFER_BAD_VALUE },
    { "DestNoExist", 15, TRANSFER_BAD_VALUE, 0, true },
    { "TimeStampCheck", 15, TRANSFER_BAD_VALUE, 0, true },
    { "NoUpdateSame", 15, TRANSFER_BAD_VALUE, 0, true },
};

// No key here has a code for being absent, so readKeys accepts a section that lacks some of them;
// only an overlong value is refused.
std::vector<KeySpec> const MSP430_KEYS = {
    { "CommandJTAG", 127, MSP430_JTAG_TOO_LONG },
    { "Command1", 127, MSP430_COMMAND1_TOO_LONG },
    { "Command2", 127, MSP430_COMMAND2_TOO_LONG },
};

std::vector<KeySpec> const FLASH_KEYS = {
    { "Device", 63, FLASH_VALUE_TOO_LONG, FLASH_NO_DEVICE },
    { "Offset", 31, FLASH_VALUE_TOO_LONG, FLASH_NO_OFFSET },
    { "EraseCommand", 127, FLASH_VALUE_TOO_LONG, FLASH_NO_ERASE_COMMAND },
    { "WriteCommand", 127, FLASH_VALUE_TOO_LONG, FLASH_NO_WRITE_COMMAND },
    { "DataPath1", 513, FLASH_VALUE_TOO_LONG, FLASH_NO_DATA_PATH },
    { "SHA256Hash", 511, FLASH_VALUE_TOO_LONG },
};

struct FlashFlag
{
    char const* key;
    std::uint16_t bit;
};
FlashFlag const FLASH_FLAGS[] = {
    { "DataPath1", FLASH_DATA_PATH },
    { "Device", FLASH_DEVICE },
    { "EraseCommand", FLASH_ERASE_COMMAND },
    { "Offset", FLASH_OFFSET },
    { "WriteCommand", FLASH_WRITE_COMMAND },
};

// The three folders are needed; their absence is reported like a too-long one.
std::vector<KeySpec> const BACKUP_KEYS = {
    { "DestDir", 513, TRANSFER_NO_SRC_DIR, TRANSFER_NO_DEST_DIR },
    { "SrcDir1", 513, TRANSFER_NO_SRC_DIR },
    { "DestDir1", 513, TRANSFER_NO_DEST_DIR, TRANSFER_NO_DEST_DIR },
    { "SrcDir2", 513, TRANSFER_NO_SRC_DIR },
    { "DestDir2", 513, TRANSFER_NO_DEST_DIR, TRANSFER_NO_DEST_DIR },
};

struct NamedOperation
{
    char const* name;
    Operation operation;
};
// A section can name only what has a row here; a new operation needs one before findOperation can
// return it.
NamedOperation const OPERATIONS[] = {
    { "TransferFile", TransferFile },
    { "ConfigUpdate", ConfigUpdate },
    { "MSP430Update", MSP430Update },
    { "FlashUpdate", FlashUpdate },
    { "Reboot", Reboot },
    { "RemoveFiles", RemoveFiles },
    { "BackupFiles", BackupFiles },
};

} // namespace

bool TransferFile(std::string const& section, UpdateInfo& info)
{
    SectionKeys keys;
    if (!readKeys(info, section, TRANSFER_KEYS, keys))
        return false;
    std::string source, interim, installed, backup, interimFolder, destFolder;
    // The interim file must differ from the installed file and the backup, because it is written
    // before its hashes are checked and is removed when a check fails.
    if (!packagePath(keys, "SrcDir", "SrcFile", source) || !packagePath(keys, "InterimDir", "InterimFile", interim)
        || !packagePath(keys, "DestDir", "DestFile", installed) || !packagePath(keys, "BackupDir", "BackupFile", backup)
        || !packageFolder(keys.value("InterimDir"), interimFolder) || !packageFolder(keys.value("DestDir"), destFolder)
        || SamePath(interim, installed) || SamePath(interim, backup))
        return failed(info, PATH_NOT_ALLOWED);

    // A transfer without TimeStamp, or with TimeStampCheck set to false, passes by this block
    // entirely and goes on even if an earlier transfer has marked the package as not newer.
    if (keys.has("TimeStamp") && keys.flag("TimeStampCheck", true)) {
        if (!comparePackageAge(keys.value("TimeStamp"), info))
            return false;
        // Once one checked transfer found the package not newer, every later one is skipped too.
        if (info.flags & (PACKAGE_OLDER_FOUND | PACKAGE_SAME_AGE_FOUND))
            return true;
    }
    std::string const md5 = keys.value("MD5Hash");
    std::string const sha256 = keys.value("SHA256Hash");
    // Both hashes must match for the installed file to count as the same. This stands before the
    // test for the source, so an unchanged file succeeds even when the package does not hold it.
    if (keys.flag("NoUpdateSame", false) && exists(installed) && MD5Check(installed, md5)
        && SHA256Check(installed, sha256))
        return true;

    // Tested before the folders are made, so a missing source leaves no new folders behind.
    if (!exists(source))
        return failed(info, SOURCE_MISSING);
    if (!makeFolder(interimFolder) || !makeFolder(destFolder))
        return failed(info, FOLDER_NOT_MADE);
    if (!CopyFile(source, interim))
        return failed(info, COPY_FAILED);
    int code = NO_ERROR;
    // The interim copy is hashed, so the bytes checked are the ones handed to installFile. Both
    // hashes are needed in practice: an absent one never equals a digest and ends as a mismatch.
    if (!MD5Check(interim, md5))
        code = MD5_MISMATCH;
    else if (!SHA256Check(interim, sha256))
        code = SHA256_MISMATCH;
    else
        code = installFile({ interim, installed, backup }, keys.flag("DestNoExist", false));
    if (code == NO_ERROR)
        return true;
    RemoveFile(interim);
    return failed(info, code);
}

bool MSP430Update(std::string const& section, UpdateInfo& info)
{
    SectionKeys keys;
    if (!readKeys(info, section, MSP430_KEYS, keys))
        return false;
    if (run(info, keys.value("CommandJTAG")) != 0)
        return failed(info, MSP430_JTAG_FAILED);
    // Command2 runs only when Command1 fails, and a second time if its first run fails; one exit
    // status of 0 is enough. Results below 0, for a command not started or killed, count as
    // failures as well.
    if (run(info, keys.value("Command1")) != 0 && run(info, keys.value("Command2")) != 0
        && run(info, keys.value("Command2")) != 0)
        return failed(info, MSP430_COMMANDS_FAILED);
    return true;
}

bool FlashUpdate(std::string const& section, UpdateInfo& info)
{
    SectionKeys keys;
    bool const read = readKeys(info, section, FLASH_KEYS, keys);
    // Recorded before `read` is tested, so a failed section still shows which keys were found. If
    // only Offset is absent, the other four bits are set; if Offset is too long, the lookup stops
    // there and only FLASH_DEVICE is added.
    for (FlashFlag const& flag : FLASH_FLAGS) {
        if (keys.has(flag.key))
            info.flashFlags |= flag.bit;
    }
    if (!read)
        return false;
    std::string data, device;
    if (!packageFolder(keys.value("DataPath1"), data) || !packageFolder(keys.value("Device"), device))
        return failed(info, PATH_NOT_ALLOWED);
    // Declared outside the block below because its destructor removes the file, which must last
    // until the program has finished reading it.
    CheckedCopy copy;
    if (keys.has("SHA256Hash")) {
        if (!copy.make(data, keys.value("SHA256Hash")))
            return failed(info, SHA256_MISMATCH);
        data = copy.path();
    }
    // No shell is involved, so the data path and the device each stay one argument even with
    // blanks in them. "tool -w" runs as four arguments: "tool", "-w", the data path, the device.
    std::vector<std::string> argv = words(keys.value("WriteCommand"));
    argv.push_back(data);
    argv.push_back(device);
    if (runProgram(argv, info.limits.command) != 0)
        return failed(info, FLASH_WRITE_FAILED);
    return true;
}

bool Reboot(std::string const&, UpdateInfo& info)
{
    // Only notes the request; the run goes on.
    info.rebootRequested = true;
    return true;
}

bool RemoveFiles(std::string const& section, UpdateInfo& info)
{
    std::vector<std::string> files;
    // The numbering ends at the first gap: with file1, file2 and file4, the last is never looked
    // at. All paths are gathered before anything is removed, so a refused path leaves every file
    // in place.
    for (int number = 1;; ++number) {
        std::string value;
        bool found = false;
        if (!GetAuxInfo(info.description, section, "file" + std::to_string(number), value, 514, found))
            return failed(info, REMOVE_VALUE_TOO_LONG);
        if (!found)
            break;
        std::string path;
        if (!packageFolder(value, path))
            return failed(info, PATH_NOT_ALLOWED);
        files.push_back(path);
    }
    bool removed = true;
    struct stat status {};
    for (std::string const& file : files) {
        // A file already gone is no failure, which also covers a path listed twice. lstat looks at
        // a link itself, so a dangling link still counts as present. One failed removal does not
        // stop the others.
        if (::lstat(file.c_str(), &status) == 0 && !RemoveFile(file))
            removed = false;
    }
    return removed || failed(info, REMOVE_FAILED);
}

bool BackupFiles(std::string const& section, UpdateInfo& info)
{
    SectionKeys keys;
    if (!readKeys(info, section, BACKUP_KEYS, keys))
        return false;
    std::vector<std::string> folders(3);
    if (!packageFolder(keys.value("DestDir"), folders[0]) || !packageFolder(keys.value("DestDir1"), folders[1])
        || !packageFolder(keys.value("DestDir2"), folders[2]))
        return failed(info, PATH_NOT_ALLOWED);
    // All three paths have passed their checks by now, so a refused one leaves no folder made.
    for (std::string const& folder : folders) {
        if (!makeFolder(folder))
            return failed(info, FOLDER_NOT_MADE);
    }
    return true;
}

Operation findOperation(std::string const& name)
{
    for (NamedOperation const& named : OPERATIONS) {
        if (name == named.name)
            return named.operation;
    }
    return nullptr;
}

} // namespace Quarl::update
