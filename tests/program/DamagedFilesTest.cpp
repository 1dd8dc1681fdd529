// The program started with one of its stored files damaged: it comes up in
// time, answers on the port its settings name (or the default one), reports
// the damage in the error queue and the log, and keeps the damaged file.
#include "RemoteControlFixture.h"
#include "support/RootDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <regex>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace Testing;

// The GPIB port comes up on its own time after the power-on.
constexpr std::chrono::milliseconds GPIB_ANSWER_DEADLINE = deadline(std::chrono::milliseconds(30000));
// The gateway's answer about itself (a number), the last line received.
const std::regex GATEWAY_SETTING_LINE("(^|\n)[0-9]+\n$");

const QString DAMAGED_SUFFIX = QStringLiteral(".damaged");

// What the instrument does with a damaged file of its kind.
enum class Keeping
{
    // It writes the file too: the damaged one goes aside under a name of its own.
    SET_ASIDE,
    // It only reads the file: the damaged one stays where it is.
    LEFT_IN_PLACE,
};

// A stored file the instrument reads at power-on.
struct StoredFileCase
{
    const char* name;
    const char* fixedPath;
    Keeping keeping;
    // A stamp is the first line of its file, whatever that says: any line of
    // text is a sound one.
    bool isAnyTextLineSound;
    // A group file without a checksum line is taken with what it holds: any
    // text, none included, is a sound one.
    bool isAnyTextSound = false;
};

const StoredFileCase STORED_FILES[] = {
    {"Settings", "/home/Kestrune/nv/Kestrune.ini", Keeping::SET_ASIDE, false},
    {"ShuntFile", "/home/Kestrune/nv/Shunt.json", Keeping::SET_ASIDE, false},
    {"SerialNumber", "/home/Kestrune/nv/SERNUM.yml", Keeping::SET_ASIDE, false, true},
    {"GeneralSetup", "/home/Kestrune/nv/GENSETUP.yml", Keeping::SET_ASIDE, false, true},
    {"CalibrationDates", "/home/Kestrune/nv/CALDATE.yml", Keeping::SET_ASIDE, false, true},
    {"Options", "/home/Kestrune/nv/OPTIONS.yml", Keeping::SET_ASIDE, false, true},
    {"CalibrationPassword", "/home/Kestrune/nv/CALPASS.yml", Keeping::SET_ASIDE, false, true},
    {"FactoryPassword", "/home/Kestrune/nv/FACTORYPASS.yml", Keeping::SET_ASIDE, false, true},
    {"NetworkScript", "/home/Kestrune/config/ipenet", Keeping::SET_ASIDE, false},
    {"MacScript", "/home/Kestrune/config/setmac", Keeping::SET_ASIDE, false},
    {"Passwords", "/home/Kestrune/nv/Passwords.txt", Keeping::LEFT_IN_PLACE, false},
    {"BuildStamp", "/etc/rootfs_build_timestamp", Keeping::LEFT_IN_PLACE, true},
    {"FpgaStamp", "/sys/devices/platform/soc/soc:base-fpga-region/ff249540.sysid/sysid/timestamp",
     Keeping::LEFT_IN_PLACE, false},
    {"Temperature", "/sys/class/hwmon/hwmon0/temp1_input", Keeping::LEFT_IN_PLACE, false},
    {"ClockOffset", "/var/lib/kestrune/clock-offset", Keeping::SET_ASIDE, false},
    {"NetworkStandIn", "/var/lib/kestrune/network/eth0.ini", Keeping::SET_ASIDE, false},
};

// The shapes a file was found damaged in, each planted at a real path.
struct DamageShape
{
    const char* name;
    void (*plant)(QString const& path);
    // It begins with a line of printable text.
    bool isTextLine;
};

