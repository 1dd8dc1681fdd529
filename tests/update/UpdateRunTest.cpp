/*
 * Runs whole updates against a simulated instrument and compares what they leave behind. A test
 * writes files to the stick, describes them in sections built by transfer(), config() and flash(),
 * signs the result with package() and calls run(). It then checks results such as the exit status,
 * the calls of the outside tools in their order, the error file, the installed files and whether
 * the main program was started. Tests that run several cases share one root, so they reset the
 * logs, files and device node a case depends on.
 */
#include "AuxInfo.h"
#include "UpdateErrors.h"
#include "UpdateFiles.h"
#include "UpdateRunFixture.h"

#include "Deadline.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Quarl::update;
using namespace std::chrono_literals;

namespace {

// Adds an installed and a packaged configuration to the instrument, and builders that return
// description sections as text. Tests cut and rejoin that text at its keys to get faulty sections,
// so the order of the keys in the builders matters.
class UpdateRun : public UpdateTesting::UpdateRunFixture
{
protected:
    void SetUp() override
    {
        UpdateRunFixture::SetUp();
        write("home/Kestrune/nv/Kestrune.cfg", INSTALLED_CONFIG);
        write("mnt/firmware/Kestrune.cfg", PACKAGE_CONFIG);
        // Logs its option, the data it was given and the device.
        script("tools/flash", "echo flash \"$1\" \"$(cat \"$2\")\" \"$3\" >> " + path("calls.log") + "\necho \"$2\" > "
                + path("flash.data") + "\n");
    }

    // A TransferFile section installing /mnt/firmware/<name> as
    // /home/Kestrune/bin/<name>.
    std::string transfer(std::string const& section, std::string const& name, std::string const& content,
        std::string const& extra = "") const
    {
        // Writes the file to the stick as a side effect and puts its two hash lines near the end.
        // Whatever comes in extra follows them; cutting the text at SHA256Hash therefore loses
        // extra as well.
        return section + "\nOperation = TransferFile\nSrcDir = /mnt/firmware\nSrcFile = " + name
            + "\nInterimDir = /home/Kestrune/tmp\nInterimFile = " + name
            + ".new\nDestDir = /home/Kestrune/bin\nDestFile = " + name
            + "\nBackupDir = /home/Kestrune/bin\nBackupFile = " + name + ".bak\n" + stickFile(name, content) + extra;
    }
    static std::string config(std::string const& section, std::string const& name, std::string const& extra = "")
    {
        // Writes no file: the source has to lie on the stick already, and hashes are present only
        // when passed in extra.
        return section + "\nOperation = ConfigUpdate\nSrcDir = /mnt/firmware\nSrcFile = " + name
            + "\nDestDir = /home/Kestrune/nv\nDestFile = " + name + "\nBackupDir = /home/Kestrune/nv\nBackupFile = "
            + name + ".bak\n" + extra;
    }
    std::string flash(std::string const& extra) const
    {
        // The data file fpga.bin has to be put on the stick by the test. Without a hash line in
        // extra the tool is given the stick's own path, as the "flash write fails" case expects;
        // with a SHA256Hash it gets a private copy.
        return "Flash\nOperation = FlashUpdate\nDevice = /dev/mtd3\nOffset = 0\nEraseCommand = unused\n"
               "WriteCommand = "
            + path("tools/flash") + " -v\nDataPath1 = /mnt/firmware/fpga.bin\n" + extra;
    }
    std::string errorFile() const { return read("home/Kestrune/log/UpdateErrorLog.txt"); }
    bool present(std::string const& name) const
    {
        struct stat status {};
        // lstat does not follow links, so a link counts as present even when its target is gone.
        return ::lstat(path(name).c_str(), &status) == 0;
    }
    mode_t mode(std::string const& name) const
    {
        struct stat status {};
        EXPECT_EQ(0, ::lstat(path(name).c_str(), &status)) << name;
        // Holds the file type beside the permissions, hence S_IFREG in the comparisons; a missing
        // file fails the test and gives 0.
        return status.st_mode;
    }

