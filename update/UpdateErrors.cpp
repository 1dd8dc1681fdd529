/*
 * Turns an update error code into a short English text through a linear search of one constant
 * table. The updater prints the text on standard error beside the number, while its error file and
 * display carry the number alone.
 */
#include "UpdateErrors.h"

#include <algorithm>
#include <iterator>

namespace Quarl::update {

namespace {

// Pairs a code with a string literal, so the text lives as long as the program and nobody has to
// free it.
struct Meaning
{
    int code;
    char const* text;
};

// A code added to the updater needs a row here, or it is reported as "unknown error". The search
// does not rely on the order of the rows, but a code must appear once, because the first match
// wins and a second row would never be reached. Texts may repeat: "BackupDir missing" stands for
// both a transfer and a configuration failure, and only the number tells them apart. The lengths
// 31 and 63 repeat limits set in Update.cpp.
Meaning const MEANINGS[] = {
    { TRANSFER_NO_BACKUP_DIR, "BackupDir missing" },
    { TRANSFER_NO_BACKUP_FILE, "BackupFile missing" },
    { TRANSFER_NO_DEST_DIR, "DestDir missing, or a BackupFiles folder missing or too long" },
    { TRANSFER_NO_DEST_FILE, "DestFile missing" },
    { TRANSFER_BAD_VALUE, "a transfer value too long or not true or false" },
    { OPERATION_TOO_LONG, "Operation value too long" },
    { TRANSFER_NO_INTERIM_DIR, "InterimDir missing" },
    { TRANSFER_NO_INTERIM_FILE, "InterimFile missing" },
    { DESCRIPTION_UNREADABLE, "package description missing or unreadable" },
    { TRANSFER_NO_SRC_DIR, "SrcDir missing, or a BackupFiles value too long" },
    { TRANSFER_NO_SRC_FILE, "SrcFile missing" },
    { RUN_LIST_FAILED, "building the run list failed" },
    { CONFIG_NO_BACKUP_DIR, "BackupDir missing" },
    { CONFIG_NO_BACKUP_FILE, "BackupFile missing" },
    { CONFIG_NO_DEST_DIR, "DestDir missing" },
    { CONFIG_NO_DEST_FILE, "DestFile missing" },
    { CONFIG_NO_SRC_DIR, "SrcDir missing" },
    { CONFIG_NO_SRC_FILE, "SrcFile missing" },
    { MODE_NOT_SET, "setting the mode of the installed file failed" },
    { TIME_STAMP_OPTION_TOO_LONG, "-t value longer than 31 characters" },
    { CONFIG_NOT_WRITTEN, "writing the merged file failed" },
    { CONFIG_INSTALLED_MISSING, "installed configuration file missing" },
    { CONFIG_VALUE_TOO_LONG, "a configuration value too long" },
    { CONFIG_NOT_CREATED, "creating the installed configuration file failed" },
    { CONFIG_INSTALLED_UNREADABLE, "installed configuration file unreadable" },
    { CONFIG_SOURCE_UNREADABLE, "package configuration file unreadable" },
    { CONFIG_OLD_BACKUP_NOT_REMOVED, "removing the old configuration backup failed" },
    { CONFIG_BACKUP_NOT_MADE, "backing up the installed configuration failed" },
    { CONFIG_SOURCE_MISSING, "package configuration file missing" },
    { TIME_STAMP_UNREADABLE, "a time stamp is unreadable" },
    { FLASH_NO_DATA_PATH, "DataPath1 missing" },
    { FLASH_WRITE_FAILED, "flash write command failed" },
    { FLASH_NO_DEVICE, "Device missing" },
    { FLASH_NO_ERASE_COMMAND, "EraseCommand missing" },
    { FLASH_VALUE_TOO_LONG, "a flash value too long" },
    { FLASH_NO_OFFSET, "Offset missing" },
    { MSP430_COMMANDS_FAILED, "Command1 and Command2 failed" },
    { FLASH_NO_WRITE_COMMAND, "WriteCommand missing" },
    { REBOOT_FAILED, "reboot failed" },
    { NOTHING_TO_START, "no main program to start" },
    { PATH_NOT_ALLOWED, "a package path is not allowed" },
    { DESCRIPTION_TOO_LARGE, "package description larger than 1 MiB" },
    { INSTALL_NOT_SYNCED, "the new file is in place but could not be synced to storage" },
    { MSP430_COMMAND1_TOO_LONG, "Command1 too long" },
    { MSP430_COMMAND2_TOO_LONG, "Command2 too long" },
    { FOLDER_NOT_MADE, "creating a directory failed" },
    { MD5_MISMATCH, "MD5 of the copied file differs" },
    { MOUNT_FAILED, "mounting the stick failed" },
    { SOURCE_MISSING, "source file missing" },
    { NO_STICK, "no stick found" },
    { OLD_BACKUP_NOT_REMOVED, "removing the old backup failed" },
    { BACKUP_NOT_MADE, "backing up the installed file failed" },
    { COPY_NOT_MOVED, "moving the copied file into place failed" },
    { REMOVE_VALUE_TOO_LONG, "a file value too long" },
    { REMOVE_FAILED, "removing a listed file failed" },
    { COPY_FAILED, "copy to the interim file failed" },
    { PACKAGE_OLDER, "package older than the installed firmware" },
    { PACKAGE_SAME_AGE, "package as old as the installed firmware" },
    { CONFIG_SOURCE_NO_VERSION, "package configuration file has no version line" },
    { CONFIG_INSTALLED_NO_VERSION, "installed configuration file has no version line" },
    { MSP430_JTAG_TOO_LONG, "CommandJTAG too long" },
    { MSP430_JTAG_FAILED, "CommandJTAG failed" },
    { SIGNATURE_FAILED, "signature check failed" },
    { DEVICE_OPTION_TOO_LONG, "-d value longer than 63 characters" },
    { SHA256_MISMATCH, "SHA-256 of the copied file differs or cannot be computed" },
};

} // namespace

// Never returns null, so the result can go straight to a %s conversion. 613 gives "building the
// run list failed"; NO_ERROR has no row, so 0 gives "unknown error", as does a number outside the
// table.
char const* errorMeaning(int code)
{
    // The search yields the end of the table when no row matches, and that position must not be
    // read; hence the test before the text is taken.
    auto const found = std::find_if(std::begin(MEANINGS), std::end(MEANINGS),
        [code](Meaning const& meaning) { return meaning.code == code; });
    return found != std::end(MEANINGS) ? found->text : "unknown error";
}

} // namespace Quarl::update
