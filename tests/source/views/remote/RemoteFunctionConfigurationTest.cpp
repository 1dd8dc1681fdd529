// CONFigure's configuration and query actions on the whole instrument with
// the simulated inguard.
#include "source/model/FunctionManagerFixture.h"

#include "FunctionManager.h"
#include "RemoteFunctionConfigurationAction.h"
#include "RemoteHelpers.h"
#include "RemoteManager.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/PrtOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/Capabilities.h"
#include "support/ui/InstrumentFixture.h"

#include <QCoreApplication>

#include <future>

using namespace Kestrune;

namespace {

// A zero timeout turns the wait into a poll, so it can be used as a waitFor condition without
// blocking the test's own thread.
bool isReady(std::future<short> const& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The tests pass -1 where they give no number, either with a keyword in its place or with none.
// For example, parameters(-1, -1, "MIN", "MIN") for DC volts ends in the query text VOLT
// +1.0E-1,+1.0E-9.
StringOrNumericParam parameters(double range, double resolution, std::string rangeKeyword = std::string(),
    std::string resolutionKeyword = std::string())
{
    StringOrNumericParam param;
    param.range = range;
    param.resolution = resolution;
    param.rangeKeyword = std::move(rangeKeyword);
    param.resolutionKeyword = std::move(resolutionKeyword);
    return param;
}

// Configures from a remote thread, as the parser thread does.
std::future<short> configure(REMOTE_FUNCTION function, StringOrNumericParam const& param)
{
    // Function and parameters are captured by value because callers pass a temporary that may be
    // gone before the thread reads it. The explicit async policy matters too: a deferred task
    // would start only at get(), and isReady() would never turn true. Keep the returned future,
    // since its destructor waits for the thread to finish.
    return std::async(std::launch::async, [function, param] {
        return RemoteManager::instance()->checkAndWaitOnAction(new RemoteFunctionConfigurationAction(function, param));
    });
}

std::future<std::string> queryConfiguration()
{
    // The value is turned into a std::string on the worker thread, so the test thread only
    // collects finished text.
    return std::async(std::launch::async, [] {
        return RemoteManager::instance()
            ->requestActionAndWait(new RemoteFunctionConfigurationQueryAction)
            .value<std::string>();
    });
}

class RemoteFunctionConfiguration : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        m_pFunctions = FunctionManager::instance();
    }

