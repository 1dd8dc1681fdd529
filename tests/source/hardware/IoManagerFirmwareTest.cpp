#include "IoManagerFixture.h"
#include "support/CommandTypes.h"
#include "support/RootDevices.h"

#include "UiManager.h"
#include "ViewHooks.h"
#include "guardcrossing/InGuardCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>

using namespace Kestrune;
using Testing::typesOf;
using Kestrune::simulation::InguardSimulator;

namespace {

const QString DOWNLOAD = QStringLiteral("/home/Kestrune/download/");
const QString UPDATING = QStringLiteral("Updating firmware…");
const QString RESUMING = QStringLiteral("Resuming startup…");
const QString FAILED = QStringLiteral("Error updating firmware");

// The begin that opens a load and the list that switches the inguard into
// its boot loader, then the boot loader's begin.
const QVector<unsigned short> SWITCH_TO_BOOT_LOADER = {SEND_BEGIN_TOKEN, SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN,
                                                       SEND_END_TOKEN, SEND_BEGIN_TOKEN};
// Start-up proper: the neutral list and the model query.
const QVector<unsigned short> NEUTRAL_AND_MODEL_QUERY = {SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN,
                                                         MODEL_NUMBER_QUERY};

// The I/O manager's start-up with firmware in the download folder; the waits
// for the boot loader and before resuming are milliseconds, not seconds.
class IoManagerFirmwareTest : public Testing::IoManagerTest
{
protected:
    void SetUp() override
    {
        IoManagerTest::SetUp();
        if (HasFatalFailure())
            return;
        UiManager::m_pInstance = &ui;
        QObject::connect(&ui, &UiManager::splashMessageChanged, &ui,
                         [this](QString const& message) { splash.append(message); });
        io->setUpdateModeDelay(10);
        io->setFirmwareResumeDelay(10);
    }

    void TearDown() override
    {
        IoManagerTest::TearDown();
        // Only once the I/O thread, which reports, is gone.
        ViewHooks::installStoredFileDamageReporter(nullptr);
        UiManager::m_pInstance = nullptr;
    }

    void download(QString const& name, QStringList const& lines)
    {
        root.write(DOWNLOAD + name, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    }

    bool isDownloaded(QString const& name) const { return QFile::exists(root.file(DOWNLOAD + name)); }

    UiManager ui;
    QStringList splash;
};

TEST_F(IoManagerFirmwareTest, NoFirmwareInTheDownloadFolderStartsUpAtOnce)
{
    download(QStringLiteral("notes.txt"), {QStringLiteral("00")});
    startThread();

    EXPECT_EQ(typesOf(received().mid(0, 4)), NEUTRAL_AND_MODEL_QUERY);
    EXPECT_EQ(received().first().payload(), InGuardMessage::BEGIN_MARKER);
    EXPECT_TRUE(splash.isEmpty());
    EXPECT_TRUE(isDownloaded(QStringLiteral("notes.txt")));
}

TEST_F(IoManagerFirmwareTest, FpgaImageAloneIsLoadedDeletedAndStartUpResumes)
{
    download(QStringLiteral("fpga.hexout"), {QStringLiteral("0011"), QStringLiteral("2233")});
    startThread();

    const QVector<unsigned short> load = {FIRMWARE_UPDATE_START, FIRMWARE_LINE, FIRMWARE_LINE, FIRMWARE_UPDATE_FINISH};
    EXPECT_EQ(typesOf(received().mid(0, 13)), SWITCH_TO_BOOT_LOADER + load + NEUTRAL_AND_MODEL_QUERY);
    EXPECT_EQ(received()[5].payloadAsLong(), 1u);
    EXPECT_EQ(received()[10].payloadAsLong(), InGuardCommands::NEUTRAL);
    EXPECT_EQ(simulator.firmwareLoads().size(), 1);
    EXPECT_FALSE(isDownloaded(QStringLiteral("fpga.hexout")));
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6170A);
    ASSERT_TRUE(waitFor([this] { return splash.contains(RESUMING); }));
    EXPECT_EQ(splash.first(), UPDATING);
    EXPECT_EQ(splash.last(), RESUMING);
}

TEST_F(IoManagerFirmwareTest, BothImagesAreLoadedInguardFirstAndOnlyTheLoadedFilesDeleted)
{
    // Names are compared without regard to case: "a.ldr" comes before "B.ldr".
    download(QStringLiteral("B.ldr"), {QStringLiteral("FFFF")});
    download(QStringLiteral("a.ldr"), {QStringLiteral("00112233"), QStringLiteral("4455")});
    download(QStringLiteral("fpga.hexout"), {QStringLiteral("66")});
    startThread();

    const QVector<InguardSimulator::FIRMWARE_LOAD> loads = simulator.firmwareLoads();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].startWord, 6u) << "the inguard image's byte count";
    EXPECT_EQ(loads[0].lines, (QVector<QByteArray>{"00112233", "4455"}));
    EXPECT_EQ(loads[1].startWord, 1u);
    EXPECT_EQ(loads[1].lines, QVector<QByteArray>{"66"});
    EXPECT_EQ(typesOf(received().mid(0, 5)), SWITCH_TO_BOOT_LOADER);
    EXPECT_EQ(typesOf(received()).count(FUNCTION_CHANGE_TOKEN), 2) << "the update-mode list and the neutral list";

    EXPECT_FALSE(isDownloaded(QStringLiteral("a.ldr")));
    EXPECT_FALSE(isDownloaded(QStringLiteral("fpga.hexout")));
    EXPECT_TRUE(isDownloaded(QStringLiteral("B.ldr")));
}

