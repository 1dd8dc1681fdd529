/*
 * Carries out one firmware update from a USB stick and yields the exit status. A single UpdateRun
 * keeps the flags, description, run list and mount state in m_info, and each step builds on what
 * the earlier ones left there. The order is fixed: options, stick check, mount, description with
 * its signature, run list, operations. Then finish() unmounts, waits for the stick to be pulled
 * and reboots or starts the main program. Failures go through error(), which reports the code and,
 * when asked, releases the package and restarts the main program.
 */
#include "Update.h"

#include "AuxInfo.h"
#include "Command.h"
#include "Operations.h"
#include "UpdateErrors.h"
#include "UpdateFiles.h"
#include "UpdateInfo.h"
#include "UpdatePaths.h"

#include "StoredFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

namespace Quarl::update {

namespace {

char const* const VERSION = "v0.4";
char const* const MOUNT_POINT = "/mnt";
char const* const DESCRIPTION = "/mnt/firmware/AuxInfo.txt";
char const* const SIGNATURE = "/mnt/firmware/AuxInfo.txt.sha256";
char const* const PUBLIC_KEY = "/home/Kestrune/bin/QuarlCal.pub";
char const* const MAIN_PROGRAM = "/home/Kestrune/bin/kestrune";
char const* const MAIN_BACKUP = "/home/Kestrune/bin/kestrune.bak";
char const* const SPLASH_TOOL = "/home/Kestrune/bin/qsplash";
char const* const SPLASH_IMAGE = "/home/Kestrune/bin/KestruneSplash.png";
char const* const ERROR_FILE = "/home/Kestrune/log/UpdateErrorLog.txt";
char const* const DOWNLOAD_FOLDER = "/home/Kestrune/download";
char const* const MOUNT_TABLE = "/proc/self/mountinfo";
// A few hundred mounts.
std::size_t const MAX_MOUNT_TABLE_SIZE = 256 * 1024;
char const* const REBOOT_COMMAND = "/sbin/reboot";
char const* const SPLASH_PLATFORM = "linuxfb:nographicsmodeswitch:size=480x272:mmsize=95x54";
// sysfs names an interface as bus-port.port:configuration.interface, so 2-1.4.3:1.0 is interface 0
// of configuration 1 at port path 1.4.3 on bus 2. An entry exists only while usb-storage drives
// that interface; a stick in a port not listed here counts as absent.
char const* const STICK_INTERFACES[] = {
    "/sys/bus/usb/drivers/usb-storage/2-1.4.3:1.0",
    "/sys/bus/usb/drivers/usb-storage/2-1.4.2:1.0",
    "/sys/bus/usb/drivers/usb-storage/2-1.1:1.0",
    "/sys/bus/usb/drivers/usb-storage/2-1.2:1.0",
};
constexpr int ERROR_FILE_TAG = 1902;
// Longest value accepted, so 63 characters pass and 64 end the run. The texts in MEANINGS repeat
// this limit and the next one and must change with them.
constexpr std::size_t MAX_DEVICE = 63;
constexpr std::size_t MAX_TIME_STAMP = 31;
constexpr std::size_t MAX_OPERATION = 63;
// The kernel then refuses writes to the stick and programs started from it, and ignores its
// set-user-id bits and device nodes.
constexpr unsigned long MOUNT_FLAGS = MS_NOEXEC | MS_NOSUID | MS_NODEV | MS_RDONLY;

char const* const USAGE[] = {
    "Usage: ./update [-d <device>] [-t <timestamp>] [-f] [-m]\n",
    "       where:\n",
    "            -d  -  device name\n",
    "                   <device> ex: /dev/sda1\n",
    "            -t  -  specify build timestamp of current firmware\n",
    "                   <timestamp> format is YYYY-MM-DD HH:MM:SS\n",
    "            -f  -  force override of timestamp check\n",
    "            -s  -  perform SSL check\n",
    "            -h  -  display usage message, then terminate\n",
    "            -m  -  enable MSG macro\n",
};

struct FlagOption
{
    char const* name;
    unsigned flag;
};
// Options are compared as whole strings, so "-mm" never matches "-m" and the order of the rows
// does not matter.
FlagOption const FLAG_OPTIONS[] = {
    { "-f", FORCE },
    { "-mm", MESSAGES },
    { "-m", MESSAGE_FILTER },
    { "-s", SIGNATURE_OPTION },
    { "-h", HELP },
};

// The build's date and time in the C library's asctime form.
std::string buildTime()
{
    std::tm moment {};
    std::istringstream text(std::string(__DATE__) + " " + __TIME__);
    std::string month;
    text >> month >> moment.tm_mday >> moment.tm_year;
    char colon = 0;
    text >> moment.tm_hour >> colon >> moment.tm_min >> colon >> moment.tm_sec;
    static char const months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // find() gives the offset of the three letters: "Mar" starts at 6, and 6 / 3 is 2, which is
    // March counted from 0.
    moment.tm_mon = static_cast<int>(std::string(months).find(month) / 3);
    moment.tm_year -= 1900;
    moment.tm_isdst = -1;
    // Called for its side effect: it fills in the weekday that %a prints. The -1 above leaves the
    // daylight saving question to the library.
    std::mktime(&moment);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &moment);
    return buffer;
}

class UpdateRun
{
public:
    UpdateRun(System& system, Limits const& limits) : m_info(system, limits) {}