    static constexpr char const* INSTALLED_CONFIG = "V1.0\nGain 2.5\nExtra 1\n  Offset 0.25\n";
    static constexpr char const* PACKAGE_CONFIG = "V2 build 7\nGain 1.0\nOffset 0.0\nNewKey 7\n";
    // The version line and the set of keys come from the package, the values from the installed
    // file: Gain stays 2.5 and Offset 0.25 with its indent, NewKey 7 is added and Extra is
    // dropped.
    static constexpr char const* MERGED_CONFIG = "V2 build 7\nGain 2.5\n  Offset 0.25\nNewKey 7\n";
};

// Keeps a test from hanging on a FIFO: past the deadline it opens the FIFO's
// writing end, which releases a reader blocked in open(), and says so.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(std::string path)
        : m_thread([this, path = std::move(path)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // True when the destructor stopped the wait in time; the watchdog then leaves the
              // FIFO unopened.
              if (m_stop.wait_for(lock, Testing::deadline(std::chrono::seconds(10)), [this] { return m_stopping; }))
                  return;
              // Goes on after the first release, since the run may open the FIFO more than once.
              while (!m_stopping) {
                  // Without a reader a non-blocking open for writing fails at once, so success
                  // means that something had the FIFO open for reading.
                  int const fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      m_released = true;
                      ::close(fd);
                  }
                  m_stop.wait_for(lock, std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so that the thread can't miss the change between testing the
            // flag and going to wait.
            m_stopping = true;
        }
        m_stop.notify_all();
        // The thread uses the other members, so it has to end before they are destroyed.
        m_thread.join();
    }
    bool released() const { return m_released; }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    // Atomic because the test reads it without taking the mutex.
    std::atomic<bool> m_released { false };
    // Declared last: members are built in this order, and the thread uses the ones above as soon
    // as it starts.
    std::thread m_thread;
};

} // namespace

TEST_F(UpdateRun, ValidPackageInstallsEverythingAndReboots)
{
    write("home/Kestrune/nv/Other.cfg", INSTALLED_CONFIG);
    // Only the SHA256Hash line is wanted from this and the flash data, so both are cut at that key
    // when the sections are built.
    std::string const hashedConfig = stickFile("Other.cfg", PACKAGE_CONFIG);
    std::string const flashData = stickFile("fpga.bin", "FPGADATA");
    package("SectionList\nSequence = Programs, Config, Restart, Tools, Flash, Hashed\nPrograms = App, Library\n"
        + transfer("App", "kestrune", mainProgram("new"))
        + transfer("Library", "libnew.so", "library", "DestNoExist = TRUE\n") + config("Config", "Kestrune.cfg")
        + "Config\nOperation = Reboot\n" // only the first section of a name counts
        + "Restart\nOperation = Reboot\n"
        + "Tools\nOperation = MSP430Update\nCommandJTAG = " + tool("jtag") + " -e 'two words'\nCommand1 = "
        + tool("prog") + " one\nCommand2 = " + tool("never") + "\n"
        + flash(flashData.substr(flashData.find("SHA256Hash")))
        + config("Hashed", "Other.cfg", hashedConfig.substr(hashedConfig.find("SHA256Hash"))));
    system.unplugAfter = 3;

    // Programs is a group that stands for App and Library. Restart is third in the sequence, yet
    // the reboot comes after the later sections and the prompt to remove the stick.
    EXPECT_EQ(0, run());

    // Command2 is not called because Command1 succeeded. The quotes around "two words" are gone,
    // and /dev/mtd3 has become a path under the root.
    EXPECT_EQ("Updating firmware...\njtag -e two words\nprog one\nflash -v FPGADATA " + path("dev/mtd3")
            + "\nPlease remove USB device.\nRebooting...\nreboot\n",
        calls());
    // The flash tool got a checked private copy, removed afterwards.
    std::string const data = read("flash.data");
    EXPECT_EQ(0u, data.find(path("tmp/update-data."))) << data;
    EXPECT_FALSE(exists(data.substr(0, data.size() - 1)));
    EXPECT_EQ(mainProgram("new"), read("home/Kestrune/bin/kestrune"));
    EXPECT_EQ(S_IFREG | 0755, mode("home/Kestrune/bin/kestrune"));
    EXPECT_EQ(mainProgram("old"), read("home/Kestrune/bin/kestrune.bak"));
    EXPECT_EQ("library", read("home/Kestrune/bin/libnew.so"));
    EXPECT_EQ(S_IFREG | 0755, mode("home/Kestrune/bin/libnew.so"));
    // No earlier library was installed, so there was nothing to back up.
    EXPECT_FALSE(present("home/Kestrune/bin/libnew.so.bak"));
    EXPECT_FALSE(present("home/Kestrune/tmp/kestrune.new"));
    EXPECT_EQ(MERGED_CONFIG, read("home/Kestrune/nv/Kestrune.cfg"));
    EXPECT_EQ(INSTALLED_CONFIG, read("home/Kestrune/nv/Kestrune.cfg.bak"));
    EXPECT_EQ(MERGED_CONFIG, read("home/Kestrune/nv/Other.cfg"));
    EXPECT_EQ(INSTALLED_CONFIG, read("home/Kestrune/nv/Other.cfg.bak"));
    EXPECT_FALSE(present("home/Kestrune/log/UpdateErrorLog.txt"));
    // The stick is mounted read-only, and the fake logs the flags as a decimal number.
    EXPECT_EQ(std::vector<std::string> { path("dev/disk/by-label/KESTRUNE") + " " + path("mnt") + " vfat "
                  + std::to_string(MS_NOEXEC | MS_NOSUID | MS_NODEV | MS_RDONLY) },
        system.mounts);
    EXPECT_EQ(1, system.unmounts);
    // Three unplug polls, then one second before and after the reboot.
    EXPECT_EQ((std::vector<long> { 1, 1, 1, 1, 1 }), system.sleeps);
    EXPECT_FALSE(mainStarted(0ms));
}

