/*
 * Builds a test bench in which a real I/O manager talks through a pseudo terminal to a simulated
 * inguard, in three stages. The base stage wires the parts and leaves the manager's thread
 * unstarted, the relay stage installs the model's instances and runs start-up, and the running
 * stage also enables DC volts. Signals of the manager land in counters and vectors that change
 * while waitFor processes events on the test thread. The list checks poll the simulator's record
 * of received commands, delimited by begin and end tokens, until it matches or the deadline
 * passes.
 */
#include "IoManagerFixture.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "PromptEvent.h"
#include "ThreadHandOver.h"
#include "guardcrossing/InGuardCommands.h"
#include "support/Deadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using namespace Kestrune;

namespace Testing {

namespace {

// The command lists among `messages` whose end token has arrived, each
// without its begin and end tokens.
QVector<QVector<QByteArray>> listsOf(QVector<InGuardMessage> const& messages)
{
    // Commands outside a begin/end pair are skipped. If the messages start in the middle of a
    // list, as they can after mid(before), the rest of that list and its end token add nothing.
    QVector<QVector<QByteArray>> lists;
    QVector<QByteArray> list;
    bool isInList = false;
    for (InGuardMessage const& message : messages) {
        if (message.isSendBeginToken()) {
            // A begin token while a list is still open drops what was gathered, so an unfinished
            // list is not merged with the next one.
            list.clear();
            isInList = true;
        } else if (message.type() == SEND_END_TOKEN) {
            if (isInList)
                lists.append(list);
            isInList = false;
        } else if (isInList) {
            list.append(message.bytes());
        }
    }
    return lists;
}

::testing::AssertionResult showLists(QVector<QVector<QByteArray>> const& lists)
{
    auto failure = ::testing::AssertionFailure() << "the lists were:";
    for (QVector<QByteArray> const& list : lists) {
        failure << "\n  list:";
        for (QByteArray const& bytes : list)
            failure << "\n    " << bytes.toHex(' ').toStdString();
    }
    return failure;
}

} // namespace

// The order matters: the device link and the running simulator must be there before a test starts
// the manager's thread, because the port writes as soon as it opens.
void IoManagerTest::SetUp()
{
    ASSERT_TRUE(terminal.isOpen());
    const QString device = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(device).absolutePath());
    ASSERT_TRUE(QFile::link(terminal.slavePath(), device));
    simulator.start();

    // Recorders are attached before the flush, and the flush keeps errors left in process-wide
    // state by an earlier test out of this one.
    InstrumentException::attach(&screen);
    PromptEvent::attach(&screen);
    InstrumentException::flushPendingFatalErrors();
    InstrumentException::flushPendingNonFatalErrors();
    postClearError();

    capabilities = new Capabilities;
    // The instance pointer is set before the manager is created and cleared after it is deleted,
    // so it covers the manager's whole life.
    Capabilities::m_pInstance = capabilities;
    io = new IoManager;
    // With receiver as context, a signal emitted on the manager's thread is queued to the test
    // thread. The counters therefore need no lock, but they stand still unless the event loop
    // runs.
    QObject::connect(io, &IoManager::continueInitialization, &receiver, [this] { ++continued; });
    QObject::connect(io, &IoManager::initializationComplete, &receiver, [this] { ++completed; });
    QObject::connect(io, &IoManager::readingComplete, &receiver, [this] { ++readingsCompleted; });
    QObject::connect(io, &IoManager::primaryReadingChanged, &receiver,
                     [this](double value, uint8_t) { primaryReadings.append(value); });
    QObject::connect(io, &IoManager::triggerStateChange, &receiver,
                     [this](uint16_t word) { triggerStates.append(word); });
    QObject::connect(io, &IoManager::externalRefClockWarning, &receiver,
                     [this](bool status) { referenceClockWarnings.append(status); });
}

void IoManagerTest::TearDown()
{
    // The manager goes first, while the capabilities, the simulator and the attached screen it may
    // still use exist.
    delete io;
    Capabilities::m_pInstance = nullptr;
    delete capabilities;
    simulator.stop();
    PromptEvent::detach();
    InstrumentException::attach(nullptr);
}

bool IoManagerTest::waitFor(std::function<bool()> const& condition)
{
    // The wait processes events between polls, which is what delivers the queued signals. The
    // condition runs many times, so it must be repeatable.
    return QTest::qWaitFor(condition, EVENT_DEADLINE_MS);
}

void IoManagerTest::startThread()
{
    io->startThread();
    ASSERT_TRUE(waitFor([this] { return continued == 1; }));
}

void IoManagerTest::startUp()
{
    startThread();
    // Posted instead of called, so that the step runs on the manager's thread. The test for
    // exactly 1 would also fail if the signal came twice.
    postCall(io, &IoManager::onContinueInitialization);
    ASSERT_TRUE(waitFor([this] { return completed == 1; }));
}

void IoManagerTest::onIoThread(std::function<void()> const& call)
{
    invokeBlocking(io, call);
}

bool IoManagerTest::waitUntilReadingsCount()
{
    return waitFor([this] {
        bool isReady = false;
        // The port is asked on its own thread. The call blocks until isReady is written, so
        // capturing the local by reference is sound.
        onIoThread([&] { isReady = io->port()->isReadyForMeasurements(); });
        return isReady;
    });
}

void IoManagerTest::inguardSays(QByteArray const& bytes)
{
    // The handler runs after this method has returned, so it holds its own copy of the bytes. They
    // need not be a temperature: tests pass trigger words here, and the request below merely
    // prompts the inguard to speak.
    simulator.setHandler(INGUARD_TEMPERATURE_QUERY, [bytes](InGuardMessage const&, QByteArray const&) { return bytes; });
    postCall(io, &IoManager::onInguardTemperatureRequest);
}

