/*
 * Checks the non-volatile store from its checksum up to the remote settings built on it. Most
 * tests set items, save them to group files of "KEY: value" lines closed by a checksum, restart
 * with nv::init() and look at the values, the file text and the queued errors. Others change or
 * replace the files between save and restart, or make the write function fail, to see that the old
 * values or the defaults come into force. The last tests build groups and items of their own,
 * apart from the store's. A restart answers true only if every group loads, which is why many
 * tests save everything first.
 */
#include "NvFile.h"
#include "NvFixture.h"
#include "NvGroup.h"
#include "NvRemoteSettings.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <climits>
#include <thread>
#include <vector>

namespace {

// The checksum runs over the item lines in their order, so a changed default, a new item or
// another order needs a new number here too.
const std::string REMSETUP_DEFAULTS =
    "REM_PORT: 0\nREM_LANG: 0\nREM_PSC: 1\nREM_ESE: 0\nREM_SRE: 0\nREM_EOF_STRING: \"\"\nREM_ADDR: 18\n"
    "ENET_CONTROL: 4096\nREM_ENET_PORT: 3490\nREM_ENET_VERBOSE: 0\nPORT_CONTROL: 4096\nchecksum: 45958\n";

} // namespace

TEST(NvChecksum, KermitCheckValues)
{
    // 0x2189 is the published check value of CRC-16/KERMIT for these nine digits. The first
    // argument is the CRC so far, 0 at the start, which lets a file be summed line by line.
    EXPECT_EQ(nv::crcOf(0, "123456789"), 0x2189);
    EXPECT_EQ(nv::crcOf(0, "abc"), 22761);
}

TEST_F(NvFixture, FirstStartAnswersTheDefaults)
{
    // The fixture has started the store once already. The folders are still empty, as a start with
    // defaults writes no files, so this one answers false again.
    EXPECT_FALSE(nv::init());
    EXPECT_EQ(intValue(nv::REM_ADDR), 18);
    EXPECT_EQ(intValue(nv::REM_PSC), 1);
    EXPECT_EQ(intValue(nv::ENET_CONTROL), 4096);
    EXPECT_EQ(intValue(nv::REM_ENET_PORT), 3490);
    EXPECT_EQ(intValue(nv::DHCP_OR_STATIC), 1);
    EXPECT_EQ(blockValue(nv::SERNUM), "0000000000");
    EXPECT_EQ(blockValue(nv::IPADDR), "127.0.0.1");
    EXPECT_EQ(blockValue(nv::REM_PUD), "NONE");
    EXPECT_EQ(blockValue(nv::MACADDR), MAC);
    // Defaults alone do not make a group complete: its items must have been set or loaded.
    EXPECT_FALSE(nv::isComplete(nv::REMSETUP_GROUP));
}

TEST_F(NvFixture, GroupFilesFromDefaultsMatchTheirGoldenText)
{
    ASSERT_TRUE(nv::save(nv::GENSETUP_GROUP, nv::CURRENT));
    ASSERT_TRUE(nv::save(nv::REMSETUP_GROUP, nv::CURRENT));
    EXPECT_EQ(read(nvFile("GENSETUP")), "DATE_FORMAT: 0\nREM_PUD: \"NONE\"\nchecksum: 50885\n");
    EXPECT_EQ(read(nvFile("REMSETUP")), REMSETUP_DEFAULTS);
}

TEST_F(NvFixture, EveryGroupSavedLoadsCompleteOnRestart)
{
    saveEverything();
    ASSERT_TRUE(nv::init());
    EXPECT_TRUE(nv::isComplete(nv::REMSETUP_GROUP));
    EXPECT_TRUE(nv::isChecksumOK(nv::EVERYTHING_GROUP));
    // This group writes no item lines, so its checksum stays at the start value 0.
    EXPECT_EQ(read(nvFile("CALDATE")), "checksum: 0\n");
}