TEST_F(UpdateRun, WithoutRebootTheMainProgramStartsAgain)
{
    package("SectionList\nSequence = App\n" + transfer("App", "kestrune", mainProgram("new")));
    EXPECT_EQ(0, run());
    EXPECT_EQ("Updating firmware...\nPlease remove USB device.\n", calls());
    EXPECT_TRUE(mainStarted());
}

TEST_F(UpdateRun, UntrustedDescriptionRunsNothing)
{
    std::string const other = makeKey("other.key", "rsa2048");
    std::string const description = "SectionList\nSequence = Tools\nTools\nOperation = MSP430Update\nCommandJTAG = "
        + tool("jtag") + "\n";
    // tamper runs after package() has signed the description, so each case breaks the match
    // between text, signature and installed public key.
    struct Case
    {
        char const* name;
        std::function<void()> tamper;
    } const cases[] = {
        { "description changed", [&] { write("mnt/firmware/AuxInfo.txt", description + "Command1 = x\n"); } },
        { "description cut", [&] { write("mnt/firmware/AuxInfo.txt", description.substr(0, description.size() - 2)); } },
        { "signed by another key", [&] { sign(path("mnt/firmware/AuxInfo.txt"), other); } },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The scripts append to this log, so each case has to start with an empty one.
        write("calls.log", "");
        package(description);
        testCase.tamper();
        system.unmounts = 0;
        EXPECT_EQ(1, run());
        EXPECT_EQ("Updating firmware...\nError updating firmware: 668\n", calls());
        EXPECT_EQ("1902 668\n", errorFile());
        EXPECT_EQ(1, system.unmounts);
        EXPECT_TRUE(mainStarted());
        EXPECT_TRUE(S_ISDIR(mode("home/Kestrune/download")));
    }
}

