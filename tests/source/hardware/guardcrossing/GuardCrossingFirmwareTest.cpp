#include "PortFixture.h"
#include "support/CommandTypes.h"

#include "UiManager.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace Kestrune;
using Testing::typesOf;
using Kestrune::simulation::InguardSimulator;
using Testing::GuardCrossingPortTest;

namespace {

const QString UPDATING = QStringLiteral("Updating firmware… %1%");
const QString RESUMING = QStringLiteral("Resuming startup…");
const QString FAILED = QStringLiteral("Error updating firmware");

QStringList repeated(QString const& line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line);
    return lines;
}

QVector<QByteArray> bytesOf(QStringList const& lines)
{
    QVector<QByteArray> result;
    for (QString const& line : lines)
        result.append(line.toLatin1());
    return result;
}

// The port on its pty with a UI manager that records the splash messages;
// the switch to the boot loader waits 10 ms instead of seconds.
class FirmwareLoadTest : public GuardCrossingPortTest
{
protected:
    void SetUp() override
    {
        GuardCrossingPortTest::SetUp();
        if (HasFatalFailure())
            return;
        UiManager::m_pInstance = &ui;
        port->setUpdateModeDelay(10);
        QObject::connect(port, &GuardCrossingPort::firmwareUpdateFinished, port, [this] { ++finished; });
        QObject::connect(&ui, &UiManager::splashMessageChanged, &ui,
                         [this](QString const& message) { splash.append(message); });
    }

    void TearDown() override
    {
        UiManager::m_pInstance = nullptr;
        GuardCrossingPortTest::TearDown();
    }

    // An image file of `lines` in the temporary root; its real path.
    QString image(QString const& name, QStringList const& lines)
    {
        const QString fixedPath = QStringLiteral("/home/Kestrune/download/") + name;
        const QString text = lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        root.write(fixedPath, text.toLatin1());
        return root.file(fixedPath);
    }

    // Runs the event loop until the splash shows `message`. The loop wakes
    // for every event, so a load of hundreds of lines is not paced by polls.
    bool waitForSplash(QString const& message)
    {
        QSignalSpy changed(&ui, &UiManager::splashMessageChanged);
        while (!splash.contains(message)) {
            if (!changed.wait(5000))
                return false;
        }
        return true;
    }

    // Until the inguard has taken the finish of a load that went through.
    bool waitForFinishedLoad()
    {
        return waitForSplash(RESUMING) && finished == 1 && waitFor([this] { return !simulator.isBootLoader(); });
    }

    // Lets the port run a while and tells whether `condition` came true:
    // for what must not happen after a load has stopped.
    static bool happensSoon(std::function<bool()> const& condition) { return QTest::qWaitFor(condition, 200); }

    UiManager ui;
    QStringList splash;
    int finished = 0;
};

// The zero-payload begin that opens every file of a load, and the list that
// switches the measuring firmware into its boot loader.
const QVector<unsigned short> SWITCH_TO_BOOT_LOADER = {SEND_BEGIN_TOKEN, SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN,
                                                       SEND_END_TOKEN, SEND_BEGIN_TOKEN};

