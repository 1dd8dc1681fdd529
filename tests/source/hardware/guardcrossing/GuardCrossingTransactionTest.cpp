#include "PortFixture.h"
#include "support/CommandTypes.h"
#include "support/FunctionManagerSingletons.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "InguardEncoder.h"
#include "guardcrossing/InGuardReplies.h"
#include "ThreadHandOver.h"
#include "setup/Capabilities.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Kestrune;
using Testing::typesOf;
using namespace Kestrune::simulation;
using Testing::GuardCrossingPortTest;

namespace {

TEST_F(GuardCrossingPortTest, NestedBracketsGiveOneList)
{
    port->onBeginHardwareUpdate();
    port->postMessage(InGuardMessage::payloadFromWord(1), FUNCTION_CHANGE_TOKEN);
    port->onBeginHardwareUpdate();
    port->postMessage(InGuardMessage::payloadFromWord(4), RANGE_CHANGE);
    port->onEndHardwareUpdate();
    EXPECT_EQ(port->queuedListCount() + (port->isBusy() ? 1u : 0u), 0u) << "the inner end closes nothing";
    port->onEndHardwareUpdate();
    ASSERT_TRUE(waitFor([&] { return transactions == 1 && !port->isBusy(); }));

    EXPECT_EQ(typesOf(received()),
              (QVector<unsigned short>{SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}));
    EXPECT_EQ(received().first().payload(), InGuardMessage::BEGIN_MARKER);
    EXPECT_EQ(received().last().payload(), InGuardMessage::END_MARKER);
    EXPECT_TRUE(port->isReadyForMeasurements());
    EXPECT_FALSE(port->isInFlight());
    EXPECT_FALSE(port->isBusy());
}

TEST_F(GuardCrossingPortTest, AnEndWithoutItsBeginClosesNothing)
{
    port->onEndHardwareUpdate();
    completeList({{RANGE_CHANGE, 1}});
    EXPECT_EQ(typesOf(received()), (QVector<unsigned short>{SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}));
}

TEST_F(GuardCrossingPortTest, RangeConfirmationCarriesTheFunctionOfItsList)
{
    QSignalSpy confirmed(port, &GuardCrossingPort::inguardRangesConfirmed);
    // Both lists wait in the ring together: the empty one's answer is
    // swallowed, the other's confirmed with its own function code.
    simulator.holdEndAcknowledgement(true);
    runList();
    runList({{FUNCTION_CHANGE_TOKEN, 3}, {RANGE_CHANGE, 5}});
    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(waitFor([&] { return transactions == 2 && confirmed.size() == 1; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).value<uint16_t>(), 3);
    auto const status = confirmed.at(0).at(1).value<InGuardMessage::HARDWARE_RANGE_STATUS>();
    EXPECT_EQ(status.rangeIndex, 5);
}

// The inguard reports its range at the end of every list. A report that
// comes while a later list waits in the ring, or is still being built, says
// nothing of the range the readings after that list are taken on (the later
// list may choose another): only the last list's report reaches the queue,
// whose gate holds readings back until the range they are taken on is
// confirmed.
TEST_F(GuardCrossingPortTest, OnlyTheLastListsRangeReportConfirmsTheRange)
{
    QSignalSpy reports(port, &GuardCrossingPort::inguardRangesConfirmed);
    for (bool isLaterListClosed : {true, false}) {
        SCOPED_TRACE(isLaterListClosed ? "later list in the ring" : "later list being built");
        completeList({{RANGE_CHANGE, 1}});
        ASSERT_TRUE(waitFor([&] { return sink->confirmedRanges.endsWith(1); }));
        sink->confirmedRanges.clear();
        reports.clear();

        simulator.holdEndAcknowledgement(true);
        const int before = received().size();
        runList({{RANGE_CHANGE, 2}});
        ASSERT_TRUE(waitForReceived(before + 3));
        port->onBeginHardwareUpdate();
        port->postMessage(InGuardMessage::payloadFromWord(3), RANGE_CHANGE);
        if (isLaterListClosed)
            port->onEndHardwareUpdate();
        simulator.releaseHeldEndAcknowledgement();
        ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
        EXPECT_EQ(reports.at(0).at(1).value<InGuardMessage::HARDWARE_RANGE_STATUS>().rangeIndex, 2);
        EXPECT_TRUE(sink->confirmedRanges.isEmpty()) << "the range of the list before the last one";

        if (!isLaterListClosed)
            port->onEndHardwareUpdate();
        simulator.holdEndAcknowledgement(false);
        ASSERT_TRUE(waitFor([&] { return reports.size() == 2; }));
        EXPECT_EQ(sink->confirmedRanges, QVector<uint8_t>{3});
    }
}

TEST_F(GuardCrossingPortTest, ZeroAbortListIsNeverEmpty)
{
    QSignalSpy confirmed(port, &GuardCrossingPort::inguardRangesConfirmed);
    port->onBeginHardwareUpdate();
    port->onHardwareUpdateForZeroAbort();
    ASSERT_TRUE(confirmed.wait(5000));
    EXPECT_EQ(typesOf(received()), (QVector<unsigned short>{SEND_BEGIN_TOKEN, SEND_END_TOKEN}));
}

TEST_F(GuardCrossingPortTest, ReadingsDuringAListAreDroppedAndAfterItQueued)
{
    completeList();
    // The inguard answers a command of the list with a reading.
    simulator.setHandler(APERTURE_TIME, [](InGuardMessage const&, QByteArray const&) {
        return InguardEncoder::real(SINGLE_READING, 7.0);
    });
    port->onBeginHardwareUpdate();
    port->postMessage(InGuardMessage::payloadFromDouble(0.1), APERTURE_TIME);
    simulator.setReadingValues(3.0, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(100));
    simulator.setStreaming(true);
    port->onEndHardwareUpdate();

    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 10; }));
    EXPECT_FALSE(sink->readings.contains(7.0));
    EXPECT_EQ(sink->readings.count(3.0), sink->readings.size());
}