TEST_F(IoManagerFirmwareTest, BootLoaderErrorStopsTheStartUpWithTheErrorShown)
{
    simulator.setBootLoaderStatus(6);
    download(QStringLiteral("fpga.hexout"), {QStringLiteral("0011")});
    io->startThread();

    ASSERT_TRUE(waitFor([this] { return splash.contains(FAILED); }));
    ASSERT_TRUE(waitFor([this] { return !screen.fatalErrors.isEmpty(); }));
    EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("Loader - hardware fault")));
    EXPECT_FALSE(QTest::qWaitFor([this] { return continued > 0 || received().size() > 6; }, 200));
    EXPECT_EQ(typesOf(received()), SWITCH_TO_BOOT_LOADER + QVector<unsigned short>{FIRMWARE_UPDATE_START});
    EXPECT_TRUE(isDownloaded(QStringLiteral("fpga.hexout")));
    EXPECT_EQ(splash, (QStringList{UPDATING, FAILED}));
}

TEST_F(IoManagerFirmwareTest, ImageWithoutLinesLoadsAsNothingAndStartUpResumes)
{
    root.write(DOWNLOAD + QStringLiteral("inguard.ldr"), QByteArray());
    startThread();

    const QVector<unsigned short> load = {FIRMWARE_UPDATE_START, FIRMWARE_UPDATE_FINISH};
    EXPECT_EQ(typesOf(received().mid(0, 11)), SWITCH_TO_BOOT_LOADER + load + NEUTRAL_AND_MODEL_QUERY);
    EXPECT_EQ(received()[5].payloadAsLong(), 0u) << "no bytes";
    EXPECT_FALSE(isDownloaded(QStringLiteral("inguard.ldr")));
    ASSERT_TRUE(waitFor([this] { return splash.contains(RESUMING); }));
}

// Shapes of an inguard image that can never be loaded, each planted at path.
struct UnloadableImage
{
    char const* name;
    void (*plant)(QString const& path);
};

void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const UnloadableImage UNLOADABLE_IMAGES[] = {
    {"RandomBytes", [](QString const& path) { writeBytes(path, QByteArray("00\x01\x9c\xff\x00\x7f 11\n", 11)); }},
    {"Nuls", [](QString const& path) { writeBytes(path, QByteArray(4096, '\0')); }},
    {"InvalidUtf8", [](QString const& path) { writeBytes(path, "0011\n\xc3\x28\n"); }},
    {"LinkToDevZero",
     [](QString const& path) { ASSERT_TRUE(Testing::linkToEndlessFile(path)); }},
    {"Folder", [](QString const& path) { QDir().mkpath(path); }},
    {"LineOf5000Characters", [](QString const& path) { writeBytes(path, "0011\n" + QByteArray(5000, 'x') + "\n"); }},
    {"NoHexadecimal", [](QString const& path) { writeBytes(path, "0011\n:10000000GG\n"); }},
};

std::atomic<int> s_damageReports{0};

class UnloadableImageAtStartUp : public IoManagerFirmwareTest, public ::testing::WithParamInterface<UnloadableImage>
{
};

// What can never be loaded goes aside before anything is sent and is
// reported as a damaged file, and the start-up goes on: left in place it
// would stop every one. No box waits for a key: the panel works at once.
TEST_P(UnloadableImageAtStartUp, IsSetAsideReportedAndStartUpGoesOn)
{
    const QString image = root.file(DOWNLOAD + QStringLiteral("inguard.ldr"));
    GetParam().plant(image);
    s_damageReports = 0;
    ViewHooks::installStoredFileDamageReporter([] { ++s_damageReports; });
    startThread();

    ASSERT_TRUE(waitFor([this] { return received().size() >= 4; }));
    EXPECT_EQ(typesOf(received().mid(0, 4)), NEUTRAL_AND_MODEL_QUERY);
    EXPECT_TRUE(splash.isEmpty());
    EXPECT_EQ(s_damageReports, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.fatalErrors.isEmpty());
    EXPECT_FALSE(QFileInfo(image).exists() || QFileInfo(image).isSymLink());
    const QFileInfo keptAside(image + QStringLiteral(".damaged"));
    EXPECT_TRUE(keptAside.exists() || keptAside.isSymLink());
}

INSTANTIATE_TEST_SUITE_P(IoManager, UnloadableImageAtStartUp, ::testing::ValuesIn(UNLOADABLE_IMAGES),
                         [](::testing::TestParamInfo<UnloadableImage> const& info) { return info.param.name; });

} // namespace
