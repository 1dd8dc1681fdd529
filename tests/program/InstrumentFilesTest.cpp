// The run root that scripts/run prepares holds what the instrument's store
// and system files would: the instrument identifies itself with its serial
// number.
#include "RemoteControlFixture.h"

namespace {

using namespace Testing;

TEST_F(RemoteControl, TheRunRootGivesTheInstrumentItsSerialNumber)
{
    QProcess prepare;
    prepare.start(QStringLiteral(INSTRUMENT_FILES), {root.file(QStringLiteral("/"))});
    ASSERT_TRUE(prepare.waitForFinished(10000));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(root.file(QStringLiteral("/etc/rootfs_build_timestamp"))));

    // No probe first: the instrument serves one client at a time.
    const unsigned short port = freePort();
    selectEthernet(port);
    ASSERT_TRUE(powerOn().contains("Power-on complete"));
    TcpClient client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, 20000));
    client.send("*IDN?\n");
    EXPECT_EQ(QString::fromStdString(client.readThrough()).section(QLatin1Char(','), 2, 2), QStringLiteral("4018305"));
}

} // namespace