QVector<InGuardMessage> IoManagerTest::received() const
{
    // Positions taken from this result already leave out the resynchronising commands: with 5
    // commands received it holds the last 3, and with 2 or fewer it is empty.
    return simulator.receivedCommands().mid(RESYNCHRONISING_COMMANDS);
}

void IoManagerRelays::SetUp()
{
    // The base comes first because it creates io. The instances are then set before the thread
    // starts, and the function manager is initialized between the thread's start and the rest of
    // start-up.
    IoManagerTest::SetUp();
    AccessControl::m_pInstance = &accessControl;
    HighSpeed::m_pInstance = &highSpeed;
    FrontPanelEvents::m_pInstance = &keyFilter;
    FrontPanelManager::m_pInstance = &frontPanel;
    FunctionManager::m_pInstance = &functions;
    IoManager::m_pInstance = io;
    TriggerOutput::m_pInstance = &triggerOutput;
    startThread();
    functions.initialize();
    postCall(io, &IoManager::onContinueInitialization);
    ASSERT_TRUE(waitFor([this] { return completed == 1; }));
}

void IoManagerRelays::TearDown()
{
    // The base deletes the manager while the model's instances are still set. The pointers are
    // cleared afterwards, and the objects themselves are members that outlive both steps.
    IoManagerTest::TearDown();
    FunctionManager::m_pInstance = nullptr;
    IoManager::m_pInstance = nullptr;
    TriggerOutput::m_pInstance = nullptr;
    FrontPanelManager::m_pInstance = nullptr;
    FrontPanelEvents::m_pInstance = nullptr;
    HighSpeed::m_pInstance = nullptr;
    AccessControl::m_pInstance = nullptr;
}

TriggerSetupOperation* IoManagerRelays::triggerSetup() const
{
    return TriggerSetupOperation::instance();
}

void IoManagerRelays::restoreLastFunction()
{
    functions.unlockFunctionChanges();
    ASSERT_EQ(functions.gotoLastPrimaryFunction(), MR_OK);
    // DC volts is active before its list goes out: tests count what is sent
    // after the whole list, and readings streamed after it.
    const QByteArray dcv = commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_VOLTAGE);
    ASSERT_TRUE(waitFor([&] {
        if (functions.activePrimaryFunction() != FunctionManager::FN_DCV || functions.isFunctionInterfaceLocked())
            return false;
        const QVector<QVector<QByteArray>> lists = listsOf(received());
        // value(0) yields an empty array for a list without commands, where at(0) would be out of
        // range.
        return std::any_of(lists.cbegin(), lists.cend(),
                           [&](QVector<QByteArray> const& list) { return list.value(0) == dcv; });
    }));
    ASSERT_TRUE(waitUntilReadingsCount());
}

void RunningRelays::SetUp()
{
    IoManagerRelays::SetUp();
    restoreLastFunction();
}

void RunningRelays::TearDown()
{
    // Streaming ends before the base tears down the manager that reads it.
    simulator.setStreaming(false);
    IoManagerRelays::TearDown();
}

void RunningRelays::waitUntilUnlocked()
{
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
}

::testing::AssertionResult IoManagerRelays::lastListIs(QVector<QByteArray> const& commands)
{
    // The tokens are part of the match, so two commands need a tail of exactly four, and an empty
    // `commands` needs a begin token directly followed by an end token. A live command arriving
    // after the list breaks the match.
    const QVector<QByteArray> expected = QVector<QByteArray>{commandBytes(SEND_BEGIN_TOKEN)} + commands
        + QVector<QByteArray>{commandBytes(SEND_END_TOKEN)};
    QVector<QByteArray> tail;
    const bool isSent = waitFor([&] {
        const QVector<InGuardMessage> all = received();
        tail.clear();
        // With 10 commands received and 4 expected, the tail starts at 6. The lower bound of 0
        // covers the time when fewer than expected have arrived.
        for (InGuardMessage const& message : all.mid(std::max(0, all.size() - expected.size())))
            tail.append(message.bytes());
        return tail == expected;
    });
    if (isSent)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the last commands were:";
    for (QByteArray const& bytes : tail)
        failure << "\n  " << bytes.toHex(' ').toStdString();
    return failure;
}

::testing::AssertionResult IoManagerRelays::listsSince(int before, QVector<QVector<QByteArray>> expected)
{
    // Sorting both sides makes the comparison ignore the order of the lists but not their number:
    // a duplicate or extra list still fails. The order of commands inside a list counts.
    std::sort(expected.begin(), expected.end());
    QVector<QVector<QByteArray>> lists;
    const bool isSent = waitFor([&] {
        lists = listsOf(received().mid(before));
        std::sort(lists.begin(), lists.end());
        return lists == expected;
    });
    return isSent ? ::testing::AssertionSuccess() : showLists(lists);
}

::testing::AssertionResult IoManagerRelays::listSentSince(int before, QVector<QByteArray> const& expected)
{
    QVector<QVector<QByteArray>> lists;
    const bool isSent = waitFor([&] {
        lists = listsOf(received().mid(before));
        return lists.contains(expected);
    });
    return isSent ? ::testing::AssertionSuccess() : showLists(lists);
}

QByteArray commandBytes(unsigned short type, double value)
{
    const auto message = InGuardCommands::build(type, value);
    // If no message can be built for the type and value, the result is an empty array.
    return message ? message->bytes() : QByteArray();
}

} // namespace Testing