TEST_F(NvFixture, SetKeepsThePreviousValueAndSavedItemsSurviveARestart)
{
    // Without files for all the other groups the nv::init() below would answer false.
    saveEverything();
    ASSERT_TRUE(nv::set(nv::REM_ADDR, 5, nv::CURRENT, true));
    EXPECT_EQ(intValue(nv::REM_ADDR, nv::PREVIOUS), 18);
    ASSERT_TRUE(nv::set(nv::PORT_CONTROL, 0x2000, nv::CURRENT, true));
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(intValue(nv::REM_ADDR), 5);
    EXPECT_EQ(intValue(nv::PORT_CONTROL), 0x2000);
    // A loaded single-copy group has previous equal to current.
    EXPECT_EQ(intValue(nv::REM_ADDR, nv::PREVIOUS), 5);
    EXPECT_EQ(intValue(nv::REM_ADDR, nv::DEFAULT), 18);
    // The default set is a third copy beside current and previous, untouched by set and load, so
    // it can bring back 18 after 5 was loaded.
    nv::copy(nv::REM_ADDR, nv::DEFAULT, nv::CURRENT);
    EXPECT_EQ(intValue(nv::REM_ADDR), 18);
}

TEST_F(NvFixture, LoadedValuesOutsideTheirRangeTakeTheDefaultAndQueueAnError)
{
    struct Case
    {
        const char* line;
        nv::NV_ITEM item;
        int loaded;
        bool isRefused;
    };
    // Both ends of a range are tried: 30 is taken as REM_ADDR, 0 and 31 are not, and ports run
    // from 1 to 65535. A number out of range gives the default and an error. Text that is no
    // number, as in "REM_ADDR: x", gives the default without one.
    const Case cases[] = {
        {"REM_LANG: 7", nv::REM_LANG, 0, true},         {"REM_LANG: 2", nv::REM_LANG, 2, false},
        {"REM_PORT: 3", nv::REM_PORT, 0, true},         {"REM_PORT: -1", nv::REM_PORT, 0, true},
        {"REM_ADDR: 31", nv::REM_ADDR, 18, true},       {"REM_ADDR: 0", nv::REM_ADDR, 18, true},
        {"REM_ADDR: 30", nv::REM_ADDR, 30, false},      {"REM_ADDR: x", nv::REM_ADDR, 18, false},
        {"REM_ENET_PORT: 70000", nv::REM_ENET_PORT, 3490, true},
        {"REM_ENET_PORT: 0", nv::REM_ENET_PORT, 3490, true},
        {"REM_ENET_PORT: -5", nv::REM_ENET_PORT, 3490, true},
        {"REM_ENET_PORT: 65535", nv::REM_ENET_PORT, 65535, false},
        {"REM_ENET_PORT: 1", nv::REM_ENET_PORT, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The right checksum gets the file past the damage check, so only the range check can
        // refuse the value. The other items are absent from the file and queue nothing.
        write(nvFile("REMSETUP"), withChecksum(std::string(c.line) + "\n"));
        // Each restart begins with the defaults: the 30 loaded in one round is gone when the next
        // one expects 18. The result is not tested, as the other groups have no files here.
        nv::init();
        EXPECT_EQ(intValue(c.item), c.loaded);
        EXPECT_EQ(queuedErrors(), c.isRefused ? std::vector<std::string>{"Illegal parameter value"}
                                               : std::vector<std::string>{});
        // The file itself is sound: it stays where it is.
        EXPECT_FALSE(std::filesystem::exists(nvFile("REMSETUP") + ".damaged"));
    }
}

TEST_F(NvFixture, DamagedFilesGiveDefaultsAndAreKeptAsideWithAnError)
{
    ASSERT_TRUE(nv::set(nv::REM_ADDR, 5, nv::CURRENT, false));
    // With every other group sound, the result of nv::init() below depends on REMSETUP alone.
    saveEverything();
    const std::string good = read(nvFile("REMSETUP"));
    const std::string::size_type addr = good.find("REM_ADDR: 5");
    const std::string::size_type checksum = good.find("checksum:");
    ASSERT_NE(addr, std::string::npos);

    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
        int remAddr;
    };
    std::string edited = good;
    // "REM_ADDR: " has 10 characters, so this turns the 5 into a 7 and leaves the old checksum,
    // which no longer fits.
    edited[addr + 10] = '7';
    // A checksum that starts with a digit must match in full. With none to compare, the text is
    // taken as it is, so the edited 7 counts, and text without a usable REM_ADDR line leaves 18.
    // The cut at checksum + 12 keeps two characters of the number, the one at addr + 8 just the
    // key without its colon. NULs, invalid UTF-8 and excess size are refused whatever the checksum
    // says: the padding in the last case stands behind a valid one.
    const Case cases[] = {
        {"untouched", good, true, 5},
        {"lines after the checksum", good + "REM_ADDR: 9\n", true, 5},
        {"edited item line", edited, false, 18},
        {"cut in the checksum", good.substr(0, checksum + 12), false, 18},
        {"a checksum past 16 bits", edited.substr(0, checksum) + "checksum: 165535\n", false, 18},
        {"a checksum with more than digits", edited.substr(0, checksum) + "checksum: 12x\n", false, 18},
        // A hand-edited file without a checksum to check is taken as it is.
        {"checksum line deleted", edited.substr(0, checksum), true, 7},
        {"no number after the checksum key", edited.substr(0, checksum) + "checksum: \n", true, 7},
        {"a checksum that is not a number", edited.substr(0, checksum) + "checksum: x\n", true, 7},
        {"cut before the value", good.substr(0, addr + 8), true, 18},
        {"empty", "", true, 18},
        {"a YAML list", "- 1\n- 2\n", true, 18},
        {"a bare number", "5\n", true, 18},
        {"NULs", std::string(100, '\0'), false, 18},
        {"invalid UTF-8", "REM_ADDR: \xff\xfe\n", false, 18},
        {"larger than a group file can be", good + std::string(64 * 1024, '#'), false, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(nvFile("REMSETUP"), c.text);
        EXPECT_EQ(nv::init(), c.accepted);
        EXPECT_EQ(intValue(nv::REM_ADDR), c.remAddr);
        EXPECT_EQ(queuedErrors(), c.accepted ? std::vector<std::string>{}
                                             : std::vector<std::string>{"Data corrupt or stale"});
        // A refused file is kept aside, as it was, not left to be overwritten.
        if (c.accepted)
            EXPECT_FALSE(std::filesystem::exists(nvFile("REMSETUP") + ".damaged"));
        else
            EXPECT_EQ(read(nvFile("REMSETUP") + ".damaged"), c.text);
        // Frees the name for the next round, where a second copy would be called .damaged-2 and an
        // accepted file must leave none.
        std::filesystem::remove(nvFile("REMSETUP") + ".damaged");
    }
}

TEST_F(NvFixture, WhatIsNoFileIsKeptAsideAndNeverWaitedOn)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> plant;
    };
    // Reading the zero device would never come to an end, and opening a FIFO for reading waits for
    // a writer. The load must see what kind of entry it has before it reads.
    const Case cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a link to the zero device",
         [this](const std::string& path) {
             std::filesystem::create_symlink(device(Testing::MemoryDevice::ZERO), path);
         }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry set aside may be a folder with the first case, and remove_all takes folders,
        // links and FIFOs alike. It removes a link, not its target.
        std::filesystem::remove_all(nvFile("SERNUM") + ".damaged");
        c.plant(nvFile("SERNUM"));
        EXPECT_FALSE(nv::init());
        EXPECT_EQ(blockValue(nv::SERNUM), "0000000000");
        EXPECT_EQ(queuedErrors(), std::vector<std::string>{"Data corrupt or stale"});
        // symlink_status looks at the entry itself. A plain exists would follow the link to the
        // device.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(nvFile("SERNUM") + ".damaged")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(nvFile("SERNUM"))));
        // The next save writes a file of its own in the freed place.
        ASSERT_TRUE(nv::set(nv::SERNUM, "12345", 5, nv::CURRENT, true));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(nvFile("SERNUM"))));
        // The next round plants its entry under this name, and mkfifo fails on a name in use.
        std::filesystem::remove(nvFile("SERNUM"));
    }
}