TEST_F(GuardCrossingPortTest, LiveCommandWaitsForResponseEnd)
{
    std::atomic<bool> isReleased{false};
    std::atomic<bool> cameBeforeRelease{false};
    simulator.setHandler(MODEL_NUMBER_QUERY, [&](InGuardMessage const&, QByteArray const&) {
        cameBeforeRelease = !isReleased;
        return InguardEncoder::word(MODEL_NUMBER_RESPONSE, 2);
    });
    QSignalSpy model(port, &GuardCrossingPort::modelNumberResponse);
    simulator.holdEndAcknowledgement(true);
    runList({{RANGE_CHANGE, 1}});
    ASSERT_TRUE(waitForReceived(3));
    ASSERT_TRUE(port->isInFlight());

    port->sendMessage(InGuardMessage::PAYLOAD{}, MODEL_NUMBER_QUERY);
    runList({{RANGE_CHANGE, 2}});
    EXPECT_FALSE(simulator.waitForCommands(2 + 4, std::chrono::milliseconds(200)));
    isReleased = true;
    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(model.wait(5000));
    ASSERT_TRUE(waitFor([&] { return transactions == 2; }));

    EXPECT_FALSE(cameBeforeRelease);
    EXPECT_EQ(typesOf(received()),
              (QVector<unsigned short>{SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN, MODEL_NUMBER_QUERY,
                                       SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}));
}

// A live command follows every list closed before it, whether that list has
// yet to start or waits behind the one in flight: a list's end would undo a
// trigger that reached the inguard first.
TEST_F(GuardCrossingPortTest, ALiveCommandFollowsTheListsClosedBeforeIt)
{
    runList({});
    port->sendMessage(InGuardMessage::payloadFromWord(0), MODEL_NUMBER_QUERY);
    ASSERT_TRUE(waitForReceived(3));
    ASSERT_TRUE(waitFor([&] { return transactions == 1; }));
    EXPECT_EQ(typesOf(received()), (QVector<unsigned short>{SEND_BEGIN_TOKEN, SEND_END_TOKEN, MODEL_NUMBER_QUERY}));

    simulator.holdEndAcknowledgement(true);
    runList({{RANGE_CHANGE, 1}});
    ASSERT_TRUE(waitForReceived(6));
    ASSERT_TRUE(port->isInFlight());
    runList({});
    port->sendMessage(InGuardMessage::payloadFromWord(0), MODEL_NUMBER_QUERY);
    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(waitForReceived(9));
    ASSERT_TRUE(waitFor([&] { return transactions == 3; }));
    EXPECT_EQ(typesOf(received().mid(3)), (QVector<unsigned short>{SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN,
                                                                  SEND_BEGIN_TOKEN, SEND_END_TOKEN, MODEL_NUMBER_QUERY}));
}

