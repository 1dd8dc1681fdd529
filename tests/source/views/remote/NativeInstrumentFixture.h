#pragma once

// The whole instrument with Ethernet as its remote port and the native command
// set installed, and a socket client on the test's side of the link.

#include "LanguageDispatcher.h"
#include "support/StoreFile.h"
#include "NativeCommandSet.h"
#include "parser_services.h"
#include "support/TcpClient.h"
#include "support/ui/InstrumentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <string>

namespace Testing {

class NativeInstrumentFixture : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        m_port = m_reservedPort.number();
        const QString store = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Testing::storeFile(remoteSettings().arg(m_port).toUtf8()));
        file.close();
        Kestrune::installNativeCommandSet();
    }

    void TearDown() override
    {
        m_client.close();
        InstrumentFixture::TearDown();
        Parser::installServices(nullptr);
        Uregister_language(REMLANG_NATIVE, nullptr);
    }

    // The remote settings the instrument starts with; %1 is the test's port.
    virtual QString remoteSettings() const { return QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\n"); }

    // Once powered on.
    void connectClient() { ASSERT_TRUE(waitFor([this] { return m_client.connect(m_port); })); }

    // The answer to the line, up to its end; the GUI thread serves the
    // commands' actions meanwhile.
    std::string ask(const std::string& line)
    {
        m_client.send(line);
        return answerLine();
    }

    // The client's answer up to its end, once done() holds as well. A line
    // that never ends fails the test with what came of it.
    std::string answerLine(std::function<bool()> const& done = [] { return true; })
    {
        std::string answer;
        const bool ended = waitFor([&] {
            answer += m_client.readUntil([](const std::string& got) { return !got.empty(); },
                                         std::chrono::milliseconds(10));
            return answer.find('\n') != std::string::npos && done();
        });
        if (!ended)
            ADD_FAILURE() << "no whole answer came; got \"" << answer << '"';
        return answer;
    }

    loopback::ReservedPort m_reservedPort;
    unsigned short m_port = 0;
    TcpClient m_client;
};

} // namespace Testing