TEST_F(FirmwareLoadTest, FpgaImageGoesOverLineByLineOnceTheBootLoaderAnswers)
{
    // The second line is the longest that fits the inguard's buffer with
    // its two check bytes.
    const QStringList lines = {QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123456789A"),
                               QString(int(MAXIMUM_PACKET_SIZE) - 2, QLatin1Char('F'))};
    ASSERT_EQ(lines[0].size(), 43);
    port->initializeUpdate(QString(), image(QStringLiteral("fpga.hexout"), lines));
    ASSERT_TRUE(waitForFinishedLoad());

    const QVector<InGuardMessage> commands = received();
    const QVector<unsigned short> load = {FIRMWARE_UPDATE_START, FIRMWARE_LINE, FIRMWARE_LINE, FIRMWARE_UPDATE_FINISH};
    EXPECT_EQ(typesOf(commands), SWITCH_TO_BOOT_LOADER + load);
    ASSERT_EQ(commands.size(), 9);
    EXPECT_EQ(commands[0].payload(), InGuardMessage::PAYLOAD{});
    EXPECT_EQ(commands[1].payload(), InGuardMessage::BEGIN_MARKER);
    EXPECT_EQ(commands[2].payloadAsLong(), 999u);
    EXPECT_EQ(commands[4].payload(), InGuardMessage::PAYLOAD{});
    EXPECT_EQ(commands[5].payloadAsLong(), 1u) << "an FPGA image starts with the word 1";
    EXPECT_EQ(commands[6].payload(), InGuardMessage::payloadFromWord(43));
    EXPECT_EQ(commands[7].payloadAsLong(), MAXIMUM_PACKET_SIZE - 2);
    EXPECT_EQ(commands[8].payload(), InGuardMessage::PAYLOAD{});

    // The inguard took each line with valid check bytes, and read the finish
    // exactly where the last line's bytes ended.
    const QVector<InguardSimulator::FIRMWARE_LOAD> loads = simulator.firmwareLoads();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].lines, bytesOf(lines));
    EXPECT_EQ(simulator.refusedFrames(), 0);
    EXPECT_FALSE(simulator.isBootLoader());

    EXPECT_EQ(splash, (QStringList{UPDATING.arg(50), UPDATING.arg(100), RESUMING}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FirmwareLoadTest, TwoImagesOfTwoHundredLinesShowProgressEveryTwentyAcknowledgements)
{
    const QStringList lines = repeated(QStringLiteral("00112233445566778899AABBCCDDEEFF"), 200);
    port->initializeUpdate(image(QStringLiteral("inguard.ldr"), lines), image(QStringLiteral("fpga.hexout"), lines));
    ASSERT_TRUE(waitForFinishedLoad());

    // Each of the 2 x 201 acknowledgements adds 0.25 %: a message at every
    // 5 %, none at the last acknowledgement of a file.
    QStringList expected;
    for (int percent = 5; percent <= 100; percent += 5)
        expected.append(UPDATING.arg(percent));
    expected.append(RESUMING);
    EXPECT_EQ(splash, expected);

    // The inguard image first, with its byte count; the second file asks the
    // boot loader again with a zero-payload begin, and it answers at once.
    const QVector<InguardSimulator::FIRMWARE_LOAD> loads = simulator.firmwareLoads();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].startWord, 200u * 32u / 2u);
    EXPECT_EQ(loads[1].startWord, 1u);
    EXPECT_EQ(loads[0].lines, bytesOf(lines));
    EXPECT_EQ(loads[1].lines, bytesOf(lines));
    const QVector<unsigned short> types = typesOf(received());
    const int secondBegin = types.lastIndexOf(SEND_BEGIN_TOKEN);
    ASSERT_EQ(types.mid(0, 5), SWITCH_TO_BOOT_LOADER);
    ASSERT_EQ(secondBegin, 5 + 1 + 200);
    EXPECT_EQ(received()[secondBegin].payload(), InGuardMessage::PAYLOAD{});
    EXPECT_EQ(types.mid(secondBegin + 1, 2), (QVector<unsigned short>{FIRMWARE_UPDATE_START, FIRMWARE_LINE}));
    EXPECT_EQ(types.last(), FIRMWARE_UPDATE_FINISH);
    EXPECT_EQ(types.count(FUNCTION_CHANGE_TOKEN), 1);
}

struct SILENCE_CASE
{
    char const* name;
    std::function<void(InguardSimulator&)> misbehave;
    short error;
    int commandsSent;
};

class SilenceDuringALoad : public FirmwareLoadTest, public testing::WithParamInterface<SILENCE_CASE>
{
};

TEST_P(SilenceDuringALoad, EndsItWithTheTimeOutAndTheErrorOnTheSplash)
{
    GetParam().misbehave(simulator);
    port->initializeUpdate(QString(), image(QStringLiteral("fpga.hexout"), {QStringLiteral("00")}));
    // Answers before the last command sent come in their own time.
    ASSERT_TRUE(waitFor([&] { return received().size() >= GetParam().commandsSent; }));
    port->setAcknowledgeTimeout(50);
    ASSERT_TRUE(waitForSplash(FAILED));

    EXPECT_EQ(splash, QStringList{FAILED});
    EXPECT_EQ(errors, QList<short>{GetParam().error});
    EXPECT_FALSE(happensSoon([&] { return received().size() > GetParam().commandsSent || finished > 0; }));
    EXPECT_EQ(received().size(), GetParam().commandsSent);
}