void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const DamageShape DAMAGE_SHAPES[] = {
    {"Empty", [](QString const& path) { writeBytes(path, QByteArray()); }, false},
    {"Truncated", [](QString const& path) { writeBytes(path, "[Sh\n{ \"Shunts\": [ 12\nSERNUM: \"40"); }, true},
    {"Random", [](QString const& path) { writeBytes(path, QByteArray("\x9c\x01=\xff\x00{[\x7f\x1b\n\xfe", 11)); },
     false},
    {"WrongType", [](QString const& path) { writeBytes(path, "- 1\n- 2\n"); }, true},
    {"Huge", [](QString const& path) { writeBytes(path, QByteArray(5 * 1024 * 1024, 'x')); }, false},
    {"Nuls", [](QString const& path) { writeBytes(path, QByteArray(200, '\0')); }, false},
    {"InvalidUtf8", [](QString const& path) { writeBytes(path, "\xc3\x28\xa0\xa1\n"); }, false},
    {"Folder", [](QString const& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
    {"LinkToDevZero", [](QString const& path) { ASSERT_TRUE(linkToEndlessFile(path)); }, false},
    {"Fifo",
     [](QString const& path) {
         QDir().mkpath(QFileInfo(path).absolutePath());
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
     },
     false},
};

bool isThere(QString const& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

using Damage = std::tuple<StoredFileCase, DamageShape>;

// Every file in every shape that damages it.
std::vector<Damage> damagedFiles()
{
    std::vector<Damage> damages;
    for (StoredFileCase const& file : STORED_FILES) {
        for (DamageShape const& shape : DAMAGE_SHAPES) {
            const bool isText = shape.isTextLine || std::string(shape.name) == "Empty";
            if (!(file.isAnyTextLineSound && shape.isTextLine) && !(file.isAnyTextSound && isText))
                damages.emplace_back(file, shape);
        }
    }
    return damages;
}

// The errors queued, in order, up to the end of the queue.
std::vector<std::string> queuedErrors(std::function<std::string(std::string const&)> const& ask)
{
    std::vector<std::string> errors;
    for (std::string error = ask("SYST:ERR?\n"); error.rfind("+0,", 0) != 0 && errors.size() < 20;
         error = ask("SYST:ERR?\n"))
        errors.push_back(error);
    return errors;
}

const std::vector<std::string> DAMAGE_REPORTED = {"-230,\"Data corrupt or stale\"\n"};

// The program's log, from its start on, comes to name the file.
void expectLogNames(QProcess& instrument, QByteArray& log, QString const& path)
{
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log += instrument.readAllStandardError();
            return log.contains(name);
        },
        EVENT_DEADLINE_MS))
        << log.toStdString();
}

