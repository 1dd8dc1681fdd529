#pragma once

// The program powered on with Ethernet as its remote port, and a plain socket
// client speaking the native command set to it.

#include "PowerOnFixture.h"
#include "support/StoreFile.h"
#include "support/TcpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>

#include <list>
#include <string>

namespace Testing {

const QString SOCAT = QStringLiteral("/usr/bin/socat");

// Whether a connect completes: a client the port then closes unanswered
// found it listening too.
inline bool isListening(unsigned short port)
{
    TcpClient probe;
    return probe.connect(port);
}

// What a real client gets for its lines, the link closed once it is answered.
// socat ends its side at once and then waits for the peer's end, at most the
// given seconds: the instrument and the gateway close as soon as they have
// answered, so only an answer that never comes costs the whole wait.
inline QByteArray askWithSocat(unsigned short port, QByteArray const& lines, int seconds = 20)
{
    QProcess client;
    client.start(SOCAT, {QStringLiteral("-t%1").arg(seconds), QStringLiteral("-"),
                         QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    if (!client.waitForStarted(EVENT_DEADLINE_MS))
        return QByteArray();
    client.write(lines);
    client.closeWriteChannel();
    client.waitForFinished((seconds + 20) * 1000);
    return client.readAllStandardOutput();
}

// Keys pressed while a function change holds the panel are dropped, as the
// instrument drops them; the power-on's change to the last function holds it
// until the inguard has that function. Choosing the function in force waits
// behind that hold and changes nothing, so its answer says the keys act.
inline bool waitUntilTheKeysAct(TcpClient& client)
{
    client.send("FUNC?\n");
    std::string function = client.readThrough();
    while (!function.empty() && (function.back() == '\n' || function.back() == '\r'))
        function.pop_back();
    if (function.empty())
        return false;
    client.send("FUNC " + function + ";*OPC?\n");
    return client.readThrough() == "1\n";
}

// The program started as scripts/run starts it, with Ethernet as the port its
// store selects, answers a real client.
class RemoteControl : public Testing::PowerOn
{
protected:
    // A port held for this test until it ends: the instrument's or the
    // gateway's, never another test's.
    unsigned short reservePort() { return m_reservedPorts.emplace_back().number(); }

    void selectEthernet(unsigned short port)
    {
        const QString store = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(storeFile(QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\n").arg(port).toUtf8()));
    }

    // Powers on with Ethernet on a free port and waits until it listens.
    unsigned short powerOnWithEthernet()
    {
        const unsigned short port = reservePort();
        selectEthernet(port);
        const QByteArray log = powerOn();
        EXPECT_TRUE(log.contains("Power-on complete")) << log.toStdString();
        // The port opens on the remote side's own time after the power-on.
        EXPECT_TRUE(QTest::qWaitFor([port] { return isListening(port); }, EVENT_DEADLINE_MS));
        return port;
    }

    // Starts the LAN/GPIB gateway on a free port and waits until it listens.
    unsigned short startGateway(QProcess& gateway, unsigned int readWaitMs = 1000)
    {
        const unsigned short gatewayPort = reservePort();
        gateway.start(QStringLiteral(GPIB_CONTROLLER_BINARY), {QStringLiteral("--port"), QString::number(gatewayPort),
                                                               QStringLiteral("--read-wait"), QString::number(readWaitMs)});
        EXPECT_TRUE(gateway.waitForStarted(EVENT_DEADLINE_MS));
        EXPECT_TRUE(QTest::qWaitFor([gatewayPort] { return isListening(gatewayPort); }, EVENT_DEADLINE_MS));
        return gatewayPort;
    }

private:
    std::list<loopback::ReservedPort> m_reservedPorts;
};

// The program's own command set answers a plain socket client line by line.
class NativeCommandSet : public RemoteControl
{
protected:
    void SetUp() override
    {
        // No probe first: the instrument serves one client at a time.
        m_port = reservePort();
        selectEthernet(m_port);
        powerOnLog = powerOn();
        ASSERT_TRUE(powerOnLog.contains("Power-on complete")) << powerOnLog.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_client.connect(m_port); }, EVENT_DEADLINE_MS));
    }

    std::string query(const std::string& line)
    {
        m_client.send(line);
        return m_client.readThrough();
    }

    TcpClient m_client;
    unsigned short m_port = 0;
    // What the program logged up to its power-on.
    QByteArray powerOnLog;
};

} // namespace Testing
