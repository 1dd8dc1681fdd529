// The run root that scripts/run prepares holds what the instrument's store
// and system files would: the instrument identifies itself with its serial
// number; its card is a card and not the host's disk.
#include "RemoteControlFixture.h"

#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using namespace Testing;

TEST_F(RemoteControl, TheRunRootGivesTheInstrumentItsSerialNumber)
{
    QProcess prepare;
    prepare.start(QStringLiteral(INSTRUMENT_FILES), {root.file(QStringLiteral("/"))});
    ASSERT_TRUE(prepare.waitForFinished(EVENT_DEADLINE_MS));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(root.file(QStringLiteral("/etc/rootfs_build_timestamp"))));

    // No probe first: the instrument serves one client at a time.
    const unsigned short port = reservePort();
    selectEthernet(port);
    ASSERT_TRUE(powerOn().contains("Power-on complete"));
    TcpClient client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, EVENT_DEADLINE_MS));
    client.send("*IDN?\n");
    EXPECT_EQ(QString::fromStdString(client.readThrough()).section(QLatin1Char(','), 2, 2), QStringLiteral("4018305"));
}

} // namespace

namespace {

// The run root's card is a file system of its own, of a card's size, on the
// root's /media, where the instrument reads the card's free space. It is
// mounted in a mount namespace of its own that ends with the check, so
// nothing stays mounted.
TEST(RunRootCard, MediaIsACardOfItsOwnNotTheDiskTheRootLiesOn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "mounting the card needs unshare and root";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString card = QFileInfo(QStringLiteral(INSTRUMENT_FILES)).dir().filePath(QStringLiteral("sd-card"));
    const QString media = root.filePath(QStringLiteral("media"));
    QProcess run;
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
               QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" && stat -f -c '%b %S' \"$1/media\""), card, root.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(run.readAllStandardError());
    if (error.contains(QStringLiteral("Operation not permitted")) || error.contains(QStringLiteral("cannot find an unused loop")))
        GTEST_SKIP() << "no loop mounts here: " << error.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << error.toStdString();
    const QStringList blocks = QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(blocks.size(), 2);
    const double cardBytes = blocks[0].toDouble() * blocks[1].toDouble();
    EXPECT_GT(cardBytes, 1.9e9);
    EXPECT_LE(cardBytes, 2.0 * 1024 * 1024 * 1024);
    EXPECT_NE(qint64(cardBytes), QStorageInfo(root.path()).bytesTotal()) << "the host disk's size";

    // Outside that namespace the root's /media is no mount point.
    EXPECT_EQ(QStorageInfo(media).rootPath(), QStorageInfo(root.path()).rootPath());
}

} // namespace