TEST_F(NvFixture, ASecondDamagedFileDoesNotOverwriteTheFirst)
{
    // The checksum 1 fits neither text, so both files are refused. The different first lines show
    // which copy ended up under which name.
    write(nvFile("REMSETUP"), "first\nchecksum: 1\n");
    nv::init();
    write(nvFile("REMSETUP"), "second\nchecksum: 1\n");
    nv::init();
    EXPECT_EQ(read(nvFile("REMSETUP") + ".damaged"), "first\nchecksum: 1\n");
    EXPECT_EQ(read(nvFile("REMSETUP") + ".damaged-2"), "second\nchecksum: 1\n");
}

TEST_F(NvFixture, SavesReplaceALinkInsteadOfWritingThroughIt)
{
    const std::string target = path("/user-file");
    write(target, "the user's own\n");
    std::filesystem::create_symlink(target, nvFile("REMSETUP"));
    // Written through the link, the new text would land in the target. The save has to put a
    // regular file in the place of the link instead.
    ASSERT_TRUE(nv::set(nv::REM_ADDR, 5, nv::CURRENT, true));
    EXPECT_EQ(read(target), "the user's own\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(nvFile("REMSETUP"))));
    nv::init();
    EXPECT_EQ(intValue(nv::REM_ADDR), 5);

    // A link to a device: the write goes neither to the device nor beside it.
    std::filesystem::remove(nvFile("REMSETUP"));
    const std::string nul = device(Testing::MemoryDevice::NUL);
    std::filesystem::create_symlink(nul, nvFile("REMSETUP"));
    ASSERT_TRUE(nv::set(nv::REM_ADDR, 6, nv::CURRENT, true));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(nvFile("REMSETUP"))));
    // A save that resolved the link and renamed its new file onto the target would have replaced
    // the node itself.
    EXPECT_TRUE(std::filesystem::is_character_file(nul));
}

