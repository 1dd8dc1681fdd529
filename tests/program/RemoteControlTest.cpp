#include "PowerOnFixture.h"

#include <QFileInfo>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString SOCAT = QStringLiteral("/usr/bin/socat");

// A TCP port nobody listens on right now.
unsigned short freePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

bool isListening(unsigned short port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool isConnected = probe.waitForConnected(1000);
    probe.abort();
    return isConnected;
}

// What a real client gets for its lines, the link closed once it is answered.
QByteArray askWithSocat(unsigned short port, QByteArray const& lines)
{
    QProcess client;
    client.start(SOCAT, {QStringLiteral("-t2"), QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    if (!client.waitForStarted(10000))
        return QByteArray();
    client.write(lines);
    client.closeWriteChannel();
    client.waitForFinished(20000);
    return client.readAllStandardOutput();
}

// The program started as scripts/run starts it, with Ethernet as the port its
// store selects, answers a real client.
class RemoteControl : public Testing::PowerOn
{
protected:
    void selectEthernet(unsigned short port)
    {
        const QString store = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\n").arg(port).toUtf8());
    }
};

TEST_F(RemoteControl, IdentityQueryOverTcpFromARealClient)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    const unsigned short port = freePort();
    selectEthernet(port);
    const QByteArray log = powerOn();
    ASSERT_TRUE(log.contains("Power-on complete")) << log.toStdString();

    // The port opens on the remote side's own time after the power-on.
    ASSERT_TRUE(QTest::qWaitFor([port] { return isListening(port); }, 20000));
    EXPECT_EQ(askWithSocat(port, "*IDN?\n"), QByteArray("QUARL,STUB,0,0\n"));
    EXPECT_EQ(askWithSocat(port, "*ESR?\n*ESR?\n"), QByteArray("128\n0\n"));
}

} // namespace
