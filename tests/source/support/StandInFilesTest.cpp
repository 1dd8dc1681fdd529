// The stand-ins' files below the root (the clock offset, the state of an
// interface): whatever stands at their names is never waited on nor written
// through, a damaged one is kept and reported once, and the stand-in goes on
// with what it can use.
#include "StandInClock.h"
#include "ViewHooks.h"
#include "network/StandInNetwork.h"
#include "support/RootDevices.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>

using Quarl::StandInClock;
using Quarl::network::InterfaceState;
using Quarl::network::StandInNetwork;

namespace {

// A stand-in that waits on what stands at its name fails its case in time.
constexpr int READ_DEADLINE_MS = 20000;

std::atomic<int> s_damageReports{0};

void countDamageReport()
{
    ++s_damageReports;
}

// Something planted at a stand-in's file before it is read.
struct Planted
{
    const char* name;
    void (*plant)(Testing::TemporaryRoot const& root, QString const& fixedPath);
    // Damage set aside leaves nothing at the name; kept as a copy, the file stays.
    enum Keeping { SOUND, SET_ASIDE, COPY_KEPT } keeping;
};

void writeText(Testing::TemporaryRoot const& root, QString const& fixedPath, QByteArray const& bytes)
{
    root.write(fixedPath, bytes);
}

// The root's own zero device, so that no test touches one of the host's.
QString rootDevice(Testing::TemporaryRoot const& root)
{
    return Testing::rootDevice(root, Testing::MemoryDevice::ZERO);
}

void linkTo(Testing::TemporaryRoot const& root, QString const& fixedPath, QString const& target)
{
    QDir().mkpath(QFileInfo(root.file(fixedPath)).absolutePath());
    ASSERT_TRUE(QFile::link(target, root.file(fixedPath)));
}

void plantNothingFile(Testing::TemporaryRoot const& root, QString const& fixedPath, char kind)
{
    const QString path = root.file(fixedPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == 'p')
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == 'd')
        ASSERT_TRUE(QDir().mkpath(path));
    else
        linkTo(root, fixedPath, rootDevice(root));
}

// What stands where a file should be, whatever the file.
const Planted NO_FILES[] = {
    {"Fifo", [](auto const& root, auto const& fixedPath) { plantNothingFile(root, fixedPath, 'p'); },
     Planted::SET_ASIDE},
    {"Folder", [](auto const& root, auto const& fixedPath) { plantNothingFile(root, fixedPath, 'd'); },
     Planted::SET_ASIDE},
    {"LinkToDevice", [](auto const& root, auto const& fixedPath) { plantNothingFile(root, fixedPath, 'l'); },
     Planted::SET_ASIDE},
    {"Empty", [](auto const& root, auto const& fixedPath) { writeText(root, fixedPath, QByteArray()); },
     Planted::SET_ASIDE},
    {"RandomBytes",
     [](auto const& root, auto const& fixedPath) {
         writeText(root, fixedPath, QByteArray("\x9c\x01=\xff\x00{[\x7f\x1b\n\xfe", 11));
     },
     Planted::SET_ASIDE},
    {"InvalidUtf8", [](auto const& root, auto const& fixedPath) { writeText(root, fixedPath, "\xc3\x28\xa0\xa1\n"); },
     Planted::SET_ASIDE},
    {"Huge", [](auto const& root, auto const& fixedPath) { writeText(root, fixedPath, QByteArray(1024 * 1024, '7')); },
     Planted::SET_ASIDE},
};