    int run(int argc, char** argv);

private:
    // 0 when the command line was read; otherwise the code that ends the run.
    int readCommandLine(int argc, char** argv);
    bool stickPresent() const;
    bool mountStick();
    bool mountedByOthers() const;
    int runOperations();
    int finish();

    void showMessage(std::string const& text) const;
    bool restartMain() const;
    void waitForUsbUnplug() const;
    void unmount();
    // Drops the description and the run list and unmounts the stick.
    void releasePackage();
    void writeErrorFile(int code) const;
    void removeErrorFile() const;
    int error(int code, bool cleanUp);

    UpdateInfo m_info;
};

int UpdateRun::run(int argc, char** argv)
{
    std::printf("6170A firmware updater %s (%s)\n", VERSION, buildTime().c_str());
    std::fflush(stdout);
    if (int const code = readCommandLine(argc, argv))
        return error(code, false);
    if (m_info.flags & HELP) {
        for (char const* line : USAGE)
            std::fputs(line, stdout);
        return error(NO_ERROR, false);
    }
    if (m_info.flags & MESSAGES)
        std::fputs("calling dpr_config to enable MESG\n", stderr);
    ::sync();
    if (!stickPresent())
        return error(NO_STICK, false);
    if (!mountStick())
        return error(MOUNT_FAILED, false);
    showMessage("Updating firmware...");

    // The stick is mounted from here on, so a failure to load the description or build the list
    // passes true to have it unmounted and the main program started.
    if (int const code = LoadAuxInfo(Paths::resolve(DESCRIPTION), Paths::resolve(SIGNATURE),
            Paths::resolve(PUBLIC_KEY), m_info.description))
        return error(code, true);
    if (!BuildSectionList(m_info.description, "SectionList", "Sequence", m_info.runList))
        return error(RUN_LIST_FAILED, true);
    // From here on the error file tells about this run only.
    removeErrorFile();
    // A nonzero value is an exit status, not an update code: error() has already reported the
    // failure, so it must not be passed on to error() again.
    if (int const code = runOperations())
        return code;
    return finish();
}

// Unknown arguments are ignored, and so is -d or -t in last place, because a value must follow.
// "-d -f" makes "-f" the device and sets FORCE as well.
int UpdateRun::readCommandLine(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        std::string const argument = argv[index];
        bool const valued = (argument == "-d" || argument == "-t") && index + 1 < argc;
        if (argument == "-t" && valued) {
            m_info.timeStamp = argv[++index];
            m_info.flags |= TIME_STAMP_GIVEN;
            if (m_info.timeStamp.size() > MAX_TIME_STAMP)
                return TIME_STAMP_OPTION_TOO_LONG;
            continue;
        }
        std::string option = argument;
        if (argument == "-d" && valued) {
            // The device value is also read as an option.
            option = m_info.device = argv[++index];
            m_info.flags |= DEVICE_GIVEN;
            if (m_info.device.size() > MAX_DEVICE)
                return DEVICE_OPTION_TOO_LONG;
        }
        for (FlagOption const& flag : FLAG_OPTIONS) {
            if (option == flag.name)
                m_info.flags |= flag.flag;
        }
    }
    return NO_ERROR;
}

