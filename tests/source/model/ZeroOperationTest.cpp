#include "FunctionManagerFixture.h"
#include "primary/ranges/DevorizeRanges.h"
#include "PromptEvent.h"
#include "ZeroOperation.h"
#include "support/RecordingScreen.h"

#include <QStringList>

using namespace Kestrune;

namespace {

// Stands in for the I/O side of a zero: records the requests it is sent and
// plays the inguard's (or the RF sensor's) answers.
class RecordingZeroIo
{
public:
    RecordingZeroIo(FunctionManager* pManager, ZeroOperation* pZero)
        : m_pZero(pZero)
    {
        QObject::connect(pManager, &FunctionManager::beginHardwareUpdate, [this] { m_events << "begin"; });
        QObject::connect(pManager, &FunctionManager::endHardwareUpdate, [this] { m_events << "end"; });
        QObject::connect(pManager, &FunctionManager::zeroActionAcknowledged,
            [this](MRESULT result) { m_events << QStringLiteral("acknowledged %1").arg(result); });
        record(&ZeroOperation::zeroRangingRequested, "zero range");
        record(&ZeroOperation::zeroFunctionRequested, "zero function");
        record(&ZeroOperation::clearRangeRequested, "clear range");
        record(&ZeroOperation::clearFunctionRequested, "clear function");
        record(&ZeroOperation::rfPowerZeroFunctionRequested, "rf zero");
        record(&ZeroOperation::rfPowerClearFunctionRequested, "rf clear");
        record(&ZeroOperation::resynchInguardOnZeroAbort, "resynch");
    }

    // The inguard confirms the range the request left selected.
    void confirmRange() { m_pZero->rangeChanged(FunctionManager::instance()->activePrimaryOperation()); }
    void activityResponse(int8_t response) { m_pZero->onActivityResponse(response); }
    void rfActivityResponse(int8_t response) { m_pZero->onRfPowerActivityResponse(response); }

    QStringList takeEvents()
    {
        QStringList events;
        events.swap(m_events);
        return events;
    }
    int eventCount() const { return m_events.size(); }

private:
    void record(void (ZeroOperation::*signal)(), QString const& name)
    {
        QObject::connect(m_pZero, signal, [this, name] { m_events << name; });
    }

    ZeroOperation* m_pZero;
    QStringList m_events;
};

class ZeroOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        m_pZero = ZeroOperation::instance();
        ASSERT_NE(m_pZero, nullptr);
        m_pIo = std::make_unique<RecordingZeroIo>(m_pManager, m_pZero);
        PromptEvent::attach(&m_screen);
    }
    void TearDown() override
    {
        PromptEvent::detach();
        m_pIo.reset();
        FunctionManagerTest::TearDown();
    }

    void enableZero() { ASSERT_EQ(m_pManager->setZeroOperation(), MR_OK); }
    // The prompts arrive as posted events.
    QString lastPrompt()
    {
        QCoreApplication::sendPostedEvents(&m_screen);
        return m_screen.prompts.isEmpty() ? QString() : m_screen.prompts.last();
    }

    ZeroOperation* m_pZero = nullptr;
    std::unique_ptr<RecordingZeroIo> m_pIo;
    Testing::RecordingScreen m_screen;
};

using Request = MRESULT (ZeroOperation::*)();
const Request REQUESTS[] = {&ZeroOperation::zeroActiveRange, &ZeroOperation::zeroActiveFunction,
    &ZeroOperation::clearZeroedRange, &ZeroOperation::clearZeroedFunction};

TEST_F(ZeroOperationTest, RequestsNeedTheZeroOperation)
{
    for (Request request : REQUESTS)
        EXPECT_EQ((m_pZero->*request)(), ZeroOperation::MR_OPERATION_UNAVAILABLE);
    EXPECT_TRUE(m_pIo->takeEvents().isEmpty());
}

TEST_F(ZeroOperationTest, SameRequestTwiceIsBusy)
{
    enableZero();
    for (Request request : REQUESTS) {
        EXPECT_EQ((m_pZero->*request)(), MR_PENDING);
        EXPECT_EQ((m_pZero->*request)(), MR_OPERATION_BUSY);
    }
}