    void TearDown() override
    {
        // The model number is set on a shared instance, so a test that switches to another model
        // would otherwise pass it on to the next one. Doing it here also covers tests that an
        // ASSERT ends early.
        Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6170A);
        InstrumentFixture::TearDown();
    }

    // Runs one request to its answer. A timeout is reported by the expectation in here and not by
    // the return value: 0x7FFF is positive and satisfies a caller's check for >= 0.
    short configured(REMOTE_FUNCTION function, StringOrNumericParam const& param)
    {
        std::future<short> answer = configure(function, param);
        EXPECT_TRUE(waitFor([&] { return isReady(answer); })) << "function " << function;
        return isReady(answer) ? answer.get() : short(0x7FFF);
    }

    std::string configuration()
    {
        std::future<std::string> answer = queryConfiguration();
        EXPECT_TRUE(waitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    // The function change is through once the lock has opened again.
    bool isSettled(FunctionManager::FUNCTION function) const
    {
        // When the requested function is already active, the first half holds from the start and
        // the lock alone tells whether a change is still running.
        return m_pFunctions->activePrimaryFunction() == function && !m_pFunctions->isFunctionInterfaceLocked();
    }

    FunctionManager* m_pFunctions = nullptr;
};

TEST_F(RemoteFunctionConfiguration, TheQueryReportsWhatTheConfigurationSet)
{
    struct Case {
        REMOTE_FUNCTION function;
        StringOrNumericParam param;
        FunctionManager::FUNCTION active;
        const char* text;
    };
    // The rows share one instrument and build on each other, so their order matters: FRES at 1000,
    // RES at 100, then FRES at 100000 crosses between the sensings twice. A text ending in a comma
    // leaves the resolution unchecked. Frequency and period both activate FN_COUNTER, so only the
    // text tells them apart.
    const Case cases[] = {
        {REMOTE_FN_DCV, parameters(10, 1e-7), FunctionManager::FN_DCV, "\"VOLT +1.0E+1,+1.0E-7\""},
        // Again while active: only the settings change.
        {REMOTE_FN_DCV, parameters(100, 1e-5), FunctionManager::FN_DCV, "\"VOLT +1.0E+2,+1.0E-5\""},
        {REMOTE_FN_DCV, parameters(-1, -1, "MIN", "MIN"), FunctionManager::FN_DCV, "\"VOLT +1.0E-1,+1.0E-9\""},
        {REMOTE_FN_FREQUENCY, parameters(-1, 1.0), FunctionManager::FN_COUNTER, "\"FREQ +1.0E+0\""},
        {REMOTE_FN_PERIOD, parameters(-1, -1, "DEF", "MIN"), FunctionManager::FN_COUNTER, "\"PER +1.0E-4\""},
        {REMOTE_FN_THERMOCOUPLE, parameters(-1, -1, "J"), FunctionManager::FN_THERMOCOUPLE, "\"TEMP:TC J,"},
        // Each ohms sensing keeps its own ranges; from the other sensing too.
        {REMOTE_FN_FOUR_WIRE_OHMS, parameters(1000, -1), FunctionManager::FN_OHMS, "\"FRES +1.0E+3,"},
        {REMOTE_FN_TWO_WIRE_OHMS, parameters(100, -1), FunctionManager::FN_OHMS, "\"RES +1.0E+2,"},
        {REMOTE_FN_FOUR_WIRE_OHMS, parameters(100000, -1), FunctionManager::FN_OHMS, "\"FRES +1.0E+5,"},
        {REMOTE_FN_RF_POWER, parameters(-1, -1), FunctionManager::FN_RF_POWER, "\"POW\""},
    };
    for (Case const& c : cases) {
        EXPECT_GE(configured(c.function, c.param), 0) << c.text;
        ASSERT_TRUE(waitFor([&] { return isSettled(c.active); })) << c.text;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the answer begins with the expected text; anything else gives npos.
        EXPECT_EQ(configuration().rfind(c.text, 0), 0u) << configuration() << " for " << c.text;
    }
}

TEST_F(RemoteFunctionConfiguration, CodesItCannotConfigureAreNotSupported)
{
    // DC volts must be settled first, because the checks below take it as the function that has to
    // stay active.
    ASSERT_TRUE(waitFor([&] { return isSettled(FunctionManager::FN_DCV); }));
    for (REMOTE_FUNCTION function : {REMOTE_FN_DIGITIZE_VOLTAGE, REMOTE_FN_DIGITIZE_CURRENT, REMOTE_FN_SELF_TEST,
             REMOTE_FN_NONE}) {
        EXPECT_EQ(configured(function, parameters(-1, -1)), MR_NOT_SUPPORTED) << function;
    }
    // Without the 6170A's functions the function stays as it was.
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6130A);
    // RF power is accepted by the query test under the default model, so its refusal here comes
    // from the model switch.
    for (REMOTE_FUNCTION function : {REMOTE_FN_CAPACITANCE, REMOTE_FN_RF_POWER, REMOTE_FN_DCI_SHUNT}) {
        EXPECT_EQ(configured(function, parameters(-1, -1)), MR_NOT_SUPPORTED) << function;
        EXPECT_EQ(m_pFunctions->activePrimaryFunction(), FunctionManager::FN_DCV) << function;
    }
}

TEST_F(RemoteFunctionConfiguration, ATwoWirePrtRequestChangesTheSensingOfTheActiveFourWirePrt)
{
    EXPECT_GE(configured(REMOTE_FN_FOUR_WIRE_PRT, parameters(-1, -1)), 0);
    ASSERT_TRUE(waitFor([&] { return isSettled(FunctionManager::FN_PRT); }));
    // Without this precondition the two-wire check below could pass although the second request
    // changed nothing.
    ASSERT_EQ(PrtOperation::instance()->terminalSense(), OperationBase::FOUR_WIRE);

    EXPECT_GE(configured(REMOTE_FN_TWO_WIRE_PRT, parameters(-1, -1)), 0);
    ASSERT_TRUE(waitFor([&] { return isSettled(FunctionManager::FN_PRT); }));
    EXPECT_EQ(PrtOperation::instance()->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_EQ(configuration().rfind("\"TEMP:RTD ", 0), 0u) << configuration();
}

// The model with the inguard's confirmations played by the test.
class RemoteFunctionConfigurationBehindTheLock : public Testing::FunctionManagerTest
{
};

TEST_F(RemoteFunctionConfigurationBehindTheLock, IsRetriedOnceTheLockLiftsAndCompletes)
{
    // A function change in flight locks further changes.
    ASSERT_EQ(m_pManager->setAcv(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return m_pManager->isFunctionInterfaceLocked(); }));

    std::future<short> answer = configure(REMOTE_FN_DCI, parameters(1, -1));
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 1; }));
    // Turning the event loop gives a premature answer the chance to arrive; checking straight away
    // would prove little.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(isReady(answer)) << "the locked change keeps the request waiting";

    // Finishing the AC volts change lifts the lock, after which the queued request can run and
    // answer its waiting thread.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_GE(answer.get(), 0);
    EXPECT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCI; }));
}

