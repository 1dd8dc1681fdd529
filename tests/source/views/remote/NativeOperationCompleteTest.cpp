// *OPC? of the native set in the whole instrument: the answer waits for the
// simulated inguard's acknowledgement of the settings sent before it.
#include "NativeInstrumentFixture.h"

#include "FunctionManager.h"
#include "RemoteManager.h"

#include <QSignalSpy>

#include <functional>
#include <future>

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

    // Powered on with a client, and a settings list waiting for the
    // inguard's end acknowledgement.
    void holdAList()
    {
        powerOn();
        connectClient();
        inguard.holdEndAcknowledgement(true);
        ASSERT_GE(FunctionManager::instance()->setAcv(), 0);
    }
};

TEST_F(NativeOperationComplete, AnswersOnlyOnceTheInguardHasAcknowledged)
{
    holdAList();
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    m_client.send("*OPC?\n");
    // The wait's action has reached the function manager and has run.
    ASSERT_TRUE(waitFor([&] { return handedOver.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.readUntil([](const std::string&) { return true; }), "");

    inguard.holdEndAcknowledgement(false);
    EXPECT_EQ(answerLine(), "1\n");
}

// Two senders awaiting operation complete at once, the client's *OPC? and a
// second remote thread: each ends on its own acknowledgement.
TEST_F(NativeOperationComplete, TwoSendersAwaitingAtOnceBothComplete)
{
    holdAList();
    QSignalSpy awaited(FunctionManager::instance(), &FunctionManager::operationCompletePending);
    m_client.send("*OPC?\n");
    auto second = std::async(std::launch::async, [] { return RemoteManager::serializeOperation(); });
    ASSERT_TRUE(waitFor([&] { return awaited.count() == 2; }));

    inguard.holdEndAcknowledgement(false);
    EXPECT_EQ(answerLine([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }),
              "1\n");
    ASSERT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(second.get(), MR_OK);
}

} // namespace