TEST_F(ZeroOperationTest, ZeroEndsWithTheActivityResponse)
{
    struct Case {
        Request request;
        QStringList sent;
        int8_t response;
        QString acknowledgement;
        QString prompt;
        int promptTimeout;
    };
    const Case cases[] = {
        {&ZeroOperation::zeroActiveRange, {"begin", "zero range", "end"}, ZeroOperation::INGUARD_ZERO_DONE,
            "acknowledged 0", "Input zero operation in progress: Done", ZeroOperation::RESULT_PROMPT_TIMEOUT_MS},
        {&ZeroOperation::zeroActiveFunction, {"begin", "zero function", "end"}, ZeroOperation::INGUARD_ZERO_FAILED,
            "acknowledged -31728", "Input zero operation in progress: Failed", 0},
    };
    for (Case const& c : cases) {
        enableZero();
        ASSERT_EQ((m_pZero->*c.request)(), MR_PENDING);
        EXPECT_EQ(lastPrompt(), "Input zero operation in progress:");
        // The function zero leaves through a queued step.
        ASSERT_TRUE(waitFor([this, &c] { return m_pIo->eventCount() >= c.sent.size(); }));
        EXPECT_EQ(m_pIo->takeEvents(), c.sent);
        EXPECT_TRUE(m_pZero->isZeroing());

        // The range confirmation and unknown responses leave the zero running.
        m_pIo->confirmRange();
        m_pIo->activityResponse(3);
        m_pIo->activityResponse(0);
        EXPECT_TRUE(m_pZero->isZeroing());
        EXPECT_TRUE(m_pIo->takeEvents().isEmpty());

        m_pIo->activityResponse(c.response);
        EXPECT_EQ(m_pIo->takeEvents(), QStringList({c.acknowledgement}));
        EXPECT_FALSE(m_pZero->isZeroing());
        EXPECT_EQ(m_pZero->operationInProgress(), ZeroOperation::ZERO_NONE);
        EXPECT_EQ(lastPrompt(), c.prompt);
        EXPECT_EQ(m_screen.promptTimeouts.last(), c.promptTimeout);

        // A late answer finds nothing to end.
        m_pIo->activityResponse(ZeroOperation::INGUARD_ZERO_DONE);
        EXPECT_TRUE(m_pIo->takeEvents().isEmpty());
        m_pManager->resetSecondary();
    }
}

TEST_F(ZeroOperationTest, RangeZeroNamesTheRangeOnceConfirmed)
{
    PrimaryOperation* dcv = m_pManager->activePrimaryOperation();
    ASSERT_EQ(dcv->functionAsEnumeration(), FunctionManager::FN_DCV);
    // The inguard is on the 10 V range.
    DevorizeRanges* ranges = dcv->rangingTables();
    ranges->setRangeFromInguardIndex(ranges->devorizeIndexToInguardIndex(ranges->findDevorizeIndex(10.0)));
    enableZero();
    ASSERT_EQ(m_pZero->zeroActiveRange(), MR_PENDING);
    EXPECT_EQ(lastPrompt(), "Input zero operation in progress:");
    m_pIo->confirmRange();
    EXPECT_EQ(lastPrompt(), "Input zero operation in progress: 10 V");
    EXPECT_EQ(m_screen.promptTimeouts.last(), 0);
    EXPECT_TRUE(m_pZero->isZeroing());
}