bool isThere(QString const& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

class StandInFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_damageReports = 0;
        Kestrune::ViewHooks::installStoredFileDamageReporter(countDamageReport);
    }

    void TearDown() override { Kestrune::ViewHooks::installStoredFileDamageReporter(nullptr); }

    // Asked on a thread of its own, so that a read that waits fails the case.
    template <typename Result>
    static bool readInTime(Result (*read)(), Result& result)
    {
        struct Answer
        {
            std::atomic<bool> isDone{false};
            Result value{};
        };
        auto answer = std::make_shared<Answer>();
        std::thread([answer, read] {
            answer->value = read();
            answer->isDone = true;
        }).detach();
        const bool isDone = QTest::qWaitFor([&] { return answer->isDone.load(); }, READ_DEADLINE_MS);
        if (isDone)
            result = answer->value;
        return isDone;
    }

    // The file after a damaged one was read: kept as it was, reported once.
    void expectKeptAndReportedOnce(QString const& fixedPath, Planted::Keeping keeping, QByteArray const& planted)
    {
        EXPECT_EQ(s_damageReports, keeping == Planted::SOUND ? 0 : 1);
        if (keeping == Planted::SOUND)
            return;
        const QString kept = root.file(fixedPath + QStringLiteral(".damaged"));
        EXPECT_TRUE(isThere(kept));
        EXPECT_FALSE(isThere(kept + QStringLiteral("-2")));
        if (QFileInfo(kept).isFile() && !QFileInfo(kept).isSymLink()) {
            EXPECT_EQ(root.read(fixedPath + QStringLiteral(".damaged")), planted);
        }
        EXPECT_EQ(isThere(root.file(fixedPath)), keeping == Planted::COPY_KEPT);
    }

    Testing::TemporaryRoot root;
};

const QString OFFSET_FILE = QStringLiteral("/var/lib/kestrune/clock-offset");

struct OffsetCase
{
    const char* name;
    QByteArray text;
    qint64 offset;
    bool isSound;
};

const OffsetCase OFFSET_TEXTS[] = {
    {"AnHourAhead", "3600\n", 3600, true},
    {"ADayBehind", "-86400", -86400, true},
    {"NotANumber", "soon\n", 0, false},
    {"FarBeyondAnyDate", "99999999999999999\n", 0, false},
    {"TwoNumbers", "60\n60\n", 0, false},
};

// Start-up reads the offset before anything answers: a FIFO there once
// stopped it for good.
TEST_F(StandInFile, AClockOffsetThatIsNoFileIsNeverWaitedOnAndKeptAside)
{
    for (Planted const& planted : NO_FILES) {
        SCOPED_TRACE(planted.name);
        const QString path = root.file(OFFSET_FILE);
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(path).absolutePath());
        s_damageReports = 0;
        planted.plant(root, OFFSET_FILE);
        const QByteArray bytes = QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() ? root.read(OFFSET_FILE)
                                                                                            : QByteArray();
        qint64 offset = -1;
        ASSERT_TRUE(readInTime(&StandInClock::offsetSeconds, offset));
        EXPECT_EQ(offset, 0);
        ASSERT_TRUE(readInTime(&StandInClock::offsetSeconds, offset));
        expectKeptAndReportedOnce(OFFSET_FILE, planted.keeping, bytes);
    }
}

TEST_F(StandInFile, AClockOffsetOutOfRangeOrNoNumberReadsAsNoneAndIsKeptAside)
{
    for (OffsetCase const& c : OFFSET_TEXTS) {
        SCOPED_TRACE(c.name);
        s_damageReports = 0;
        QFile::remove(root.file(OFFSET_FILE + ".damaged"));
        root.write(OFFSET_FILE, c.text);
        EXPECT_EQ(StandInClock::offsetSeconds(), c.offset);
        EXPECT_EQ(StandInClock::offsetSeconds(), c.offset);
        expectKeptAndReportedOnce(OFFSET_FILE, c.isSound ? Planted::SOUND : Planted::SET_ASIDE, c.text);
    }
}

// A link at the offset's name is replaced, never written through.
TEST_F(StandInFile, SettingTheClockReplacesALinkAtTheOffsetsName)
{
    root.write(QStringLiteral("/home/user/notes.txt"), "the user's own\n");
    for (QString const& target :
         {root.file(QStringLiteral("/home/user/notes.txt")), root.file(QStringLiteral("/outside/offset"))}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(root.file(OFFSET_FILE));
        linkTo(root, OFFSET_FILE, target);
        ASSERT_TRUE(StandInClock::setLocalTime(QDateTime::currentDateTime().addSecs(7200)));
        ASSERT_FALSE(QFileInfo(root.file(OFFSET_FILE)).isSymLink());
        EXPECT_NEAR(double(StandInClock::offsetSeconds()), 7200.0, 60.0);
    }
    EXPECT_EQ(root.read(QStringLiteral("/home/user/notes.txt")), "the user's own\n");
    EXPECT_FALSE(isThere(root.file(QStringLiteral("/outside/offset"))));
}