TEST_F(UpdateRun, FailuresStopTheRunWithTheirCode)
{
    // The removal case names /home/x/../../sentinel, which resolves to this file.
    write("sentinel", "keep me");
    script("tools/fail", "echo fail \"$@\" >> " + path("calls.log") + "\nexit 1\n");
    std::string const fail = path("tools/fail");
    // Two cases swap one line of this section: they join the text before DestDir or DestFile, a
    // new line, and the text from the next key on.
    std::string const payload = transfer("App", "kestrune", mainProgram("new"));
    // Puts the flash data on the stick; its hash lines are dropped, because the cases bring their
    // own or none.
    stickFile("fpga.bin", "FPGADATA");
    struct Case
    {
        char const* name;
        std::string sections;
        int code;
        // Tool calls expected between the first and the last splash message. A Command2 that fails
        // is tried once more, so two failing commands give "fail one", "fail two", "fail two".
        std::string calls;
    } const cases[] = {
        { "JTAG fails", "Tools\nOperation = MSP430Update\nCommandJTAG = " + fail + " jtag\nCommand1 = " + tool("prog") + "\n",
            MSP430_JTAG_FAILED, "fail jtag\n" },
        { "both programming commands fail", "Tools\nOperation = MSP430Update\nCommand1 = " + fail + " one\nCommand2 = " + fail + " two\n",
            MSP430_COMMANDS_FAILED, "fail one\nfail two\nfail two\n" },
        { "second programming command helps", "Tools\nOperation = MSP430Update\nCommand1 = " + fail + " one\nCommand2 = "
              + tool("prog") + " two\n" + "Next\nOperation = MSP430Update\nCommand1 = " + fail + " next\nCommand2 = " + fail + "\n",
            MSP430_COMMANDS_FAILED, "fail one\nprog two\nfail next\nfail\nfail\n" },
        { "flash write fails", flash("").replace(flash("").find(path("tools/flash")), path("tools/flash").size(), fail),
            FLASH_WRITE_FAILED, "fail -v " + path("mnt/firmware/fpga.bin") + " " + path("dev/mtd3") + "\n" },
        { "flash data changed", flash("SHA256Hash = " + std::string(64, '0') + "\n"), SHA256_MISMATCH, "" },
        { "a tool hangs", "Tools\nOperation = MSP430Update\nCommandJTAG = sleep 30\n", MSP430_JTAG_FAILED, "" },
        { "path outside", payload.substr(0, payload.find("DestDir")) + "DestDir = /home/Kestrune/../..\n"
              + payload.substr(payload.find("DestFile")), PATH_NOT_ALLOWED, "" },
        { "file name with a folder", payload.substr(0, payload.find("DestFile")) + "DestFile = ../../sentinel\n"
              + payload.substr(payload.find("BackupDir")), PATH_NOT_ALLOWED, "" },
        { "removal outside", "Remove\nOperation = RemoveFiles\nfile1 = /home/x/../../sentinel\n", PATH_NOT_ALLOWED, "" },
        { "backup folders missing", "Folders\nOperation = BackupFiles\nDestDir = /a\nDestDir1 = /b\n", TRANSFER_NO_DEST_DIR, "" },
    };
    // Ends the "sleep 30" case after a second, where SetUp allows a command ten.
    limits.command = 1s;
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The sequence is built from the case's text: its first line names the first section, Next
        // is added if the case has one, and After comes last. The third case gives "Tools, Next,
        // After".
        write("calls.log", "");
        package("SectionList\nSequence = " + testCase.sections.substr(0, testCase.sections.find('\n'))
            + (testCase.sections.find("\nNext\n") != std::string::npos ? ", Next" : "") + ", After\n"
            + testCase.sections + "After\nOperation = MSP430Update\nCommandJTAG = " + tool("after") + "\n");
        EXPECT_EQ(1, run());
        std::string const code = std::to_string(testCase.code);
        // A call of the after tool would show up here, so the run stopped at the failing section.
        EXPECT_EQ("Updating firmware...\n" + testCase.calls + "Error updating firmware: " + code + "\n", calls());
        EXPECT_EQ("1902 " + code + "\n", errorFile());
        EXPECT_EQ("keep me", read("sentinel"));
    }
    // Unlike a refused description, a failed operation leaves the main program stopped.
    EXPECT_FALSE(mainStarted(0ms));
}

TEST_F(UpdateRun, ChangedPayloadLeavesTheInstalledFile)
{
    std::string const section = transfer("App", "kestrune", mainProgram("new"));
    // Only the file changes: the section keeps the hashes of the first content, and the signature
    // is valid. Both hashes are wrong then, and the run reports 649, not the 670 of a wrong
    // SHA-256 alone.
    write("mnt/firmware/kestrune", mainProgram("tampered"));
    package("SectionList\nSequence = App\n" + section);
    EXPECT_EQ(1, run());
    EXPECT_EQ("1902 649\n", errorFile());
    EXPECT_EQ(mainProgram("old"), read("home/Kestrune/bin/kestrune"));
    EXPECT_FALSE(present("home/Kestrune/bin/kestrune.bak"));
    EXPECT_FALSE(present("home/Kestrune/tmp/kestrune.new"));
}

TEST_F(UpdateRun, SameFileIsSkippedOnlyWhenBothHashesMatch)
{
    // The package holds the same bytes as the installed program, so both hashes match; a missing
    // backup shows that nothing was copied.
    std::string const section = transfer("App", "kestrune", mainProgram("old"), "NoUpdateSame = true\n");
    package("SectionList\nSequence = App\n" + section);
    EXPECT_EQ(0, run());
    EXPECT_FALSE(present("home/Kestrune/bin/kestrune.bak"));

    // The same MD5 with another SHA-256 is no match: the copy goes on and
    // fails its own check.
    std::string const md5Only = section.substr(0, section.find("SHA256Hash")) + "SHA256Hash = " + std::string(64, 'a')
        + "\nNoUpdateSame = true\n";
    // The successful run above ended with the stick's removal, which deleted the node.
    write("dev/disk/by-label/KESTRUNE", "");
    package("SectionList\nSequence = App\n" + md5Only);
    EXPECT_EQ(1, run());
    EXPECT_EQ("1902 670\n", errorFile());
    EXPECT_EQ(mainProgram("old"), read("home/Kestrune/bin/kestrune"));
}