template <typename Kind>
std::string kindAndShapeName(::testing::TestParamInfo<std::tuple<Kind, DamageShape>> const& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// A file of its kind (with its fixed path) planted in a shape before the power-on.
template <typename Kind>
class PlantedAtPowerOn : public NativeCommandSet, public ::testing::WithParamInterface<std::tuple<Kind, DamageShape>>
{
protected:
    void SetUp() override
    {
        std::get<1>(this->GetParam()).plant(path());
        NativeCommandSet::SetUp();
    }

    QString path() const { return root.file(QString::fromLatin1(std::get<0>(this->GetParam()).fixedPath)); }
};

class DamagedStoredFile : public PlantedAtPowerOn<StoredFileCase>
{
};

TEST_P(DamagedStoredFile, StartsUpReportsTheDamageAndKeepsTheFile)
{
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    m_client.send("SYST:REM\n");
    const std::string reading = query("READ?\n");
    EXPECT_TRUE(std::regex_match(reading, std::regex("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n"))) << reading;
    EXPECT_EQ(queuedErrors([this](std::string const& line) { return query(line); }), DAMAGE_REPORTED);
    expectLogNames(instrument, powerOnLog, path());
    if (std::get<0>(GetParam()).keeping == Keeping::LEFT_IN_PLACE)
        EXPECT_TRUE(isThere(path()));
    else
        EXPECT_TRUE(isThere(path() + DAMAGED_SUFFIX));
    EXPECT_EQ(instrument.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(PowerOn, DamagedStoredFile, ::testing::ValuesIn(damagedFiles()), kindAndShapeName<StoredFileCase>);

// The damaged shapes of the remote settings, the checksum line's own among
// them; text without a checksum line is a hand-edited file, taken as it is.
std::vector<DamageShape> remoteSetupDamages()
{
    std::vector<DamageShape> shapes;
    std::copy_if(std::begin(DAMAGE_SHAPES), std::end(DAMAGE_SHAPES), std::back_inserter(shapes),
                 [](DamageShape const& shape) { return !shape.isTextLine && std::string(shape.name) != "Empty"; });
    shapes.push_back({"ChecksumMismatch",
                      [](QString const& path) { writeBytes(path, "REM_PORT: 1\nREM_ENET_PORT: 3490\nchecksum: 1\n"); },
                      true});
    return shapes;
}

// REMSETUP.yml damaged: remote control falls back to its default port (GPIB),
// and the damage is reported there.
class DamagedRemoteSetup : public RemoteControl, public ::testing::WithParamInterface<DamageShape>
{
};

TEST_P(DamagedRemoteSetup, FallsBackToGpibWithTheDamageReported)
{
    const QString path = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
    GetParam().plant(path);
    QByteArray log = powerOn();
    ASSERT_TRUE(log.contains("Power-on complete"));
    QProcess gateway;
    const unsigned short gatewayPort = startGateway(gateway);
    TcpClient client;
    ASSERT_TRUE(client.connect(gatewayPort));
    // The GPIB port drops what the bus held before it came up: the identity
    // is asked until answered. Each probe is followed by a question to the
    // gateway itself, which it answers once it is done with the probe (the
    // answer passed on, or its read wait over), so an unanswered probe costs
    // that wait, and no read outlasts the probing.
    long probes = 0;
    bool isAnswered = false;
    const auto probingEnd = std::chrono::steady_clock::now() + GPIB_ANSWER_DEADLINE;
    for (auto left = GPIB_ANSWER_DEADLINE; !isAnswered && left.count() > 0;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(probingEnd - std::chrono::steady_clock::now())) {
        ++probes;
        client.send("*IDN?\n++read_tmo_ms\n");
        const std::string replies = client.readUntil(
            [](std::string const& got) { return std::regex_search(got, GATEWAY_SETTING_LINE); }, left);
        isAnswered = std::count(replies.begin(), replies.end(), ',') == 3;
    }
    EXPECT_TRUE(isAnswered);
    std::vector<std::string> errors = queuedErrors([&client](std::string const& line) {
        client.send(line);
        return client.readThrough();
    });
    // A probe the instrument answers after the gateway's read wait is
    // interrupted by the next probe: that error is the probing's own.
    const std::string interrupted = "-410,\"Query INTERRUPTED\"\n";
    EXPECT_LT(std::count(errors.begin(), errors.end(), interrupted), probes);
    errors.erase(std::remove(errors.begin(), errors.end(), interrupted), errors.end());
    EXPECT_EQ(errors, DAMAGE_REPORTED);
    expectLogNames(instrument, log, path);
    EXPECT_TRUE(isThere(path + DAMAGED_SUFFIX));
    stop(gateway);
}

INSTANTIATE_TEST_SUITE_P(PowerOn, DamagedRemoteSetup, ::testing::ValuesIn(remoteSetupDamages()),
                         [](::testing::TestParamInfo<DamageShape> const& info) { return info.param.name; });

// A firmware image in the download folder that can never be loaded.
struct FirmwareImage
{
    const char* name;
    const char* fixedPath;
};

const FirmwareImage FIRMWARE_IMAGES[] = {{"Inguard", "/home/Kestrune/download/inguard.ldr"},
                                         {"Fpga", "/home/Kestrune/download/fpga.hexout"}};

using ImageDamage = std::tuple<FirmwareImage, DamageShape>;

// Every image in every shape that cannot be sent as lines of hexadecimal
// text: an empty image loads as nothing.
std::vector<ImageDamage> unloadableImages()
{
    std::vector<ImageDamage> damages;
    for (FirmwareImage const& image : FIRMWARE_IMAGES) {
        for (DamageShape const& shape : DAMAGE_SHAPES) {
            if (std::string(shape.name) != "Empty")
                damages.emplace_back(image, shape);
        }
    }
    damages.emplace_back(FIRMWARE_IMAGES[0],
                         DamageShape{"LineOf5000Characters",
                                     [](QString const& path) { writeBytes(path, "0011\n" + QByteArray(5000, 'x') + "\n"); },
                                     true});
    damages.emplace_back(FIRMWARE_IMAGES[0],
                         DamageShape{"MebibyteOfRandomBytes",
                                     [](QString const& path) {
                                         QByteArray bytes(1024 * 1024, '\0');
                                         quint32 state = 12345;
                                         for (char& byte : bytes) {
                                             state = state * 1103515245u + 12345u;
                                             byte = char(state >> 24);
                                         }
                                         writeBytes(path, bytes);
                                     },
                                     false});
    return damages;
}

class UnloadableFirmwareImage : public PlantedAtPowerOn<FirmwareImage>
{
};

// Left in place it would stop every start-up: it goes aside with its error.
TEST_P(UnloadableFirmwareImage, IsSetAsideAndTheStartUpGoesOn)
{
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    const std::vector<std::string> errors = queuedErrors([this](std::string const& line) { return query(line); });
    EXPECT_NE(std::find(errors.begin(), errors.end(), DAMAGE_REPORTED.front()), errors.end());
    expectLogNames(instrument, powerOnLog, path());
    EXPECT_FALSE(isThere(path()));
    EXPECT_TRUE(isThere(path() + DAMAGED_SUFFIX));
}

INSTANTIATE_TEST_SUITE_P(PowerOn, UnloadableFirmwareImage, ::testing::ValuesIn(unloadableImages()),
                         kindAndShapeName<FirmwareImage>);

class EmptyFirmwareImage : public NativeCommandSet, public ::testing::WithParamInterface<FirmwareImage>
{
protected:
    void SetUp() override
    {
        writeBytes(path(), QByteArray());
        // The switch to the boot loader and back waits seven seconds of its own.
        powerOnDeadlineMs += 7000;
        NativeCommandSet::SetUp();
    }

    QString path() const { return root.file(QString::fromLatin1(GetParam().fixedPath)); }
};

// An image without lines loads as nothing: it is done with at once.
TEST_P(EmptyFirmwareImage, LoadsAsNothingAndTheStartUpGoesOn)
{
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_FALSE(isThere(path()));
}

INSTANTIATE_TEST_SUITE_P(PowerOn, EmptyFirmwareImage, ::testing::ValuesIn(FIRMWARE_IMAGES),
                         [](::testing::TestParamInfo<FirmwareImage> const& info) { return info.param.name; });

// The record index is read when Memory Setup opens on the panel.
class DamagedRecordIndex : public NativeCommandSet, public ::testing::WithParamInterface<DamageShape>
{
protected:
    void SetUp() override
    {
        GetParam().plant(path());
        const QString link = root.file(QStringLiteral("/dev/ttyS1"));
        panel.start(QStringLiteral(FRONTPANEL_SIM_BINARY), {QStringLiteral("--link"), link});
        ASSERT_TRUE(panel.waitForStarted(EVENT_DEADLINE_MS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, EVENT_DEADLINE_MS));
        NativeCommandSet::SetUp();
    }

    void TearDown() override
    {
        stop(panel);
        NativeCommandSet::TearDown();
    }

    QString path() const { return root.file(QStringLiteral("/media/records.json")); }

    QProcess panel;
};

TEST_P(DamagedRecordIndex, IsReportedAndKeptWhenMemorySetupOpens)
{
    ASSERT_TRUE(waitUntilTheKeysAct(m_client));
    panel.write("MEM SETUP\n");
    ASSERT_TRUE(panel.waitForBytesWritten(EVENT_DEADLINE_MS));
    std::string error;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            error = query("SYST:ERR?\n");
            return error.rfind("+0,", 0) != 0;
        },
        EVENT_DEADLINE_MS));
    EXPECT_EQ(error, DAMAGE_REPORTED.front());
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    expectLogNames(instrument, powerOnLog, path());
    EXPECT_TRUE(isThere(path() + DAMAGED_SUFFIX));
}