TEST_F(NvFixture, EveryByteValueRoundTripsThroughBlocks)
{
    for (int first : {0, 140}) {
        std::string bytes;
        // A block holds 140 bytes, so the 256 values need two rounds: 0 to 139, then 140 to 255,
        // where the second limit ends the loop after 116 bytes.
        for (int value = first; value < first + 140 && value < 256; ++value)
            bytes += char(value);
        SCOPED_TRACE(first);
        saveEverything();
        ASSERT_TRUE(nv::set(nv::REM_PUD, bytes.data(), unsigned(bytes.size()), nv::CURRENT, true));
        ASSERT_TRUE(nv::init());
        EXPECT_EQ(blockValue(nv::REM_PUD), bytes);
    }
}

TEST_F(NvFixture, LineFeedAndQuoteAreWrittenAsOctalEscapes)
{
    // A raw line feed would split the item line and a raw quote would end the value early. Each is
    // written as a backslash and three octal digits: 10 as 012, 34 as 042, and the backslash
    // itself, 92, as 134.
    const std::string bytes = "a\n\"b\\";
    ASSERT_TRUE(nv::set(nv::REM_PUD, bytes.data(), unsigned(bytes.size()), nv::CURRENT, true));
    EXPECT_NE(read(nvFile("GENSETUP")).find("REM_PUD: \"a\\012\\042b\\134\"\n"), std::string::npos);
    saveEverything();
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(blockValue(nv::REM_PUD), bytes);
}

TEST_F(NvFixture, LongestBinaryLineSurvivesARestart)
{
    std::string bytes(nv::BLOCK_SIZE, '\0');
    // Both byte values need an escape of four characters, which makes the line as long as it can
    // get.
    for (unsigned int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 2 ? 0xFF : 0x01);
    saveEverything();
    // Longer than a block: only 140 bytes are kept.
    const std::string longer = bytes + "tail";
    ASSERT_TRUE(nv::set(nv::REM_PUD, longer.data(), unsigned(longer.size()), nv::CURRENT, true));
    const std::string file = read(nvFile("GENSETUP"));
    const std::string::size_type start = file.find("REM_PUD");
    // The key, colon, space and opening quote take 10 characters, the 140 escapes 560 and the
    // closing quote 1, together 571.
    EXPECT_EQ(file.find('\n', start) - start, 571u);
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(blockValue(nv::REM_PUD), bytes);
}