TEST_F(UpdateRun, MountIsAcceptedOnlyForThisStick)
{
    // In mountinfo form: the fifth field is the mount point, and the type and the device follow
    // the lone dash.
    std::string const mountLine = "36 25 8:1 / " + path("mnt") + " rw,nosuid - vfat " + path("dev/disk/by-label/KESTRUNE")
        + " rw\n";
    struct Case
    {
        char const* name;
        // What mount() returns: 0 or an errno value. A fitting table line makes EBUSY acceptable,
        // but not EIO.
        int mountResult;
        std::string table;
        int status;
        // A stick that was already mounted is unmounted at the end as well; when the mount is
        // refused, nothing is.
        int unmounts;
    } const cases[] = {
        { "mounted", 0, "", 0, 1 },
        { "already mounted here", EBUSY, mountLine, 0, 1 },
        { "busy with something else", EBUSY, "36 25 8:1 / " + path("mnt") + " rw - ext4 /dev/sdz1 rw\n", 1, 0 },
        { "busy without a table line", EBUSY, "", 1, 0 },
        { "failed", EIO, mountLine, 1, 0 },
    };
    package("SectionList\nSequence = Nothing\n");
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write("dev/disk/by-label/KESTRUNE", "");
        // The proc line comes first in all cases, so the stick's line has to be found behind
        // another entry.
        write("proc/self/mountinfo", "20 1 0:5 / /proc rw - proc proc rw\n" + testCase.table);
        system.mountResult = testCase.mountResult;
        system.unmounts = 0;
        system.sleeps.clear();
        EXPECT_EQ(testCase.status, run());
        EXPECT_EQ(testCase.unmounts, system.unmounts);
        if (testCase.status != 0) {
            EXPECT_EQ("1902 650\n", errorFile());
        } else {
            EXPECT_TRUE(mainStarted());
        }
    }
}

// A checked transfer that finds the package not newer marks the run: it and
// every later checked transfer are skipped, and every transfer from then on
// is followed by the report. Transfers before it, and unchecked ones, install.
TEST_F(UpdateRun, OlderOrSamePackagesSkipTheirTimeStampedTransfers)
{
    std::string const stamped = transfer("Stamped", "kestrune", mainProgram("new"), "TimeStamp = 2020-06-01 12:00:00\n");
    std::string const earlier = transfer("Earlier", "libold.so", "old", "DestNoExist = true\nTimeStamp = 2019-06-01 12:00:00\n");
    std::string const plain = transfer("Plain", "libplain.so", "plain", "DestNoExist = true\n");
    struct Case
    {
        char const* name;
        std::string order;
        // -t gives the age of the installed firmware. Without it, or with -f, the stamped transfer
        // is installed whatever its age.
        std::vector<std::string> options;
        bool stampedInstalled;
        bool earlierInstalled;
        // Code expected in the error file, or 0 when no error file may remain.
        int report;
        // Counted from the transfer that marks the run: with -t 2020-01-01, "Earlier, Stamped,
        // Plain" is marked by Earlier's 2019 stamp and gives 3, while "Stamped, Earlier, Plain"
        // installs Stamped first and gives 2.
        int reports;
    } const cases[] = {
        { "same, stamped first", "Stamped, Plain", { "-t", "2020-06-01 12:00:00" }, false, false, PACKAGE_SAME_AGE, 2 },
        { "same, stamped last", "Plain, Stamped", { "-t", "2020-06-01 12:00:00" }, false, false, PACKAGE_SAME_AGE, 1 },
        { "older, stamped first", "Stamped, Plain", { "-t", "2021-01-01 00:00:00" }, false, false, PACKAGE_OLDER, 2 },
        { "older, stamped last", "Plain, Stamped", { "-t", "2021-01-01 00:00:00" }, false, false, PACKAGE_OLDER, 1 },
        { "newer file before an older one", "Stamped, Earlier, Plain", { "-t", "2020-01-01 00:00:00" }, true, false,
            PACKAGE_OLDER, 2 },
        { "older file before a newer one", "Earlier, Stamped, Plain", { "-t", "2020-01-01 00:00:00" }, false, false,
            PACKAGE_OLDER, 3 },
        { "older but forced", "Plain, Stamped", { "-f", "-t", "2021-01-01 00:00:00" }, true, false, 0, 0 },
        { "newer", "Plain, Stamped, Earlier", { "-t", "2019-01-01 00:00:00" }, true, true, 0, 0 },
        { "no installed time stamp", "Plain, Stamped", {}, true, false, 0, 0 },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write("calls.log", "");
        write("dev/disk/by-label/KESTRUNE", "");
        write("home/Kestrune/bin/kestrune", mainProgram("old"));
        for (char const* name : { "home/Kestrune/bin/libplain.so", "home/Kestrune/bin/libold.so",
                 "home/Kestrune/log/UpdateErrorLog.txt" })
            std::remove(path(name).c_str());
        package("SectionList\nSequence = " + testCase.order + "\n" + stamped + earlier + plain);
        // A skipped transfer is reported but is no failure: the run still ends with 0.
        EXPECT_EQ(0, run(testCase.options));
        EXPECT_EQ(mainProgram(testCase.stampedInstalled ? "new" : "old"), read("home/Kestrune/bin/kestrune"));
        EXPECT_EQ(testCase.earlierInstalled, present("home/Kestrune/bin/libold.so"));
        EXPECT_EQ("plain", read("home/Kestrune/bin/libplain.so"));
        std::string reports;
        for (int report = 0; report < testCase.reports; ++report)
            reports += "Error updating firmware: " + std::to_string(testCase.report) + "\n";
        EXPECT_EQ("Updating firmware...\n" + reports + "Please remove USB device.\n", calls());
        EXPECT_EQ(testCase.report != 0 ? "1902 " + std::to_string(testCase.report) + "\n" : std::string(), errorFile());
    }
}