TEST_F(ZeroOperationTest, ClearsEndWithTheRangeConfirmation)
{
    struct Case {
        Request request;
        QString sent;
        QString prompt;
    };
    const Case cases[] = {
        {&ZeroOperation::clearZeroedRange, "clear range", "Input zero range cleared."},
        {&ZeroOperation::clearZeroedFunction, "clear function", "Input zero function cleared."},
    };
    enableZero();
    for (Case const& c : cases) {
        ASSERT_EQ((m_pZero->*c.request)(), MR_PENDING);
        EXPECT_FALSE(m_pZero->isZeroing());
        m_pIo->confirmRange();
        EXPECT_EQ(m_pIo->takeEvents(), QStringList({"begin", c.sent, "end", "acknowledged 0"}));
        EXPECT_EQ(lastPrompt(), c.prompt);
        EXPECT_EQ(m_screen.promptTimeouts.last(), ZeroOperation::RESULT_PROMPT_TIMEOUT_MS);
        EXPECT_EQ(m_pZero->operationInProgress(), ZeroOperation::ZERO_NONE);
    }
}

TEST_F(ZeroOperationTest, AbortResynchronisesAndReportsAborted)
{
    enableZero();
    // Nothing to abort.
    m_pZero->onAbortZeroFunctionRequested();
    ASSERT_EQ(m_pZero->zeroActiveRange(), MR_PENDING);
    m_pIo->takeEvents();

    m_pZero->onAbortZeroFunctionRequested();
    EXPECT_EQ(m_pZero->operationInProgress(), ZeroOperation::ZERO_ABORT);
    EXPECT_FALSE(m_pZero->isZeroing());
    m_pIo->activityResponse(ZeroOperation::INGUARD_ZERO_DONE);
    m_pIo->confirmRange();
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"resynch", "acknowledged -31736"}));
    EXPECT_EQ(lastPrompt(), "Input zero operation aborted.");
}

TEST_F(ZeroOperationTest, LeavingTheZeroOperationAbortsARunningZero)
{
    enableZero();
    ASSERT_EQ(m_pZero->zeroActiveRange(), MR_PENDING);
    m_pIo->takeEvents();
    m_pManager->resetSecondary();
    EXPECT_FALSE(m_pZero->isEnabled());
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"resynch"}));
    EXPECT_EQ(m_pZero->zeroActiveRange(), ZeroOperation::MR_OPERATION_UNAVAILABLE);
}

TEST_F(ZeroOperationTest, RfPowerZeroesThroughTheSensor)
{
    changeAndConfirm([this] { return m_pManager->setRfSensor(); }, FunctionManager::FN_RF_POWER);
    enableZero();
    m_pIo->takeEvents();

    ASSERT_EQ(m_pZero->clearZeroedFunction(), MR_PENDING);
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"rf clear"}));
    // No range confirmation follows a clear of the sensor: it is done once
    // sent, and can be asked for again.
    ASSERT_TRUE(waitFor([this] { return m_pIo->eventCount() == 1; }));
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"acknowledged 0"}));
    EXPECT_EQ(lastPrompt(), "Input zero function cleared.");
    EXPECT_EQ(m_pZero->operationInProgress(), ZeroOperation::ZERO_NONE);
    ASSERT_EQ(m_pZero->clearZeroedFunction(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return m_pIo->eventCount() == 2; }));
    m_pIo->takeEvents();

    ASSERT_EQ(m_pZero->zeroActiveFunction(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return m_pIo->eventCount() >= 4; }));
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"begin", "zero function", "end", "rf zero"}));
    // The inguard's own response is not the sensor's.
    m_pIo->rfActivityResponse(2);
    EXPECT_TRUE(m_pZero->isZeroing());
    m_pIo->rfActivityResponse(ZeroOperation::RF_ZERO_FAILED);
    EXPECT_EQ(m_pIo->takeEvents(), QStringList({"acknowledged -31728"}));
}

TEST_F(ZeroOperationTest, RemoteZeroCompletesWithTheAcknowledgement)
{
    enableZero();
    ASSERT_EQ(m_pZero->zeroActiveRange(), MR_PENDING);
    m_pManager->signalOperationCompletePending(QVariant::fromValue<short>(MR_OK), CommandAction::PENDING_ZERO);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_ZERO);
    m_pIo->activityResponse(ZeroOperation::INGUARD_ZERO_FAILED);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
    // The finished zero also leaves the zero operation.
    EXPECT_FALSE(m_pZero->isEnabled());
}

} // namespace
