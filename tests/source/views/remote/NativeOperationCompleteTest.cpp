// *OPC? of the native set in the whole instrument: the answer waits for the
// simulated inguard's acknowledgement of the settings sent before it.
#include "NativeInstrumentFixture.h"

#include "FunctionManager.h"
#include "RemoteManager.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

class NativeOperationComplete : public Testing::NativeInstrumentFixture
{
protected:
    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        NativeInstrumentFixture::TearDown();
    }
};

TEST_F(NativeOperationComplete, AnswersOnlyOnceTheInguardHasAcknowledged)
{
    powerOn();
    connectClient();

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