// An unreadable time stamp fails its own transfer, like any failed operation:
// what ran before it stays installed and the main program is not started.
TEST_F(UpdateRun, AnUnreadableTimeStampFailsItsTransfer)
{
    package("SectionList\nSequence = Plain, App\n" + transfer("Plain", "libplain.so", "plain", "DestNoExist = true\n")
        + transfer("App", "kestrune", mainProgram("new"), "TimeStamp = yesterday\n"));
    EXPECT_EQ(1, run({ "-t", "2020-01-01 00:00:00" }));
    EXPECT_EQ("1902 " + std::to_string(TIME_STAMP_UNREADABLE) + "\n", errorFile());
    EXPECT_EQ("plain", read("home/Kestrune/bin/libplain.so"));
    EXPECT_EQ(mainProgram("old"), read("home/Kestrune/bin/kestrune"));
    EXPECT_FALSE(mainStarted(0ms));
}

TEST_F(UpdateRun, EndsThatCannotHappenAreFailures)
{
    package("SectionList\nSequence = Restart\nRestart\nOperation = Reboot\n");
    // The reboot command fails, so the run reports 640 and starts the main program again.
    script("sbin/reboot", "echo reboot >> " + path("calls.log") + "\nexit 1\n");
    EXPECT_EQ(1, run());
    EXPECT_EQ("1902 640\n", errorFile());
    EXPECT_TRUE(mainStarted());

    write("dev/disk/by-label/KESTRUNE", "");
    package("SectionList\nSequence = Nothing\n");
    // Neither the program nor its .bak is there now, so nothing can be started.
    std::remove(path("home/Kestrune/bin/kestrune").c_str());
    EXPECT_EQ(1, run());
    EXPECT_EQ("1902 641\n", errorFile());

    // The backup is put back in place and started.
    write("dev/disk/by-label/KESTRUNE", "");
    write("home/Kestrune/bin/kestrune.bak", mainProgram("backup"));
    ::chmod(path("home/Kestrune/bin/kestrune.bak").c_str(), 0755);
    EXPECT_EQ(0, run());
    EXPECT_EQ(mainProgram("backup"), read("home/Kestrune/bin/kestrune"));
    EXPECT_TRUE(mainStarted());
}