TEST_F(GuardCrossingPortTest, WorkWaitsForTheLineToSettleWithoutHoldingTheThread)
{
    const int before = simulator.receivedCommands().size();
    QSignalSpy ready(port, &GuardCrossingPort::communicationsReady);
    port->setSettleTime(300);
    ASSERT_TRUE(port->initialize());
    port->startComms();
    runList({{FUNCTION_CHANGE_TOKEN, 1}});
    port->sendMessage(InGuardMessage::payloadFromWord(0), MODEL_NUMBER_QUERY);

    // The thread goes on with its events meanwhile; only the resynchronising
    // list has gone out.
    bool hasRun = false;
    QTimer::singleShot(0, port, [&hasRun] { hasRun = true; });
    ASSERT_TRUE(waitFor([&] { return hasRun; }));
    EXPECT_TRUE(port->isSettling());
    ASSERT_TRUE(simulator.waitForCommands(before + 2, std::chrono::seconds(5)));
    EXPECT_EQ(typesOf(simulator.receivedCommands().mid(before)),
        QVector<unsigned short>({SEND_BEGIN_TOKEN, SEND_END_TOKEN}));

    // Then the list, and the live command after it; the answers to the
    // resynchronising list were thrown away, so one transaction completes.
    ASSERT_TRUE(waitFor([&] { return transactions == 1 && simulator.receivedCommands().size() == before + 6; }));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(typesOf(simulator.receivedCommands().mid(before + 2)),
        QVector<unsigned short>({SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN, MODEL_NUMBER_QUERY}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GuardCrossingPortTest, OperationCompleteWaitsForTheEndOfTheLastList)
{
    QSignalSpy acknowledged(port, &GuardCrossingPort::operationCompleteAcknowledged);
    port->sendMessage(InGuardMessage::PAYLOAD{}, OPERATION_COMPLETE_TOKEN);
    EXPECT_EQ(acknowledged.size(), 1) << "idle: acknowledged at once";

    simulator.holdEndAcknowledgement(true);
    runList({{RANGE_CHANGE, 1}});
    runList({{RANGE_CHANGE, 2}});
    port->sendMessage(InGuardMessage::PAYLOAD{}, OPERATION_COMPLETE_TOKEN);
    ASSERT_TRUE(waitForReceived(3));
    EXPECT_EQ(acknowledged.size(), 1);
    // The second list's end token is out and its answer awaited: the ring
    // and both lists are empty, yet the list has not ended.
    simulator.holdEndAcknowledgement(false);
    simulator.holdEndAcknowledgement(true);
    ASSERT_TRUE(waitFor([&] { return transactions == 1; }));
    ASSERT_TRUE(waitForReceived(6));
    port->sendMessage(InGuardMessage::PAYLOAD{}, OPERATION_COMPLETE_TOKEN);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(acknowledged.size(), 1);

    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(acknowledged.wait(5000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(acknowledged.size(), 3) << "two requests while busy, each its own acknowledgement";
    EXPECT_EQ(transactions, 2);
    EXPECT_FALSE(typesOf(received()).contains(OPERATION_COMPLETE_TOKEN)) << "never sent";
}

TEST_F(GuardCrossingPortTest, TheRingHoldsSixtyThreeListsAndReportsTheNext)
{
    QSignalSpy failed(port, &GuardCrossingPort::transactionFailed);
    simulator.holdEndAcknowledgement(true);
    runList({{RANGE_CHANGE, 0}});
    ASSERT_TRUE(waitForReceived(3));
    for (quint32 i = 1; i <= 64; ++i)
        runList({{RANGE_CHANGE, i}});
    EXPECT_EQ(port->queuedListCount(), 63u);
    EXPECT_EQ(errors, QList<short>{GuardCrossingPort::LIST_RING_FULL_ERROR});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<short>(), GuardCrossingPort::LIST_RING_FULL_ERROR);
    EXPECT_EQ(failed.at(0).at(1).value<QVector<quint16>>(),
              (QVector<quint16>{SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}))
        << "the lost list's commands";

    // The lists drain one by one, each a few rounds of the wait's loop: the
    // deadline holds for each list, not for all of them.
    simulator.holdEndAcknowledgement(false);
    for (int done = transactions; done < 64; done = transactions)
        ASSERT_TRUE(waitFor([&] { return transactions > done; })) << done << " lists completed";
    ASSERT_TRUE(waitFor([&] { return !port->isBusy(); }));
    EXPECT_EQ(transactions, 64);
    const QVector<InGuardMessage> commands = received();
    EXPECT_EQ(commands.size(), 64 * 3);
    EXPECT_EQ(commands.at(commands.size() - 2).payloadAsWord(), 63) << "the 64th closed while in flight is lost";
}

TEST_F(GuardCrossingPortTest, AnInguardStatusIsReportedAndTheNextListRuns)
{
    simulator.setHandler(SEND_END_TOKEN, [](InGuardMessage const&, QByteArray const&) {
        return InguardEncoder::word(RESPONSE_END, 3);
    });
    completeList({{RANGE_CHANGE, 1}});
    EXPECT_EQ(errors, QList<short>{-22463});
}

struct LIVE_ANSWER_CASE
{
    const char* name;
    quint16 answer;
    int acknowledgements;
    bool isSuccess;
    int runStopState; // -1: none
    bool isEndOfData;
};

class LiveTriggerAnswers : public GuardCrossingPortTest, public testing::WithParamInterface<LIVE_ANSWER_CASE>
{
};

TEST_P(LiveTriggerAnswers, BecomeAcknowledgementsAndRunStopStates)
{
    LIVE_ANSWER_CASE const& row = GetParam();
    QSignalSpy acknowledged(port, &GuardCrossingPort::triggerAcknowledged);
    QSignalSpy runStop(port, &GuardCrossingPort::runStopStateChange);
    QSignalSpy endOfData(port, &GuardCrossingPort::noMoreDigitizedData);
    QSignalSpy model(port, &GuardCrossingPort::modelNumberResponse);
    inguardSays(InguardEncoder::word(TRIGGER_LIVE_RESPONSE, row.answer) + InguardEncoder::word(MODEL_NUMBER_RESPONSE, 2));
    ASSERT_TRUE(model.wait(5000));

    ASSERT_EQ(acknowledged.size(), row.acknowledgements);
    if (row.acknowledgements == 1) {
        EXPECT_EQ(acknowledged.at(0).at(0).toBool(), row.isSuccess);
    }
    ASSERT_EQ(runStop.size(), row.runStopState < 0 ? 0 : 1);
    if (row.runStopState >= 0) {
        EXPECT_EQ(runStop.at(0).at(0).value<uint16_t>(), row.runStopState);
    }
    EXPECT_EQ(endOfData.size(), row.isEndOfData ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GuardCrossingPort, LiveTriggerAnswers,
                         testing::Values(LIVE_ANSWER_CASE{"bus", 0x0003, 1, true, -1, false},
                                         LIVE_ANSWER_CASE{"bus_failed", 0x8003, 1, false, -1, false},
                                         LIVE_ANSWER_CASE{"immediate", 0x0004, 1, true, 4, false},
                                         LIVE_ANSWER_CASE{"reading_failed", 0x800F, 1, false, 15, false},
                                         LIVE_ANSWER_CASE{"continuous_on", 0x0005, 0, true, 5, false},
                                         LIVE_ANSWER_CASE{"abort_always_succeeds", 0x8007, 1, true, -1, false},
                                         LIVE_ANSWER_CASE{"run_stop", 0x0002, 0, true, -1, true},
                                         LIVE_ANSWER_CASE{"trigger_key", 0x0001, 0, true, -1, false},
                                         LIVE_ANSWER_CASE{"unknown", 0x0011, 0, true, -1, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// The model side as the I/O manager connects it: the port's acknowledgements
// reach the function manager as queued signals.
class PortWithFunctionManager : public GuardCrossingPortTest
{
protected:
    void SetUp() override
    {
        GuardCrossingPortTest::SetUp();
        manager = Testing::createFunctionManager();
        QObject::connect(port, &GuardCrossingPort::transactionComplete, manager,
                         &FunctionManager::onIoTransactionComplete, Qt::QueuedConnection);
        QObject::connect(port, &GuardCrossingPort::transactionFailed, manager,
                         &FunctionManager::onIoTransactionFailed, Qt::QueuedConnection);
    }

    void TearDown() override
    {
        Testing::deleteFunctionManager();
        GuardCrossingPortTest::TearDown();
    }

    bool isLocked() const
    {
        return manager->isFunctionInterfaceLocked() || FrontPanelManager::areFrontPanelKeysLocked();
    }

    FunctionManager* manager = nullptr;
};

TEST_F(PortWithFunctionManager, TheFirstAnswerGivesTheInguardVersions)
{
    simulator.setVersions(0x00020003, 0x00040005);
    completeList();
    simulator.setVersions(0x00090009, 0x00090009);
    completeList();
    EXPECT_EQ(port->inguardVersion(), 0x00020003u);
    EXPECT_EQ(Capabilities::instance()->inGuardVersion(), QStringLiteral("2.03"));
    EXPECT_EQ(Capabilities::instance()->inGuardFpgaVersion(), QStringLiteral("4.05"));
}

struct TIMEOUT_CASE
{
    const char* name;
    short error;
    std::function<void(InguardSimulator&)> misbehave;
    // The last command the port sends before it waits in vain; answers
    // before it come in their own time.
    unsigned short lastSent;
};

class AcknowledgementTimeouts : public PortWithFunctionManager, public testing::WithParamInterface<TIMEOUT_CASE>
{
};

TEST_P(AcknowledgementTimeouts, GiveTheirErrorAndReleaseTheLocks)
{
    QSignalSpy model(port, &GuardCrossingPort::modelNumberResponse);
    QSignalSpy failed(port, &GuardCrossingPort::transactionFailed);
    FrontPanelManager::lockFrontPanelKeys();
    manager->lockFunctionChanges();
    GetParam().misbehave(simulator);

    const int before = received().size();
    runList({{FUNCTION_CHANGE_TOKEN, 1}}, true);
    port->sendMessage(InGuardMessage::PAYLOAD{}, MODEL_NUMBER_QUERY);
    ASSERT_TRUE(waitFor([&] { return typesOf(received().mid(before)).contains(GetParam().lastSent); }));
    port->setAcknowledgeTimeout(50);
    ASSERT_TRUE(waitFor([&] { return !isLocked(); }));
    EXPECT_EQ(errors, QList<short>{GetParam().error});
    EXPECT_FALSE(port->isInFlight());
    EXPECT_FALSE(port->isBusy());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(1).value<QVector<quint16>>(),
              (QVector<quint16>{SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN}))
        << "the given-up list's commands, taken whole although partly sent";

    // The inguard answers again: the held query went out with the time-out,
    // and the next list completes as usual.
    simulator.setSilent(false);
    simulator.holdEndAcknowledgement(false);
    ASSERT_TRUE(waitFor([&] { return typesOf(received()).contains(MODEL_NUMBER_QUERY); }));
    // A late answer to the abandoned list is read before the next list starts.
    QSignalSpy lineFrequency(port, &GuardCrossingPort::lineFrequencyResponse);
    inguardSays(InguardEncoder::word(LINE_FREQUENCY_RESPONSE, 50));
    ASSERT_TRUE(lineFrequency.wait(5000));
    port->setAcknowledgeTimeout(GuardCrossingPort::ACKNOWLEDGE_TIMEOUT_MS);
    completeList({{RANGE_CHANGE, 1}});
    EXPECT_EQ(errors.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    GuardCrossingPort, AcknowledgementTimeouts,
    testing::Values(
        TIMEOUT_CASE{"ready_not_received", -22473, [](InguardSimulator& s) { s.setSilent(true); }, SEND_BEGIN_TOKEN},
        TIMEOUT_CASE{"complete_not_received", -22472, [](InguardSimulator& s) { s.holdEndAcknowledgement(true); },
                     SEND_END_TOKEN}),
    [](auto const& info) { return std::string(info.param.name); });

// After an end time-out the inguard's late RESPONSE_END of the abandoned list
// arrives just before the next list's begin answer (in order, but late), or
// the next begin answer is lost altogether.
class LateAnswers : public GuardCrossingPortTest
{
protected:
    void SetUp() override
    {
        GuardCrossingPortTest::SetUp();
        QObject::connect(port, &GuardCrossingPort::transactionFailed, port, [this](short code) { failed.append(code); });
    }

    // The begin answer comes in its own time; the end's is held until the
    // short time-out has passed.
    void abandonAListAtItsEnd()
    {
        simulator.holdEndAcknowledgement(true);
        const int before = received().size();
        runList({{RANGE_CHANGE, 1}});
        ASSERT_TRUE(waitFor([&] { return typesOf(received().mid(before)).contains(SEND_END_TOKEN); }));
        port->setAcknowledgeTimeout(50);
        ASSERT_TRUE(waitFor([this] { return failed.size() == 1; }));
        ASSERT_EQ(errors, QList<short>{-22472});
    }

    // The next begin token first lets the held end out, then is answered
    // (or not).
    void answerTheNextBegin(bool isAnswered)
    {
        simulator.setHandler(SEND_BEGIN_TOKEN, [this, isAnswered](InGuardMessage const&, QByteArray const&) {
            simulator.holdEndAcknowledgement(false);
            return isAnswered ? InguardEncoder::message(RESPONSE_BEGIN, InGuardMessage::payloadFromWords(1, 1))
                              : QByteArray();
        });
    }

    QList<short> failed;
};

TEST_F(LateAnswers, ALateEndCompletesNoOtherList)
{
    abandonAListAtItsEnd();
    answerTheNextBegin(true);
    port->setAcknowledgeTimeout(2000);
    QVector<unsigned short> sentAtCompletion;
    QObject::connect(port, &GuardCrossingPort::transactionComplete, port, [&] {
        sentAtCompletion = typesOf(received());
    });
    const int before = received().size();
    runList({{RANGE_CHANGE, 2}});
    ASSERT_TRUE(waitFor([&] { return transactions == 1; }));

    EXPECT_EQ(sentAtCompletion.mid(before),
              (QVector<unsigned short>{SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}))
        << "complete only when its own end is acknowledged";
    EXPECT_TRUE(port->isReadyForMeasurements());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(errors, QList<short>{-22472});
}

TEST_F(LateAnswers, ALostBeginAfterALateEndIsReported)
{
    abandonAListAtItsEnd();
    answerTheNextBegin(false);
    runList({{RANGE_CHANGE, 2}});
    ASSERT_TRUE(waitFor([&] { return failed.size() == 2 && !port->isBusy(); }));
    EXPECT_EQ(errors, (QList<short>{-22472, -22473}));
    EXPECT_EQ(transactions, 0);
    EXPECT_FALSE(port->isInFlight());
}

TEST_F(GuardCrossingPortTest, ReadingsFlowAgainAfterAMissedEnd)
{
    completeList();
    ASSERT_TRUE(waitFor([&] { return !sink->confirmedRanges.isEmpty(); }));
    sink->confirmedRanges.clear();
    // The list's end is acknowledged too late to count, while the inguard
    // goes back to measuring.
    simulator.setHandler(RANGE_CHANGE, [this](InGuardMessage const&, QByteArray const&) {
        simulator.dropAcknowledgements(1);
        return QByteArray();
    });
    simulator.setReadingValues(4.0, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(1000));
    simulator.setStreaming(true);
    const int before = received().size();
    runList({{RANGE_CHANGE, 1}});
    // Short only for the end's answer, which never comes.
    ASSERT_TRUE(waitFor([&] { return typesOf(received().mid(before)).contains(SEND_END_TOKEN); }));
    port->setAcknowledgeTimeout(50);
    ASSERT_TRUE(waitFor([&] { return errors.contains(-22472); }));
    EXPECT_TRUE(waitFor([&] { return sink->readings.contains(4.0); })) << "one missed answer froze the readings";
    EXPECT_EQ(sink->confirmedRanges, QVector<uint8_t>{1}) << "the range of the list whose end went unanswered";
}

// The answer to a trigger goes missing on the link: the trigger went out, so
// once the inguard's answer time has passed it counts as answered (the run
// goes on; its readings tell whether the inguard took it), with the link
// error. An answer that comes in its time is no loss.
TEST_F(GuardCrossingPortTest, ALostTriggerAnswerCountsAsGivenOnceItsTimeHasPassed)
{
    completeList();
    // Read on the simulator's thread.
    std::atomic<bool> isAnswering{false};
    simulator.setHandler(LIVE_TRIGGER, [&isAnswering](InGuardMessage const& command, QByteArray const&) {
        return isAnswering ? InguardEncoder::word(TRIGGER_LIVE_RESPONSE, command.payloadAsWord()) : QByteArray();
    });
    QSignalSpy acknowledged(port, &GuardCrossingPort::triggerAcknowledged);
    QSignalSpy runStop(port, &GuardCrossingPort::runStopStateChange);
    const int runsEnded = sink->endedTriggerRuns;
    port->setAcknowledgeTimeout(50);
    constexpr quint32 IMMEDIATE = 4;
    port->sendMessage(InGuardMessage::payloadFromWord(IMMEDIATE), LIVE_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return acknowledged.size() == 1; }));
    EXPECT_TRUE(acknowledged.at(0).at(0).toBool());
    ASSERT_EQ(runStop.size(), 1);
    EXPECT_EQ(runStop.at(0).at(0).value<uint16_t>(), IMMEDIATE);
    EXPECT_EQ(errors, QList<short>{-22472});
    EXPECT_EQ(sink->endedTriggerRuns, runsEnded) << "the run goes on";

    isAnswering = true;
    port->setAcknowledgeTimeout(GuardCrossingPort::ACKNOWLEDGE_TIMEOUT_MS);
    port->sendMessage(InGuardMessage::payloadFromWord(IMMEDIATE), LIVE_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return acknowledged.size() == 2; }));
    EXPECT_EQ(errors.size(), 1);
}

// The answers the inguard owes after a list's end go missing: its ranges,
// and after a function change the start of the new function's readings. The
// settings are in force (the end was acknowledged), the range they measure
// on, or whether the function started, is not known. Once the answer time
// has passed the port is out of step, the run ends, and what waits for those
// answers goes on: a change waiting for the ranges of the last list, a
// function change waiting for its start (it waited for the remote action's
// limit). An empty list's ranges nobody waits for. The next list that
// brings its answers puts the port back in step.
TEST_F(GuardCrossingPortTest, LostListAnswersLeaveThePortOutOfStepOnceTheirTimeHasPassed)
{
    completeList();
    InGuardMessage::HARDWARE_RANGE_STATUS ranges{};
    ranges.rangeIndex = 2;
    bool isReporting = false;
    bool isStarting = false;
    simulator.setHandler(SEND_END_TOKEN, [&](InGuardMessage const&, QByteArray const&) {
        return InguardEncoder::word(RESPONSE_END, 0)
               + (isReporting ? InguardEncoder::word(CHANGE_RANGE, InGuardReplies::packRangeStatus(ranges))
                              : QByteArray())
               + (isStarting ? InguardEncoder::real(TIMESTAMP_START, 1.0) : QByteArray());
    });
    QSignalSpy lost(port, &GuardCrossingPort::inguardRangesLost);
    QSignalSpy started(port, &GuardCrossingPort::functionChangeCompleteAcknowledged);
    port->setAcknowledgeTimeout(50);
    const QList<QPair<unsigned short, quint32>> functionChange = {{FUNCTION_CHANGE_TOKEN, 3}, {RANGE_CHANGE, 2}};
    const struct
    {
        const char* name;
        QList<QPair<unsigned short, quint32>> commands;
        bool isReporting;
        int rangesLost;
        int functionsLetGo;
    } rows[] = {
        {"a change", {{RANGE_CHANGE, 2}}, false, 1, 0},
        {"an empty list", {}, false, 0, 0},
        {"a function change whose start is lost", functionChange, true, 0, 1},
        {"a function change that loses both", functionChange, false, 1, 1},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        lost.clear();
        started.clear();
        errors.clear();
        isReporting = row.isReporting;
        const int runsEnded = sink->endedTriggerRuns;
        runList(row.commands);
        ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
        EXPECT_EQ(errors, QList<short>{-22472});
        EXPECT_EQ(lost.size(), row.rangesLost);
        EXPECT_EQ(started.size(), row.functionsLetGo);
        EXPECT_TRUE(port->isOutOfStep());
        EXPECT_GT(sink->endedTriggerRuns, runsEnded);
    }

    isReporting = true;
    isStarting = true;
    errors.clear();
    started.clear();
    sink->confirmedRanges.clear();
    completeList(functionChange);
    EXPECT_FALSE(port->isOutOfStep());
    EXPECT_TRUE(waitFor([&] { return sink->confirmedRanges == QVector<uint8_t>{2} && started.size() == 1; }));
    EXPECT_TRUE(errors.isEmpty());
}

TEST(GuardCrossingPortClosed, ListsFailAtOnceAndLeaveNothingBusy)
{
    Testing::TemporaryRoot root; // no "/dev/ttyS2" in it
    GuardCrossingPort port(QSharedPointer<Testing::RecordingSink>::create());
    ASSERT_FALSE(port.initialize());
    QSignalSpy failed(&port, &GuardCrossingPort::transactionFailed);
    QSignalSpy acknowledged(&port, &GuardCrossingPort::operationCompleteAcknowledged);

    port.onBeginHardwareUpdate();
    port.postMessage(InGuardMessage::payloadFromWord(1), RANGE_CHANGE);
    port.onEndHardwareUpdate();
    port.gotoNeutralMode();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(0).at(0).value<short>(), -22475);
    EXPECT_EQ(failed.at(1).at(0).value<short>(), -22475);
    EXPECT_FALSE(port.isBusy());
    EXPECT_EQ(port.queuedListCount(), 0u);

    port.sendMessage(InGuardMessage::PAYLOAD{}, OPERATION_COMPLETE_TOKEN);
    EXPECT_EQ(acknowledged.size(), 1);
}

TEST_F(PortWithFunctionManager, AcknowledgementsReachTheFunctionManagerFromTheIoThread)
{
    // The port lives on a thread of its own, as under the I/O manager.
    QThread ioThread;
    port->setParent(nullptr);
    port->moveToThread(&ioThread);
    QObject receiver;
    QList<QPair<uint16_t, quint8>> confirmations;
    QObject::connect(port, &GuardCrossingPort::inguardRangesConfirmed, &receiver,
                     [&](uint16_t function, InGuardMessage::HARDWARE_RANGE_STATUS status) {
                         confirmations.append({function, status.rangeIndex});
                     });
    QObject::connect(port, &GuardCrossingPort::functionChangeCompleteAcknowledged, manager,
                     &FunctionManager::onFunctionChangeCompleteAcknowledged);
    ioThread.start();

    FrontPanelManager::lockFrontPanelKeys();
    manager->lockFunctionChanges();
    QMetaObject::invokeMethod(port, [this] { runList({{FUNCTION_CHANGE_TOKEN, 2}, {RANGE_CHANGE, 6}}, true); });
    ASSERT_TRUE(waitFor([&] { return !confirmations.isEmpty() && !isLocked(); }));
    EXPECT_EQ(confirmations, (QList<QPair<uint16_t, quint8>>{{2, 6}}));

    invokeBlocking(port, [this] { port->moveToThread(QCoreApplication::instance()->thread()); });
    ioThread.quit();
    ioThread.wait();
}

} // namespace
