// *OPC? of the native set in the whole instrument: the answer waits for the
// simulated inguard's acknowledgement of the settings sent before it.
#include "FunctionManager.h"
#include "LanguageDispatcher.h"
#include "NativeCommandSet.h"
#include "RemoteManager.h"
#include "parser_services.h"
#include "support/TcpClient.h"
#include "support/ui/InstrumentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace Kestrune;

namespace {

class NativeOperationComplete : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        m_port = freePort();
        const QString store = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\n").arg(m_port).toUtf8());
        file.close();
        installNativeCommandSet();
    }

    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        m_client.close();
        InstrumentFixture::TearDown();
        Parser::installServices(nullptr);
        Uregister_language(REMLANG_NATIVE, nullptr);
    }

    unsigned short m_port = 0;
    TcpClient m_client;
};

TEST_F(NativeOperationComplete, AnswersOnlyOnceTheInguardHasAcknowledged)
{
    powerOn();
    ASSERT_TRUE(waitFor([this] { return m_client.connect(m_port); }));

    inguard.holdEndAcknowledgement(true);
    ASSERT_GE(FunctionManager::instance()->setAcv(), 0);
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    m_client.send("*OPC?\n");
    // The wait's action has reached the function manager and has run.
    ASSERT_TRUE(waitFor([&] { return handedOver.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.readUntil([](const std::string&) { return true; }), "");

    inguard.holdEndAcknowledgement(false);
    std::string answer;
    ASSERT_TRUE(waitFor([&] {
        answer += m_client.readUntil([](const std::string& got) { return !got.empty(); },
                                     std::chrono::milliseconds(10));
        return answer.find('\n') != std::string::npos;
    }));
    EXPECT_EQ(answer, "1\n");
}

} // namespace