const QString STATE_FILE = QStringLiteral("/var/lib/kestrune/network/eth0.ini");

InterfaceState eth0State()
{
    return StandInNetwork::state("eth0");
}

// The interface's state file in every shape that is no state: read as the
// factory state without waiting, kept aside, and a fresh file written on the
// next change.
TEST_F(StandInFile, AnInterfaceStateThatIsNoStateIsKeptAsideAndWrittenAfresh)
{
    for (Planted const& planted : NO_FILES) {
        SCOPED_TRACE(planted.name);
        const QString path = root.file(STATE_FILE);
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        s_damageReports = 0;
        planted.plant(root, STATE_FILE);
        const QByteArray bytes = QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() ? root.read(STATE_FILE)
                                                                                            : QByteArray();
        InterfaceState state;
        state.address = "unread";
        ASSERT_TRUE(readInTime(&eth0State, state));
        EXPECT_EQ(state.address, InterfaceState().address);
        EXPECT_EQ(state.mac, InterfaceState().mac);
        expectKeptAndReportedOnce(STATE_FILE, planted.keeping, bytes);
        EXPECT_TRUE(StandInNetwork().setLinkUp("eth0", false));
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_FALSE(StandInNetwork::state("eth0").isUp);
        EXPECT_EQ(s_damageReports, 1);
    }
}

// A value of the wrong kind reads as the factory one; the others hold, and a
// copy of the file is kept for the one that does not, reported once.
TEST_F(StandInFile, AnInterfaceStateWithADamagedValueKeepsTheOthersAndACopy)
{
    struct Case
    {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"AddressOutOfRange", "[General]\naddress=10.0.0.300\nmask=255.255.0.0\nup=false\n"},
        {"AddressNoAddress", "[General]\naddress=home\nmask=255.255.0.0\nup=false\n"},
        {"FlagNoFlag", "[General]\naddress=10.0.0.7\nmask=255.255.0.0\nup=maybe\n"},
        {"MacTooShort", "[General]\nmac=02:00:00:00:09\nmask=255.255.0.0\nup=false\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        s_damageReports = 0;
        QFile::remove(root.file(STATE_FILE + ".damaged"));
        root.write(STATE_FILE, c.text);
        const InterfaceState state = StandInNetwork::state("eth0");
        EXPECT_EQ(state.mask, "255.255.0.0");
        EXPECT_NE(state.address, "10.0.0.300");
        EXPECT_EQ(StandInNetwork::state("eth0").mask, "255.255.0.0");
        expectKeptAndReportedOnce(STATE_FILE, Planted::COPY_KEPT, c.text);
    }
}

// A link at the state's name is replaced, never written through: not to a
// user's file, not to a device, and no file is made where a dangling one points.
TEST_F(StandInFile, AChangeReplacesALinkAtTheStatesName)
{
    root.write(QStringLiteral("/home/user/notes.txt"), "the user's own\n");
    const QString outside = root.file(QStringLiteral("/outside/eth0.ini"));
    for (QString const& target : {root.file(QStringLiteral("/home/user/notes.txt")), outside, rootDevice(root)}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(root.file(STATE_FILE));
        linkTo(root, STATE_FILE, target);
        EXPECT_TRUE(StandInNetwork().setIpAddress("eth0", "10.77.0.9"));
        ASSERT_FALSE(QFileInfo(root.file(STATE_FILE)).isSymLink());
        EXPECT_EQ(StandInNetwork::state("eth0").address, "10.77.0.9");
    }
    EXPECT_EQ(root.read(QStringLiteral("/home/user/notes.txt")), "the user's own\n");
    EXPECT_FALSE(isThere(outside));
    struct stat device = {};
    ASSERT_EQ(::stat(QFile::encodeName(rootDevice(root)).constData(), &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

} // namespace