bool UpdateRun::stickPresent() const
{
    bool interface = false;
    for (char const* entry : STICK_INTERFACES)
        interface = interface || exists(Paths::resolve(entry));
    return interface && exists(Paths::resolve(m_info.device));
}

bool UpdateRun::mountStick()
{
    int const result = m_info.system.mount(Paths::resolve(m_info.device), Paths::resolve(MOUNT_POINT), "vfat",
        MOUNT_FLAGS);
    // The result is the error number itself. A busy mount point passes if the mount table shows
    // this stick there; stickMounted is then set too, so unmount() also releases a mount this run
    // did not make.
    if (result != 0 && !(result == EBUSY && mountedByOthers()))
        return false;
    m_info.stickMounted = true;
    return true;
}

// A busy mount point is accepted only when it already holds this stick.
bool UpdateRun::mountedByOthers() const
{
    std::string const device = Paths::resolve(m_info.device);
    // The table may name the device by its real path while the option gave a link, so both
    // spellings are tried. With null, realpath() allocates its result, which is freed once copied;
    // if it fails, the given name is used twice.
    char* real = ::realpath(device.c_str(), nullptr);
    std::string const realDevice = real != nullptr ? real : device;
    std::free(real);
    std::string text;
    storedfiles::readWhole(Paths::resolve(MOUNT_TABLE), MAX_MOUNT_TABLE_SIZE, text);
    std::istringstream table(text);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint, field, type, source;
        // In "36 35 8:1 / /mnt ro - vfat /dev/sda1 ro" the fifth field is the mount point. The
        // number of optional fields after it varies, so the loop below skips to the lone "-",
        // which type and source follow.
        fields >> id >> parent >> numbers >> root >> mountPoint;
        while (fields >> field && field != "-") {
        }
        fields >> type >> source;
        if (mountPoint == Paths::resolve(MOUNT_POINT) && type == "vfat" && (source == device || source == realDevice))
            return true;
    }
    return false;
}

// Runs the sections in run list order. A section without an Operation, or with a name
// findOperation() does not know, is skipped without a message; an operation that returns false
// ends the run with the code in m_info.errorCode.
int UpdateRun::runOperations()
{
    for (std::string const& section : m_info.runList) {
        std::string name;
        bool found = false;
        if (!GetAuxInfo(m_info.description, section, "Operation", name, MAX_OPERATION + 1, found))
            return error(OPERATION_TOO_LONG, true);
        Operation const operation = found ? findOperation(name) : nullptr;
        if (operation == nullptr)
            continue;
        if (!operation(section, m_info))
            return error(m_info.errorCode, false);
        if (operation != TransferFile)
            continue;
        // The age of the package is reported but does not stop the run: the result of error() is
        // dropped and the next section follows.
        if (m_info.flags & PACKAGE_SAME_AGE_FOUND)
            error(PACKAGE_SAME_AGE, false);
        else if (m_info.flags & PACKAGE_OLDER_FOUND)
            error(PACKAGE_OLDER, false);
    }
    return NO_ERROR;
}