INSTANTIATE_TEST_SUITE_P(
    GuardCrossingPort, SilenceDuringALoad,
    testing::Values(SILENCE_CASE{"no_answer_to_the_first_begin",
                                 [](InguardSimulator& s) { s.setSilent(true); }, -22473, 1},
                    // The inguard never acknowledges the update-mode list: the
                    // boot loader is not asked for.
                    SILENCE_CASE{"no_end_of_the_update_mode_list",
                                 [](InguardSimulator& s) { s.holdEndAcknowledgement(true); }, -22472, 4}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(FirmwareLoadTest, MeasuringFirmwareAnsweringAfterTheSwitchStopsTheLoad)
{
    // The inguard takes the update-mode list but never enters its boot loader.
    simulator.setHandler(FUNCTION_CHANGE_TOKEN, [](InGuardMessage const&, QByteArray const&) { return QByteArray(); });
    port->initializeUpdate(QString(), image(QStringLiteral("fpga.hexout"), {QStringLiteral("00")}));
    ASSERT_TRUE(waitForSplash(FAILED));

    EXPECT_EQ(splash, QStringList{FAILED});
    EXPECT_EQ(errors, QList<short>{-22471});
    EXPECT_FALSE(happensSoon([&] { return received().size() > SWITCH_TO_BOOT_LOADER.size() || finished > 0; }));
    EXPECT_EQ(typesOf(received()), SWITCH_TO_BOOT_LOADER);
}

TEST_F(FirmwareLoadTest, FileThatCannotBeLoadedIsRefusedBeforeAnythingIsSent)
{
    const struct
    {
        char const* name;
        std::function<QString()> file;
    } cases[] = {
        {"not text",
         [this] {
             root.write(QStringLiteral("/home/Kestrune/download/binary.ldr"), QByteArray("00\n\x01\xff\n", 6));
             return root.file(QStringLiteral("/home/Kestrune/download/binary.ldr"));
         }},
        // One character more than fits the 20480-byte buffer with the check bytes.
        {"line too long",
         [this] {
             return image(QStringLiteral("long.ldr"),
                          {QStringLiteral("00"), QString(int(MAXIMUM_PACKET_SIZE) - 1, QLatin1Char('0'))});
         }},
        // Images anyone else could have written or swapped.
        {"writable by others",
         [this] {
             const QString path = image(QStringLiteral("open.ldr"), {QStringLiteral("00")});
             QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOther);
             return path;
         }},
        {"in a folder writable by others",
         [this] {
             const QString path = image(QStringLiteral("shared/fpga.ldr"), {QStringLiteral("00")});
             const QString folder = QFileInfo(path).absolutePath();
             QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther);
             return path;
         }},
        {"symbolic link",
         [this] {
             const QString target = image(QStringLiteral("target.ldr"), {QStringLiteral("00")});
             const QString link = root.file(QStringLiteral("/home/Kestrune/download/link.ldr"));
             QFile::link(target, link);
             return link;
         }},
        {"folder", [this] { return QFileInfo(image(QStringLiteral("sub/x.ldr"), {QStringLiteral("00")})).absolutePath(); }},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        splash.clear();
        errors.clear();
        port->initializeUpdate(row.file(), QString());
        ASSERT_TRUE(waitForSplash(FAILED));
        EXPECT_EQ(splash, QStringList{FAILED});
        EXPECT_EQ(errors, QList<short>{GuardCrossingPort::FIRMWARE_FILE_REFUSED});
    }
    EXPECT_FALSE(happensSoon([&] { return !received().isEmpty() || finished > 0; }));
}