TEST_F(UpdateRun, ConfigurationKeepsItsBackupWhenNothingIsNewer)
{
    write("home/Kestrune/nv/Kestrune.cfg", "V2.0\nGain 2.5\n");
    write("home/Kestrune/nv/Kestrune.cfg.bak", "previous backup");
    // V2 counts as no newer than V2.0, so the run leaves both the configuration and its backup
    // alone.
    write("mnt/firmware/Kestrune.cfg", "V2\nGain 1.0\n");
    package("SectionList\nSequence = Config\n" + config("Config", "Kestrune.cfg"));
    EXPECT_EQ(0, run());
    EXPECT_EQ("V2.0\nGain 2.5\n", read("home/Kestrune/nv/Kestrune.cfg"));
    EXPECT_EQ("previous backup", read("home/Kestrune/nv/Kestrune.cfg.bak"));

    // A package configuration whose bytes differ from its SHA-256 is not used.
    write("dev/disk/by-label/KESTRUNE", "");
    // V3 is newer than the installed V2.0, so this time the file would be merged if its hash
    // fitted.
    write("mnt/firmware/Kestrune.cfg", "V3\nGain 1.0\n");
    package("SectionList\nSequence = Config\n"
        + config("Config", "Kestrune.cfg", "SHA256Hash = " + std::string(64, 'b') + "\n"));
    EXPECT_EQ(1, run());
    EXPECT_EQ("1902 670\n", errorFile());
    EXPECT_EQ("V2.0\nGain 2.5\n", read("home/Kestrune/nv/Kestrune.cfg"));
}

TEST_F(UpdateRun, EarlyFailuresStartTheMainProgramAgain)
{
    std::string chain = "SectionList\nSequence = G1\n";
    // Each group names only the next: G1 = G2 up to G59999 = G60000, and the first case closes the
    // chain with App.
    for (int level = 1; level < 60000; ++level)
        chain += "G" + std::to_string(level) + " = G" + std::to_string(level + 1) + "\n";
    std::string const app = transfer("App", "kestrune", mainProgram("new"));
    struct Case
    {
        char const* name;
        // In the second case the comment line alone exceeds the limit: a # and
        // MAX_DESCRIPTION_BYTES letters.
        std::string description;
        int code;
    } const cases[] = {
        { "run list nested too deep", chain + "G60000 = App\n", RUN_LIST_FAILED },
        // The description of a package of some 10,000 files.
        { "description over its size limit",
            "SectionList\nSequence = App\n" + app + "#" + std::string(MAX_DESCRIPTION_BYTES, 'x') + "\n",
            DESCRIPTION_TOO_LARGE },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write("calls.log", "");
        write("dev/disk/by-label/KESTRUNE", "");
        package(testCase.description);
        system.unmounts = 0;
        EXPECT_EQ(1, run({ "-t", "2020-01-01 00:00:00" }));
        std::string const code = std::to_string(testCase.code);
        EXPECT_EQ("Updating firmware...\nError updating firmware: " + code + "\n", calls());
        EXPECT_EQ("1902 " + code + "\n", errorFile());
        EXPECT_EQ(1, system.unmounts);
        // Both cases end before the first operation, so the instrument is unchanged and its
        // program can run again.
        EXPECT_TRUE(mainStarted());
        EXPECT_EQ(mainProgram("old"), read("home/Kestrune/bin/kestrune"));
    }
}

// A run killed while it wrote the configuration or its error file left its
// temporaries; the next successful run clears them and the old error.
TEST_F(UpdateRun, ASuccessfulRunLeavesNothingOfEarlierRuns)
{
    write("home/Kestrune/log/UpdateErrorLog.txt", "1902 652\n");
    // These carry the target's name, .update-partial- and six characters, the form that the run
    // clears away.
    for (char const* leftover : { "home/Kestrune/log/UpdateErrorLog.txt.update-partial-a1B2c3",
             "home/Kestrune/nv/Kestrune.cfg.update-partial-Zx81Qp" })
        write(leftover, "partial");
    // Begins like the configuration's name but lacks the .update-partial- part, so it has to stay.
    write("home/Kestrune/nv/Kestrune.cfg.backup", "the user's own copy");
    // Named after the template, which no temporary keeps: a user's.
    write("home/Kestrune/log/UpdateErrorLog.txt.update-partial-XXXXXX", "the user's own notes");
    package("SectionList\nSequence = Config\n" + config("Config", "Kestrune.cfg"));
    EXPECT_EQ(0, run());
    EXPECT_EQ(MERGED_CONFIG, read("home/Kestrune/nv/Kestrune.cfg"));
    for (char const* gone : { "home/Kestrune/log/UpdateErrorLog.txt",
             "home/Kestrune/log/UpdateErrorLog.txt.update-partial-a1B2c3",
             "home/Kestrune/nv/Kestrune.cfg.update-partial-Zx81Qp" })
        EXPECT_FALSE(present(gone)) << gone;
    EXPECT_EQ("the user's own copy", read("home/Kestrune/nv/Kestrune.cfg.backup"));
    EXPECT_EQ("the user's own notes", read("home/Kestrune/log/UpdateErrorLog.txt.update-partial-XXXXXX"));
    EXPECT_TRUE(mainStarted());
}