TEST_F(NvFixture, BlockIntoASmallBufferIsCutAndTerminated)
{
    char buffer[10];
    EXPECT_EQ(nv::get(nv::HOSTNAME, buffer, 10, nv::CURRENT), 8u);
    EXPECT_STREQ(buffer, "KESTRUNE");
    // The serial number has ten characters. One place goes to the terminator, so nine are copied,
    // and the answer counts the copied characters without the terminator.
    EXPECT_EQ(nv::get(nv::SERNUM, buffer, 10, nv::CURRENT), 9u);
    EXPECT_STREQ(buffer, "000000000");
    // An integer item has no block to give, so the answer is 0.
    EXPECT_EQ(nv::get(nv::REM_ADDR, buffer, 10, nv::CURRENT), 0u);
    EXPECT_EQ(nv::itemBlockAsString(nv::IPADDR), "127.0.0.1");
}

TEST_F(NvFixture, UnknownItemAnswersFalseAndQueuesAnError)
{
    const auto unknown = static_cast<nv::NV_ITEM>(20);
    EXPECT_FALSE(nv::set(unknown, 1, nv::CURRENT, true));
    int value = 7;
    EXPECT_EQ(nv::get(unknown, &value, nv::CURRENT), 0u);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(nv::print(unknown, nv::CURRENT), "");
    EXPECT_EQ(nv::itemFromIndex(20), nullptr);
    // The four calls above leave exactly two errors, as the check for code 0 after the loop shows.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(RemoteStatus::instance().popError().text(), "Mass storage error;Unknown NV constant");
    EXPECT_EQ(RemoteStatus::instance().popError().code(), 0);
}

namespace {

// Writes a few bytes of the first call, then fails like a full card.
ssize_t failingWrite(int fd, const void* data, size_t size)
{
    // Of 200 bytes 7 reach the file and the call still answers -1, so a partly written file has to
    // be cleaned up. Calls of up to 7 bytes succeed.
    const ssize_t written = ::write(fd, data, std::min<size_t>(size, 7));
    // Set after the real write, which could otherwise put its own error here.
    errno = EIO;
    return written > 0 && size > 7 ? -1 : written;
}

} // namespace