// The inguard's range reports played one by one, in the order it sends them.
class RemoteFunctionConfigurationOfTheActiveFunction : public Testing::FunctionManagerTest
{
protected:
    // The inguard ranges asked for since the last call, in order.
    QList<uint8_t> takeRangeRequests()
    {
        QList<uint8_t> ranges;
        for (QString const& event : m_pInguard->takeEvents()) {
            // The prefix is six characters long, so "range 3" yields 3. Other events fetched by
            // the same call are dropped.
            if (event.startsWith(QStringLiteral("range ")))
                ranges.append(uint8_t(event.mid(6).toUInt()));
        }
        return ranges;
    }

    void reportRange(uint16_t inguardFunction, uint8_t range)
    {
        m_pManager->onHardwareRangeChangeAcknowledged(inguardFunction, InGuardMessage::HARDWARE_RANGE_STATUS{range, 0, 0, 0});
    }

    // Configures and answers every list sent on the way, a function change
    // included; returns the last range asked for.
    uint8_t configureAndAnswer(REMOTE_FUNCTION function, uint16_t inguardFunction)
    {
        std::future<short> answer = configure(function, parameters(1000, -1));
        uint8_t last = 0;
        // The condition doubles as the inguard: each poll moves the exchange one step on. A
        // transaction is completed only when the queue is empty, so not while the request itself
        // is still queued. Each range asked for is reported back unchanged. The loop ends when the
        // answer is there and the lock is open; with no range request the result stays 0.
        EXPECT_TRUE(waitFor([&] {
            if (m_pManager->isFunctionInterfaceLocked() && m_pManager->queuedActionCount() == 0)
                m_pInguard->completeTransaction();
            for (uint8_t range : takeRangeRequests()) {
                reportRange(inguardFunction, range);
                last = range;
            }
            return isReady(answer) && !m_pManager->isFunctionInterfaceLocked();
        })) << function;
        // The -1 makes a request that never answered fail this check as well.
        EXPECT_GE(isReady(answer) ? answer.get() : -1, 0) << function;
        return last;
    }
};

// Reports to lists sent before the request, its own ohms sense change among
// them, carry older ranges; only the answer to the request completes it.
TEST_F(RemoteFunctionConfigurationOfTheActiveFunction, CompletesWithTheReportOfItsOwnRange)
{
    struct Case {
        REMOTE_FUNCTION before;
        REMOTE_FUNCTION function;
        uint16_t inguardFunction;
        const char* text;
    };
    const Case cases[] = {
        {REMOTE_FN_DCV, REMOTE_FN_DCV, 1, "\"VOLT +1.0E+2,"},
        {REMOTE_FN_FOUR_WIRE_OHMS, REMOTE_FN_TWO_WIRE_OHMS, 5, "\"RES +1.0E+2,"},
    };
    for (Case const& c : cases) {
        // The setup request uses range 1000, so its last inguard range serves as the first
        // outdated report for the request for 100 that follows.
        QList<uint8_t> stale = {configureAndAnswer(c.before, c.inguardFunction)};
        DevorizeRanges const* pRanges = RemoteHelpers::mapToPrimaryRanges(c.function);
        // Reports carry inguard indexes, so the value 100 is mapped to its index in the function's
        // range table and from there to the inguard's index.
        const uint8_t own = pRanges->devorizeIndexToInguardIndex(pRanges->findDevorizeIndex(100));

        std::future<short> answer = configure(c.function, parameters(100, -1));
        // Requests are collected, unanswered, until the one for the range of 100 appears. Any sent
        // before it, such as those of a sense change, join the outdated ones.
        ASSERT_TRUE(waitFor([&] {
            stale.append(takeRangeRequests());
            return stale.contains(own);
        })) << c.text;
        stale.removeAll(own);
        for (uint8_t range : stale)
            reportRange(c.inguardFunction, range);
        // An empty queue shows that the request has been taken up, and the awaited range change
        // shows that the outdated reports did not complete it.
        ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 0; })) << c.text;
        EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_RANGE_CHANGE) << c.text;

        reportRange(c.inguardFunction, own);
        ASSERT_TRUE(waitFor([&] { return isReady(answer); })) << c.text;
        EXPECT_GE(answer.get(), 0) << c.text;
        std::future<std::string> text = queryConfiguration();
        ASSERT_TRUE(waitFor([&] { return text.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(text.get().rfind(c.text, 0), 0u) << c.text;
    }
}

} // namespace
