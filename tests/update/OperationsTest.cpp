#include "Operations.h"
#include "UpdateErrors.h"
#include "UpdateFixture.h"

#include <filesystem>
#include <sys/stat.h>

using namespace Quarl::update;

namespace {

class NoSystem : public System
{
public:
    int mount(std::string const&, std::string const&, std::string const&, unsigned long) override { return 0; }
    int unmount(std::string const&) override { return 0; }
    void sleep(std::chrono::seconds) override {}
};

// One operation on its own, on a parsed description, under the temporary root.
class Operations : public UpdateTesting::UpdateFixture
{
protected:
    bool runSection(std::string const& description, std::string const& section = "S")
    {
        info.errorCode = 0;
        EXPECT_TRUE(ParseAuxInfo(description, info.description));
        std::string name;
        bool found = false;
        GetAuxInfo(info.description, section, "Operation", name, 64, found);
        Operation const operation = findOperation(name);
        EXPECT_NE(nullptr, operation) << name;
        return operation != nullptr && operation(section, info);
    }
    bool present(std::string const& name) const
    {
        struct stat status {};
        return ::lstat(path(name).c_str(), &status) == 0;
    }

    NoSystem system;
    UpdateInfo info { system, Limits() };
};

std::string const TRANSFER = "S\nOperation = TransferFile\nSrcDir = /mnt\nSrcFile = a\nInterimDir = /tmp\n"
                             "InterimFile = a.new\nDestDir = /bin\nDestFile = a\nBackupDir = /bin\nBackupFile = a.bak\n";

} // namespace

TEST_F(Operations, KeysAreCheckedInTheirOrder)
{
    auto const without = [](std::string const& key) {
        std::string text = TRANSFER;
        std::size_t const at = text.find("\n" + key + " =") + 1;
        return text.erase(at, text.find('\n', at) + 1 - at);
    };
    struct Case
    {
        char const* name;
        std::string description;
        int code;
    } const cases[] = {
        { "no SrcDir", without("SrcDir"), TRANSFER_NO_SRC_DIR },
        { "no SrcDir nor DestFile", without("SrcDir").replace(without("SrcDir").find("DestFile"), 4, "Xest"),
            TRANSFER_NO_SRC_DIR },
        { "no InterimFile", without("InterimFile"), TRANSFER_NO_INTERIM_FILE },
        { "no BackupFile", without("BackupFile"), TRANSFER_NO_BACKUP_FILE },
        { "boolean neither true nor false", TRANSFER + "DestNoExist = yes\n", TRANSFER_BAD_VALUE },
        { "bad boolean before a missing key", without("SrcDir") + "TimeStampCheck = 1\n", TRANSFER_BAD_VALUE },
        { "time stamp too long", TRANSFER + "TimeStamp = " + std::string(32, '1') + "\n", TRANSFER_BAD_VALUE },
        { "only the first of a repeated key counts", TRANSFER + "SrcFile = x\n", SOURCE_MISSING },
        { "interim is the installed file", TRANSFER.substr(0, TRANSFER.find("InterimDir")) + "InterimDir = /bin\nInterimFile = a\n"
              + TRANSFER.substr(TRANSFER.find("DestDir")), PATH_NOT_ALLOWED },
        { "config without SrcFile", "S\nOperation = ConfigUpdate\nSrcDir = /m\nDestDir = /d\n", CONFIG_NO_SRC_FILE },
        { "flash without Offset", "S\nOperation = FlashUpdate\nDevice = /dev/mtd0\nEraseCommand = e\n", FLASH_NO_OFFSET },
        { "flash device too long", "S\nOperation = FlashUpdate\nDevice = /" + std::string(63, 'd') + "\n",
            FLASH_VALUE_TOO_LONG },
        { "JTAG command too long", "S\nOperation = MSP430Update\nCommandJTAG = " + std::string(128, 'c') + "\n",
            MSP430_JTAG_TOO_LONG },
    };
    for (Case const& testCase : cases) {
        EXPECT_FALSE(runSection(testCase.description)) << testCase.name;
        EXPECT_EQ(testCase.code, info.errorCode) << testCase.name;
    }
}

TEST_F(Operations, FlashKeysAreRemembered)
{
    runSection("S\nOperation = FlashUpdate\nDevice = /dev/mtd0\nDataPath1 = /mnt/x\n");
    EXPECT_EQ(FLASH_NO_OFFSET, info.errorCode);
    EXPECT_EQ(FLASH_DEVICE | FLASH_DATA_PATH, info.flashFlags);
}

TEST_F(Operations, RemoveFilesStopsAtTheFirstMissingNumber)
{
    write("one", "1");
    write("three", "3");
    makeFolder("folder/inside");
    EXPECT_TRUE(runSection("S\nOperation = RemoveFiles\nfile1 = /one\nfile3 = /three\n"));
    EXPECT_FALSE(present("one"));
    EXPECT_TRUE(present("three"));

    // A missing file is no error; one that cannot be removed is, after the rest.
    write("two", "2");
    EXPECT_FALSE(runSection("S\nOperation = RemoveFiles\nfile1 = /missing\nfile2 = /folder\nfile3 = /two\n"));
    EXPECT_EQ(REMOVE_FAILED, info.errorCode);
    EXPECT_FALSE(present("two"));

    EXPECT_FALSE(runSection("S\nOperation = RemoveFiles\nfile1 = /three\nfile2 = relative\n"));
    EXPECT_EQ(PATH_NOT_ALLOWED, info.errorCode);
    EXPECT_TRUE(present("three"));
}