TEST_F(NvFixture, FailedSaveKeepsTheOldFileAndTheOldValue)
{
    // Two sets make the values differ, 16 current and 8 previous. Had the failed set shifted them
    // before its write, the previous value would now be 16.
    ASSERT_TRUE(nv::set(nv::REM_SRE, 8, nv::CURRENT, false));
    ASSERT_TRUE(nv::set(nv::REM_SRE, 16, nv::CURRENT, false));
    saveEverything();
    const std::string before = read(nvFile("REMSETUP"));
    nv::setWriteFunction(failingWrite);
    EXPECT_FALSE(nv::set(nv::REM_SRE, 32, nv::CURRENT, true));
    // The host name is stored in the network script, so the same failure is tried on a script as
    // well as on a group file.
    EXPECT_FALSE(nv::set(nv::HOSTNAME, "BENCH", 5, nv::CURRENT, true));
    // Not taken: the stored values stay in force, the previous one as well.
    EXPECT_EQ(intValue(nv::REM_SRE), 16);
    int previous = 0;
    nv::get(nv::REM_SRE, &previous, nv::PREVIOUS);
    EXPECT_EQ(previous, 8);
    EXPECT_EQ(blockValue(nv::HOSTNAME), "KESTRUNE");
    EXPECT_EQ(read(nvFile("REMSETUP")), before);
    // No temporary is left behind.
    for (const char* folder : {"/home/Kestrune/nv", "/home/Kestrune/config"}) {
        for (const auto& entry : std::filesystem::directory_iterator(path(folder)))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    // A null function brings back the normal write. The restart then shows that the files on disk
    // still hold the old values.
    nv::setWriteFunction(nullptr);
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(intValue(nv::REM_SRE), 16);
    EXPECT_EQ(blockValue(nv::HOSTNAME), "KESTRUNE");
}

TEST_F(NvFixture, ConcurrentCallersLeaveAConsistentFile)
{
    saveEverything();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number is captured by value, since the loop goes on counting while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                // The values 0 to 9, 100 to 109 and so on are all different, so the last one left
                // can be told from the others. The read after each save mixes readers in with the
                // writers.
                nv::set(nv::REM_SRE, t * 100 + i, nv::CURRENT, true);
                intValue(nv::REM_ESE);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Which thread comes last is open. The test only asks that memory and file agree on the value,
    // and that the checksum still fits after 40 saves.
    const int last = intValue(nv::REM_SRE);
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(intValue(nv::REM_SRE), last);
}

TEST_F(NvFixture, StoreBacksTheRemoteSettings)
{
    saveEverything();
    NvRemoteSettings settings;
    // The settings object is local and installed by pointer, so it must be taken out again before
    // the test ends.
    RemoteSettings::install(&settings);
    EXPECT_EQ(RemoteStatus::instance().remotePort(), REMPORT_GPIB);
    EXPECT_TRUE(RemoteSettings::active().setValue(nv::REM_PORT, REMPORT_ETHERNET, true));
    EXPECT_EQ(RemoteStatus::instance().remotePort(), REMPORT_ETHERNET);
    ASSERT_TRUE(RemoteSettings::active().setValue(nv::REM_PSC, 0, true));
    // From here each longer write fails. The call below has to hand the failure on in its answer
    // instead of hiding it.
    nv::setWriteFunction(failingWrite);
    EXPECT_EQ(RemoteStatus::instance().refreshPscNvStores(nv::REM_SRE, 32), -26672);
    nv::setWriteFunction(nullptr);
    RemoteSettings::install(nullptr);
    ASSERT_TRUE(nv::init());
    // REM_PORT shares its group file with REM_SRE, so the failed write must not have cost the port
    // saved before it.
    EXPECT_EQ(intValue(nv::REM_PORT), REMPORT_ETHERNET);
}

TEST_F(NvFixture, StoreBacksTheRemoteTextSettings)
{
    saveEverything();
    NvRemoteSettings settings;
    EXPECT_EQ(settings.text(nv::HOSTNAME), "KESTRUNE");
    // Text items such as the gateway pass through the network script, so the value is written
    // there and parsed back by the restart.
    ASSERT_TRUE(settings.setText(nv::GATEWAY, "10.0.0.1", true));
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(nv::init());
    EXPECT_EQ(settings.text(nv::GATEWAY), "10.0.0.1");
}

namespace {

// A group of its own with the second copy on, over two spare items.
class DoubleCopyGroup
{
public:
    // The group is given the address of the member, so later changes to number show up in the
    // group's files. A copy of this object would still point to the item of the first one. The
    // full int range keeps every value acceptable.
    DoubleCopyGroup()
        : group(nv::OPTIONS_GROUP, "SPARE", "spare", true)
        , number(nv::DATE_FORMAT, "NUMBER", nv::OPTIONS_GROUP, 3, INT_MIN, INT_MAX)
    {
        group.addItem(&number);
    }

    nv::AtomicGroup group;
    nv::IntItem number;
};

} // namespace

TEST_F(NvFixture, DoubleCopyKeepsThePreviousValuesInTheSecondFile)
{
    DoubleCopyGroup spare;
    // The first save puts 4 in SPARE_1. The second puts 5 there and leaves the 4 in SPARE_2, so a
    // load finds both the current and the previous value.
    spare.number.setInt(4, nv::CURRENT);
    ASSERT_TRUE(spare.group.save(nv::CURRENT));
    spare.number.setInt(5, nv::CURRENT);
    ASSERT_TRUE(spare.group.save(nv::CURRENT));
    // "NUMBER: 5" and its line feed are 10 characters, so the checksum line stays out of the
    // comparison.
    EXPECT_EQ(read(path("/home/Kestrune/nv/SPARE_1.yml")).substr(0, 10), "NUMBER: 5\n");
    EXPECT_EQ(read(path("/home/Kestrune/nv/SPARE_2.yml")).substr(0, 10), "NUMBER: 4\n");
    EXPECT_FALSE(std::filesystem::exists(path("/home/Kestrune/nv/DeleteMe")));
    ASSERT_TRUE(spare.group.load());
    EXPECT_EQ(spare.number.getInt(nv::CURRENT), 5);
    EXPECT_EQ(spare.number.getInt(nv::PREVIOUS), 4);
    // Exchanges current and previous and writes the files too: SPARE_1 now holds 4 and SPARE_2
    // holds 5, the value that the load without a first file finds below.
    spare.group.flipSet();
    EXPECT_EQ(spare.number.getInt(nv::CURRENT), 4);
    EXPECT_EQ(read(path("/home/Kestrune/nv/SPARE_1.yml")).substr(0, 10), "NUMBER: 4\n");

    // Without its first file the group loads the second and writes the first again.
    std::filesystem::remove(path("/home/Kestrune/nv/SPARE_1.yml"));
    ASSERT_TRUE(spare.group.load());
    EXPECT_EQ(spare.number.getInt(nv::CURRENT), 5);
    EXPECT_TRUE(std::filesystem::exists(path("/home/Kestrune/nv/SPARE_1.yml")));
    EXPECT_EQ(read(path("/home/Kestrune/nv/SPARE_2.yml")).substr(0, 10), "NUMBER: 5\n");
    EXPECT_TRUE(spare.group.isChecksumOK());
}

TEST_F(NvFixture, FixRewritesADamagedGroupFile)
{
    nv::AtomicGroup group(nv::OPTIONS_GROUP, "FIXME", "spare", false);
    nv::IntItem number(nv::DATE_FORMAT, "NUMBER", nv::OPTIONS_GROUP, 3, INT_MIN, INT_MAX);
    group.addItem(&number);
    const std::string file = path("/home/Kestrune/nv/FIXME.yml");

    // Never set nor loaded: not complete, so the file is written.
    EXPECT_TRUE(group.fix());
    EXPECT_EQ(read(file), group.fileText(nv::CURRENT));
    EXPECT_TRUE(group.isComplete());

    number.setInt(9, nv::CURRENT);
    ASSERT_TRUE(group.save(nv::CURRENT));
    // Three values are now in play: 9 in memory, 8 in the damaged file and the default 3. The
    // repair trusts neither of the first two and writes the default with a fitting checksum.
    write(file, "NUMBER: 8\nchecksum: 1\n");
    EXPECT_FALSE(group.isChecksumOK());
    EXPECT_TRUE(group.fix());
    EXPECT_EQ(read(file), "NUMBER: 3\nchecksum: " + std::to_string(nv::crcOf(0, "NUMBER: 3")) + "\n");
}

TEST(NvTimestampItem, PrintsAndScansDates)
{
    nv::TimestampItem stamp(nv::DATE_FORMAT, "STAMP", nv::OPTIONS_GROUP);
    EXPECT_EQ(stamp.print(nv::CURRENT), "1/1/1900 00:00:00");
    struct Case
    {
        const char* text;
        bool accepted;
        const char* printed;
    };
    // The item is not reset between the lines, so each expected text depends on those before it. A
    // year before 1900 is raised to it, as 1850 shows. A time without seconds is refused and
    // leaves the date of the line above.
    const Case cases[] = {
        {"12/31/2024 23:59:07", true, "12/31/2024 23:59:07"},
        {"3/4/1850 01:02:03", true, "3/4/1900 01:02:03"},
        {"3/4/2040 01:02:03", true, "3/4/2155 01:02:03"},
        {"3/4/2020 01:02", false, "3/4/2155 01:02:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stamp.scan(c.text, nv::CURRENT), c.accepted);
        EXPECT_EQ(stamp.print(nv::CURRENT), c.printed);
    }
    // Only accepted scans move the current date to previous, so this is the second line's date,
    // not the third's.
    EXPECT_EQ(stamp.print(nv::PREVIOUS), "3/4/1900 01:02:03");
    stamp.copy(nv::DEFAULT, nv::CURRENT);
    EXPECT_EQ(stamp.print(nv::CURRENT), "1/1/1900 00:00:00");
    // The flag does not follow the value: the stamp equals its default after the copy and still is
    // not marked as default.
    EXPECT_FALSE(stamp.getIsDefault());
    nv::DATE date;
    // REM_ADDR is no date, yet this form of get answers 4 and fills the struct, while the block
    // form answers 0 for the same item.
    EXPECT_EQ(nv::get(nv::REM_ADDR, &date, nv::CURRENT), 4u);
    EXPECT_EQ(date.year, 0);
    EXPECT_EQ(date.day, 1);
}
