#include "RemoteControlFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace Testing;

// A stored file the instrument reads at power-on.
struct StoredFileCase
{
    const char* name;
    const char* fixedPath;
    // The instrument only reads it: a damaged one stays where it is.
    bool isLeftInPlace;
};

const StoredFileCase STORED_FILES[] = {
    {"Settings", "/home/Kestrune/nv/Kestrune.ini", false},
    {"ShuntFile", "/home/Kestrune/nv/Shunt.json", false},
    {"SerialNumber", "/home/Kestrune/nv/SERNUM.yml", false},
    {"BuildStamp", "/etc/rootfs_build_timestamp", true},
};

// The shapes a file was found damaged in, each planted at a real path.
struct DamageShape
{
    const char* name;
    void (*plant)(QString const& path);
};

void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const DamageShape DAMAGE_SHAPES[] = {
    {"Empty", [](QString const& path) { writeBytes(path, QByteArray()); }},
    {"Truncated", [](QString const& path) { writeBytes(path, "[Sh\n{ \"Shunts\": [ 12\nSERNUM: \"40"); }},
    {"Random", [](QString const& path) { writeBytes(path, QByteArray("\x9c\x01=\xff\x00{[\x7f\x1b\n\xfe", 11)); }},
    {"Huge", [](QString const& path) { writeBytes(path, QByteArray(5 * 1024 * 1024, 'x')); }},
    {"Nuls", [](QString const& path) { writeBytes(path, QByteArray(200, '\0')); }},
    {"InvalidUtf8", [](QString const& path) { writeBytes(path, "\xc3\x28\xa0\xa1\n"); }},
    {"Folder", [](QString const& path) { QDir().mkpath(path); }},
    {"LinkToDevZero",
     [](QString const& path) {
         QDir().mkpath(QFileInfo(path).absolutePath());
         QFile::link(QStringLiteral("/dev/zero"), path);
     }},
};

bool isThere(QString const& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

class DamagedStoredFile : public NativeCommandSet,
                          public ::testing::WithParamInterface<std::tuple<StoredFileCase, DamageShape>>
{
protected:
    void SetUp() override
    {
        std::get<1>(GetParam()).plant(path());
        NativeCommandSet::SetUp();
    }

    QString path() const { return root.file(QString::fromLatin1(std::get<0>(GetParam()).fixedPath)); }
};

// The instrument comes up on the port its settings name, reports the damage
// and keeps the damaged file for the user.
TEST_P(DamagedStoredFile, StartsUpReportsTheDamageAndKeepsTheFile)
{
    // A stamp is the first line of its file, whatever follows it: a file cut
    // off after a line of text still holds one.
    if (std::get<0>(GetParam()).isLeftInPlace && std::string(std::get<1>(GetParam()).name) == "Truncated")
        GTEST_SKIP() << "a cut-off stamp file still has its first line";
    EXPECT_EQ(QString::fromStdString(query("*IDN?\n")).count(QLatin1Char(',')), 3);
    EXPECT_EQ(query("SYST:ERR?\n"), "-230,\"Data corrupt or stale\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    if (std::get<0>(GetParam()).isLeftInPlace)
        EXPECT_TRUE(isThere(path()));
    else
        EXPECT_TRUE(isThere(path() + QStringLiteral(".damaged")));
    EXPECT_EQ(instrument.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    PowerOn, DamagedStoredFile, ::testing::Combine(::testing::ValuesIn(STORED_FILES), ::testing::ValuesIn(DAMAGE_SHAPES)),
    [](::testing::TestParamInfo<std::tuple<StoredFileCase, DamageShape>> const& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// REMSETUP.yml damaged: remote control falls back to its default port (GPIB),
// and the damage is reported there.
class DamagedRemoteSetup : public RemoteControl
{
};

TEST_F(DamagedRemoteSetup, FallsBackToGpibWithTheDamageReported)
{
    writeBytes(root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml")), "REM_PORT: 1\nREM_ENET_PORT: 3490\nchecksum: x\n");
    ASSERT_TRUE(powerOn().contains("Power-on complete"));
    QProcess gateway;
    const unsigned short gatewayPort = startGateway(gateway);
    TcpClient client;
    ASSERT_TRUE(client.connect(gatewayPort));
    // The GPIB port comes up on its own time after the power-on and drops
    // what the bus held meanwhile: the identity is asked until answered.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            client.send("*IDN?\n");
            return QString::fromStdString(client.readThrough()).count(QLatin1Char(',')) == 3;
        },
        30000));
    client.send("SYST:ERR?\n");
    EXPECT_EQ(client.readThrough(), "-230,\"Data corrupt or stale\"\n");
    EXPECT_TRUE(isThere(root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml.damaged"))));
    stop(gateway);
}

} // namespace