// A FIFO under the name of the description or of a package file is no file to
// read: the run refuses it with the code of an unreadable file, without waiting
// for a writer that never comes.
TEST_F(UpdateRun, AFifoInPlaceOfAFileIsRefusedWithoutWaiting)
{
    struct Case
    {
        char const* name;
        char const* fifo;
        int code;
    } const cases[] = {
        { "package description", "mnt/firmware/AuxInfo.txt", DESCRIPTION_UNREADABLE },
        { "transferred file", "mnt/firmware/kestrune", COPY_FAILED },
        { "configuration source", "mnt/firmware/Kestrune.cfg", CONFIG_SOURCE_UNREADABLE },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        write("dev/disk/by-label/KESTRUNE", "");
        package("SectionList\nSequence = App, Config\n" + transfer("App", "kestrune", mainProgram("new"))
            + config("Config", "Kestrune.cfg"));
        // Swapped in after package(), because signing has to read a real description; openssl
        // would wait on a FIFO.
        std::remove(path(testCase.fifo).c_str());
        ASSERT_EQ(0, ::mkfifo(path(testCase.fifo).c_str(), 0600));
        int status = 0;
        {
            // The inner block ends the watchdog's thread before the FIFO is removed.
            FifoWatchdog const watchdog(path(testCase.fifo));
            status = run();
            EXPECT_FALSE(watchdog.released()) << "the run waited on the FIFO";
        }
        EXPECT_EQ(1, status);
        EXPECT_EQ("1902 " + std::to_string(testCase.code) + "\n", errorFile());
        // Removed before the next case, since writing a file of this name would open the FIFO and
        // wait for a reader.
        std::remove(path(testCase.fifo).c_str());
        // In the configuration case App is installed before the failure, so the old program is put
        // back.
        write("home/Kestrune/bin/kestrune", mainProgram("old"));
        write("home/Kestrune/nv/Kestrune.cfg", INSTALLED_CONFIG);
    }
}

// A folder link planted inside the root on the way to a signed package's
// destination is not followed: the path is refused and nothing is installed
// where the link points.
TEST_F(UpdateRun, AFolderLinkOnTheWayToTheDestinationIsNotFollowed)
{
    std::string const app = transfer("App", "libnew.so", "library", "DestNoExist = TRUE\n");
    // Takes the place of the section's own DestDir line in the first case, so that the path leads
    // through the lib link.
    std::string const intoLib = "DestDir = /home/Kestrune/lib\n";
    struct Case
    {
        char const* name;
        char const* linkedFolder;
        std::string section;
    } const cases[] = {
        { "the destination folder", "home/Kestrune/lib",
            app.substr(0, app.find("DestDir")) + intoLib + app.substr(app.find("DestFile")) },
        { "the interim folder", "home/Kestrune/tmp", app },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(path("elsewhere"));
        std::filesystem::create_directories(path("elsewhere"));
        std::filesystem::remove_all(path(testCase.linkedFolder));
        makeLink(path("elsewhere"), testCase.linkedFolder);
        package("SectionList\nSequence = App\n" + testCase.section);
        EXPECT_EQ(1, run());
        EXPECT_EQ("1902 " + std::to_string(PATH_NOT_ALLOWED) + "\n", errorFile());
        // A followed link would have left the library or its interim copy here.
        EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
        std::filesystem::remove(path(testCase.linkedFolder));
    }
}

// A link planted under the configuration's name is replaced by the merged
// file; the file it pointed at is not written through.
TEST_F(UpdateRun, ConfigurationReplacesALinkInsteadOfWritingThroughIt)
{
    write("user-file", INSTALLED_CONFIG);
    std::remove(path("home/Kestrune/nv/Kestrune.cfg").c_str());
    makeLink(path("user-file"), "home/Kestrune/nv/Kestrune.cfg");
    package("SectionList\nSequence = Config\n" + config("Config", "Kestrune.cfg"));
    EXPECT_EQ(0, run());
    // mode() uses lstat, so a link left in place would fail here.
    EXPECT_TRUE(S_ISREG(mode("home/Kestrune/nv/Kestrune.cfg")));
    EXPECT_EQ(MERGED_CONFIG, read("home/Kestrune/nv/Kestrune.cfg"));
    EXPECT_EQ(INSTALLED_CONFIG, read("user-file"));
}