// A file without lines loads as nothing: the boot loader goes straight from
// the start to the finish.
TEST_F(FirmwareLoadTest, ImageWithoutLinesGoesStraightToTheFinish)
{
    const struct
    {
        char const* name;
        std::function<QString()> file;
    } cases[] = {
        {"missing", [this] { return root.file(QStringLiteral("/home/Kestrune/download/gone.ldr")); }},
        {"empty", [this] { return image(QStringLiteral("empty.ldr"), {}); }},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        splash.clear();
        finished = 0;
        const int before = received().size();
        port->initializeUpdate(row.file(), QString());
        ASSERT_TRUE(waitForFinishedLoad());
        EXPECT_TRUE(errors.isEmpty());
        const QVector<unsigned short> types = typesOf(received().mid(before));
        EXPECT_EQ(types.mid(types.size() - 2),
                  (QVector<unsigned short>{FIRMWARE_UPDATE_START, FIRMWARE_UPDATE_FINISH}));
    }
}

TEST_F(FirmwareLoadTest, ImageOfAnotherUserIsRefused)
{
    // Only a privileged test run can hand a file to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root";
    const QString path = image(QStringLiteral("foreign.ldr"), {QStringLiteral("00")});
    constexpr uid_t NOBODY = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NOBODY, NOBODY), 0);
    port->initializeUpdate(path, QString());
    ASSERT_TRUE(waitForSplash(FAILED));
    EXPECT_EQ(errors, QList<short>{GuardCrossingPort::FIRMWARE_FILE_REFUSED});
    EXPECT_FALSE(happensSoon([&] { return !received().isEmpty() || finished > 0; }));
}

TEST_F(FirmwareLoadTest, BootLoaderSilentMidLoadEndsItWithinTheTimeOut)
{
    simulator.setBootLoaderLineLimit(3);
    port->initializeUpdate(QString(), image(QStringLiteral("fpga.hexout"), repeated(QStringLiteral("00"), 6)));
    // The answered lines come in their own time, however loaded the machine.
    ASSERT_TRUE(waitFor([&] { return typesOf(received()).count(FIRMWARE_LINE) >= 4; }));
    port->setAcknowledgeTimeout(50);
    ASSERT_TRUE(waitForSplash(FAILED));

    EXPECT_EQ(splash.last(), FAILED);
    EXPECT_EQ(errors, QList<short>{-22472});
    // The fourth line went unanswered; nothing follows it.
    EXPECT_FALSE(happensSoon([&] { return typesOf(received()).count(FIRMWARE_LINE) > 4 || finished > 0; }));
    EXPECT_EQ(typesOf(received()).count(FIRMWARE_LINE), 4);
    EXPECT_EQ(typesOf(received()).last(), FIRMWARE_LINE);
}

struct LOADER_STATUS_CASE
{
    char const* name;
    quint16 status;
    short error;
};

class BootLoaderStatuses : public FirmwareLoadTest, public testing::WithParamInterface<LOADER_STATUS_CASE>
{
};

TEST_P(BootLoaderStatuses, StopTheLoadWithTheirErrorOnTheSplash)
{
    simulator.setBootLoaderStatus(GetParam().status);
    const QStringList lines = {QStringLiteral("00"), QStringLiteral("11")};
    port->initializeUpdate(QString(), image(QStringLiteral("fpga.hexout"), lines));
    ASSERT_TRUE(waitForSplash(FAILED));

    EXPECT_EQ(splash, QStringList{FAILED});
    EXPECT_EQ(errors, QList<short>{GetParam().error});
    EXPECT_FALSE(happensSoon([&] { return typesOf(received()).contains(FIRMWARE_LINE) || finished > 0; }));
    EXPECT_EQ(typesOf(received()).last(), FIRMWARE_UPDATE_START);
}

INSTANTIATE_TEST_SUITE_P(GuardCrossingPort, BootLoaderStatuses,
                         testing::Values(LOADER_STATUS_CASE{"unexpected_command", 1, -22376},
                                         LOADER_STATUS_CASE{"invalid_command", 2, -22375},
                                         LOADER_STATUS_CASE{"corrupted_communication", 3, -22373},
                                         LOADER_STATUS_CASE{"not_in_update_mode", 4, -22372},
                                         LOADER_STATUS_CASE{"data_failed_checksum", 5, -22371},
                                         LOADER_STATUS_CASE{"hardware_fault", 6, -22370},
                                         LOADER_STATUS_CASE{"unknown", 7, -22369},
                                         LOADER_STATUS_CASE{"largest_unknown", 0xFFFF, -22369}),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