TEST_F(Operations, BackupFilesMakesItsFolders)
{
    makeFolder("base");
    EXPECT_TRUE(runSection("S\nOperation = BackupFiles\nDestDir = /base/a\nDestDir1 = /base/b\nDestDir2 = /base\n"));
    EXPECT_TRUE(present("base/a"));
    EXPECT_TRUE(present("base/b"));
    EXPECT_FALSE(runSection("S\nOperation = BackupFiles\nDestDir = /base/c\nDestDir1 = /no/such\nDestDir2 = /base/d\n"));
    EXPECT_EQ(FOLDER_NOT_MADE, info.errorCode);
    EXPECT_FALSE(present("base/d"));
}

TEST_F(Operations, ConfigurationVersionsDecide)
{
    std::string const section = "S\nOperation = ConfigUpdate\nSrcDir = /m\nSrcFile = c\nDestDir = /d\nDestFile = c\n"
                                "BackupDir = /d\nBackupFile = c.bak\n";
    struct Case
    {
        char const* source;
        char const* installed;
        int code;
        char const* result;
    } const cases[] = {
        { "V2\nA 1\n", "  v1.5\nA 2\n", NO_ERROR, "V2\nA 2\n" },
        { "\tv10 x\nA 1\n", "V9\nA 2\n", NO_ERROR, "        v10 x\nA 2\n" },
        { "V 2\nA 1\n", "V1\nA 2\n", NO_ERROR, "V 2\nA 2\n" },
        { "V2\nA 1\nB 1\n", "V1\nB 2\nA 2\n", NO_ERROR, "V2\nA 2\nB 1\n" },
        { "V1\nA 1\n", "V2\nA 2\n", NO_ERROR, "V2\nA 2\n" },
        { "V0\nA 1\n", "V1\nA 2\n", CONFIG_SOURCE_NO_VERSION, "V1\nA 2\n" },
        { "2\nA 1\n", "V1\nA 2\n", CONFIG_SOURCE_NO_VERSION, "V1\nA 2\n" },
        { "", "V1\nA 2\n", CONFIG_SOURCE_NO_VERSION, "V1\nA 2\n" },
        { "V2\nA 1\n", "Vx\nA 2\n", CONFIG_INSTALLED_NO_VERSION, "Vx\nA 2\n" },
    };
    for (auto const& testCase : cases) {
        write("m/c", testCase.source);
        write("d/c", testCase.installed);
        EXPECT_EQ(testCase.code == NO_ERROR, runSection(section)) << testCase.source;
        EXPECT_EQ(testCase.code, info.errorCode) << testCase.source;
        EXPECT_EQ(testCase.result, read("d/c")) << testCase.source;
        // The same package again finds its own version installed.
        if (testCase.code == NO_ERROR) {
            EXPECT_TRUE(runSection(section)) << testCase.source;
            EXPECT_EQ(testCase.result, read("d/c")) << testCase.source;
        }
    }
    std::remove(path("d/c").c_str());
    EXPECT_FALSE(runSection(section));
    EXPECT_EQ(CONFIG_INSTALLED_MISSING, info.errorCode);
    std::remove(path("m/c").c_str());
    EXPECT_FALSE(runSection(section));
    EXPECT_EQ(CONFIG_SOURCE_MISSING, info.errorCode);
}

TEST_F(Operations, ConfigurationThatCannotBeWrittenStaysAsItWas)
{
    std::string large = "V2\nA 1\n";
    for (int line = 0; line < 500; ++line)
        large += "Key" + std::to_string(line) + " 1\n";
    write("m/c", large);
    write("d/c", "V1\nA 2\n");
    EXPECT_FALSE(withFileSizeLimit(1000, [&] {
        return runSection("S\nOperation = ConfigUpdate\nSrcDir = /m\nSrcFile = c\nDestDir = /d\nDestFile = c\n"
                          "BackupDir = /d\nBackupFile = c.bak\n");
    }));
    EXPECT_EQ(CONFIG_NOT_WRITTEN, info.errorCode);
    EXPECT_EQ("V1\nA 2\n", read("d/c"));
    EXPECT_FALSE(present("d/c.bak"));
    // No temporary is left beside it.
    int entries = 0;
    for (auto const& entry : std::filesystem::directory_iterator(path("d")))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(1, entries);
}

// The package's age is found transfer by transfer: a checked transfer marks
// the run, and from then on every checked transfer is skipped.
TEST_F(Operations, TimeStampedTransfersFollowTheAgeFoundSoFar)
{
    info.flags = TIME_STAMP_GIVEN;
    info.timeStamp = "2020-01-01 00:00:00";
    ASSERT_TRUE(ParseAuxInfo(TRANSFER + "TimeStamp = yesterday\n" + "T" + TRANSFER.substr(1)
            + "TimeStamp = 2019-01-01 00:00:00\n",
        info.description));
    EXPECT_FALSE(TransferFile("S", info));
    EXPECT_EQ(TIME_STAMP_UNREADABLE, info.errorCode);
    EXPECT_EQ(0u, info.flags & (PACKAGE_OLDER_FOUND | PACKAGE_SAME_AGE_FOUND));

    // An older stamp marks the run and skips the transfer: its missing source is never looked for.
    EXPECT_TRUE(TransferFile("T", info));
    EXPECT_EQ(PACKAGE_OLDER_FOUND, info.flags & (PACKAGE_OLDER_FOUND | PACKAGE_SAME_AGE_FOUND));

    // With -f nothing is compared, so an unreadable stamp is never read.
    info.flags = FORCE | TIME_STAMP_GIVEN;
    info.errorCode = 0;
    EXPECT_FALSE(TransferFile("S", info));
    EXPECT_EQ(SOURCE_MISSING, info.errorCode);
    EXPECT_EQ(0u, info.flags & (PACKAGE_OLDER_FOUND | PACKAGE_SAME_AGE_FOUND));
}