INSTANTIATE_TEST_SUITE_P(PowerOn, DamagedRecordIndex, ::testing::ValuesIn(DAMAGE_SHAPES),
                         [](::testing::TestParamInfo<DamageShape> const& info) { return info.param.name; });

// What stood at the log's name when the program started: it goes aside with
// the damage reported, the program logs to a file of its own there, and no
// file a link points to is written or made.
struct LogPlace
{
    const char* name;
    void (*plant)(QString const& path, QString const& outside);
};

const LogPlace LOG_PLACES[] = {
    {"LinkToAFileOutsideTheRoot",
     [](QString const& path, QString const& outside) {
         writeBytes(outside + QStringLiteral("/notes.txt"), "the user's own\n");
         ASSERT_TRUE(QFile::link(outside + QStringLiteral("/notes.txt"), path));
     }},
    {"DanglingLinkOutsideTheRoot",
     [](QString const& path, QString const& outside) {
         ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Kestrune.log"), path));
     }},
    {"Folder", [](QString const& path, QString const&) { ASSERT_TRUE(QDir().mkpath(path)); }},
    {"Fifo",
     [](QString const& path, QString const&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }},
};

class MisplacedLog : public NativeCommandSet, public ::testing::WithParamInterface<LogPlace>
{
protected:
    void SetUp() override
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        GetParam().plant(path(), outside.path());
        NativeCommandSet::SetUp();
    }

    QString path() const { return root.file(QStringLiteral("/home/Kestrune/log/Kestrune.log")); }

    QTemporaryDir outside;
};

TEST_P(MisplacedLog, IsSetAsideReportedAndNothingOutsideIsWritten)
{
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    EXPECT_EQ(queuedErrors([this](std::string const& line) { return query(line); }), DAMAGE_REPORTED);
    expectLogNames(instrument, powerOnLog, path());
    EXPECT_TRUE(isThere(path() + DAMAGED_SUFFIX));
    EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(outside.path() + QStringLiteral("/Kestrune.log")));
    if (QFileInfo::exists(outside.path() + QStringLiteral("/notes.txt"))) {
        QFile notes(outside.path() + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
        EXPECT_EQ(notes.readAll(), "the user's own\n");
    }
}

INSTANTIATE_TEST_SUITE_P(PowerOn, MisplacedLog, ::testing::ValuesIn(LOG_PLACES),
                         [](::testing::TestParamInfo<LogPlace> const& info) { return info.param.name; });

} // namespace