// The order matters: the stick is unmounted before the user is asked to pull it, and nothing
// reboots or starts until its device node is gone.
int UpdateRun::finish()
{
    ::sync();
    releasePackage();
    waitForUsbUnplug();
    if (m_info.rebootRequested) {
        showMessage("Rebooting...");
        m_info.system.sleep(std::chrono::seconds(1));
        if (runProgram({ Paths::resolve(REBOOT_COMMAND) }, m_info.limits.command, CommandEnvironment::FixedWithRoot) != 0)
            return error(REBOOT_FAILED, true);
        m_info.system.sleep(std::chrono::seconds(1));
        return 0;
    }
    if (!restartMain())
        return error(NOTHING_TO_START, false);
    return 0;
}

void UpdateRun::showMessage(std::string const& text) const
{
    runProgram({ Paths::resolve(SPLASH_TOOL), Paths::resolve(SPLASH_IMAGE), text, "-platform", SPLASH_PLATFORM },
        m_info.limits.command, CommandEnvironment::FixedWithRoot);
}

// If the program is missing but its backup exists, the backup is renamed into place and is then no
// longer there as a backup. The result of Rename() can be ignored because the program's existence
// is tested again before the start.
bool UpdateRun::restartMain() const
{
    std::string const program = Paths::resolve(MAIN_PROGRAM);
    if (!exists(program) && exists(Paths::resolve(MAIN_BACKUP)))
        Rename(Paths::resolve(MAIN_BACKUP), program);
    return exists(program) && startDetached({ program });
}

// Has no time limit: it polls once a second, first sleeping and then looking, until the device
// node disappears.
void UpdateRun::waitForUsbUnplug() const
{
    showMessage("Please remove USB device.");
    do
        m_info.system.sleep(std::chrono::seconds(1));
    while (exists(Paths::resolve(m_info.device)));
}

// The flag stays set when unmounting fails, so a later releasePackage() tries again; after a
// success, further calls do nothing.
void UpdateRun::unmount()
{
    if (m_info.stickMounted && m_info.system.unmount(Paths::resolve(MOUNT_POINT)) == 0)
        m_info.stickMounted = false;
}

void UpdateRun::releasePackage()
{
    m_info.description = AuxInfo();
    m_info.runList.clear();
    unmount();
}

// The error file is replaced whole, so a link planted under its name is
// replaced, never written through.
void UpdateRun::writeErrorFile(int code) const
{
    std::string const path = Paths::resolve(ERROR_FILE);
    // Must come before writeTemporary(), since it would delete the fresh temporary as well.
    removeLeftoverTemporaries(path);
    std::string temporary;
    // For code 613 the content is "1902 613" and a newline. Only NotReplaced leaves a temporary to
    // delete; after NotSynced it has already become the error file.
    if (writeTemporary(path, std::to_string(ERROR_FILE_TAG) + " " + std::to_string(code) + "\n", 0644, temporary)
            == WriteResult::Written
        && replaceWith(temporary, path) == ReplaceResult::NotReplaced)
        RemoveFile(temporary);
}

void UpdateRun::removeErrorFile() const
{
    std::string const path = Paths::resolve(ERROR_FILE);
    RemoveFile(path);
    removeLeftoverTemporaries(path);
}

// Returns 1 for every code, NO_ERROR included, so callers can use the result as exit status. The
// report comes before the cleanup, so the code is on file and on display before the main program
// starts again.
int UpdateRun::error(int code, bool cleanUp)
{
    makeFolder(Paths::resolve(DOWNLOAD_FOLDER));
    if (code != NO_ERROR) {
        std::fprintf(stderr, "update: error %d: %s\n", code, errorMeaning(code));
        writeErrorFile(code);
        showMessage("Error updating firmware: " + std::to_string(code));
    }
    if (cleanUp) {
        releasePackage();
        restartMain();
    }
    return 1;
}

} // namespace

int runUpdate(int argc, char** argv, System& system, Limits const& limits)
{
    UpdateRun run(system, limits);
    return run.run(argc, argv);
}

} // namespace Quarl::update
