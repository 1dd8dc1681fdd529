/*
 * Tests the I/O manager against a simulated inguard: start-up, the command lists it sends, how it
 * treats replies, triggers, errors and temperatures, and what reaches the display. Tests that
 * start the manager's thread note how many commands have been received, run slots on that thread,
 * then compare the new commands byte for byte. The others call slots directly on the test's thread
 * and read the outcome from the fixture's recorders, after processing events where the outcome is
 * posted. State recorded on the manager's thread is cleared there, and is read only after a call
 * to that thread has returned.
 */
#include "IoManagerFixture.h"

#include "InguardEncoder.h"
#include "MeasurementStatus.h"
#include "ThreadHandOver.h"
#include "guardcrossing/InGuardCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>

using namespace Kestrune;
using Kestrune::simulation::InguardEncoder::word;
using Testing::IoManagerTest;
using Testing::commandBytes;

namespace {

// Comparing the encoded bytes checks type, payload and order of a whole sequence in one step.
QVector<QByteArray> bytesOf(QVector<InGuardMessage> const& messages)
{
    QVector<QByteArray> result;
    for (InGuardMessage const& message : messages)
        result.append(message.bytes());
    return result;
}

// Looks for the type alone, at whatever position and with whatever payload. Tests use it to see
// that a stage has been reached, not to check content.
bool hasCommand(QVector<InGuardMessage> const& messages, unsigned short type)
{
    return std::any_of(messages.begin(), messages.end(),
                       [type](InGuardMessage const& message) { return message.type() == type; });
}

// One settings list as the inguard receives it.
QVector<QByteArray> listOf(QVector<QByteArray> const& commands)
{
    // Without commands this is still two messages, begin and end, so the expected size of an empty
    // list is 2.
    return QVector<QByteArray>{Testing::commandBytes(SEND_BEGIN_TOKEN)} + commands
        + QVector<QByteArray>{Testing::commandBytes(SEND_END_TOKEN)};
}

} // namespace

TEST_F(IoManagerTest, RunsOnItsOwnNamedThread)
{
    EXPECT_EQ(io->thread()->objectName(), QStringLiteral("IoManager"));
    EXPECT_NE(io->thread(), QThread::currentThread());
}

// The manager's thread keeps queuing calls to itself that send empty lists,
// so one is still queued when it is stopped: it must not reach the released
// port.
TEST_F(IoManagerTest, UpdatesQueuedBehindTheStopAreDropped)
{
    startUp();
    // The function captures itself by reference and queues itself again and again, so it has to
    // outlive the last queued call. It does, because stopThread() leaves the thread finished
    // before this test returns.
    std::function<void()> resynchronise = [&] {
        io->onResynchInguard();
        postCall(io, resynchronise);
    };
    postCall(io, resynchronise);
    io->stopThread();
    EXPECT_TRUE(io->thread()->isFinished());
}

// A timer or call still due on the manager's thread as it stops (the model
// number's requery half a second after a model change) must not run on what
// the release freed: the release comes after the thread's last event.
TEST_F(IoManagerTest, NothingRunsOnTheManagersThreadAfterItsRelease)
{
    startUp();
    QObject guest;
    // The guest belongs to the manager's thread, so a call posted to it can run only if that
    // thread still handles events.
    guest.moveToThread(io->thread());
    std::atomic<bool> hasRunAfterRelease{false};
    // Connected without a context object, the lambda runs directly where the port is destroyed. It
    // posts to the guest at that very moment, so one more turn of the event loop after the release
    // would set the flag.
    QObject::connect(io->port(), &QObject::destroyed,
                     [&] { postCall(&guest, [&] { hasRunAfterRelease = true; }); });
    io->stopThread();
    EXPECT_FALSE(hasRunAfterRelease);
}

TEST_F(IoManagerTest, StartUpSendsNeutralListAndModelQueryThenCompletes)
{
    startUp();

    const QVector<QByteArray> startUpCommands = {
        commandBytes(SEND_BEGIN_TOKEN), commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::NEUTRAL),
        commandBytes(SEND_END_TOKEN), commandBytes(MODEL_NUMBER_QUERY)};
    // Only the first four are compared, since monitoring adds its own commands behind them. The
    // neutral list has to go out before the model is asked for.
    EXPECT_EQ(bytesOf(received().mid(0, 4)), startUpCommands);
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6170A);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(io->isDisplayEnabled());
    EXPECT_TRUE(io->isStatisticsEnabled());

    // Monitoring starts with one time stamp and one temperature query.
    ASSERT_TRUE(waitFor([this] {
        return hasCommand(received(), DATE_TIME_STAMP) && hasCommand(received(), INGUARD_TEMPERATURE_QUERY);
    }));
    ASSERT_TRUE(waitFor([this] { return io->ambientTemperatures().inguardTemperature == 35.0f; }));
}

TEST_F(IoManagerTest, ModelReplyMapsToTheCapabilitiesModel)
{
    simulator.setModelNumber(1);
    startThread();
    // Reply 1 is the 6130A; the simulator's default reply, used in the start-up test, gives the
    // 6170A.
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6130A);
}

TEST_F(IoManagerTest, UnrecognisedModelReplyIsUnknown)
{
    simulator.setModelNumber(7);
    startThread();
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_UNKNOWN);
}

TEST_F(IoManagerTest, SilentInguardEndsInPostedTimeoutNotAHang)
{
    simulator.setSilent(true);
    // A short limit, so that the test does not sit through the normal one. No reply will come.
    io->setModelQueryTimeout(50);
    startThread();

    // After the timeout the start goes on with an unknown model, the same result as for a reply it
    // does not recognise.
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_UNKNOWN);
    ASSERT_TRUE(waitFor([this] { return !screen.fatalErrors.isEmpty(); }));
    EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("0xa837")));

    // The rest of the power-on still runs.
    postCall(io, &IoManager::onContinueInitialization);
    ASSERT_TRUE(waitFor([this] { return completed == 1; }));
}

TEST_F(IoManagerTest, LaterModelRepliesGoToTheGlobalSetup)
{
    QList<int> replies;
    QObject::connect(io, &IoManager::modelNumberResponse, &receiver, [&](int value) { replies.append(value); });
    startUp();
    // Monitoring's own first query goes out before the reply is scripted,
    // or it would be answered with the model too.
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));

    // During start-up this reply would have selected the 6130A. Now it is only passed on as a
    // signal: the model stays as it was, and the initialisation is not continued a second time.
    inguardSays(word(MODEL_NUMBER_RESPONSE, 1));
    ASSERT_TRUE(waitFor([&] { return replies == QList<int>{1}; }));
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6170A);
    EXPECT_EQ(continued, 1);
}

TEST_F(IoManagerTest, FunctionChangeIsOneListAndBlanksTheReadings)
{
    startUp();
    // Monitoring sends its first query by itself. Waiting for it before counting keeps it out of
    // the commands compared below; other tests here do the same.
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));
    const int before = received().size();
    // Emptied so that the first value seen below stems from the function change.
    primaryReadings.clear();

    // Run as one call on the manager's thread, so nothing of its own can be sent between these
    // steps. The two begin and end pairs must stay two separate lists.
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onPrimaryFunction(FunctionManager::FN_DCV);
        io->onEndHardwareUpdate();
        io->onBeginHardwareUpdate();
        io->onHardwareRangeChangeRequested(3);
        io->onEndHardwareUpdate();
    });

    // Two lists of three messages each: begin, one command, end.
    ASSERT_TRUE(waitFor([&] { return received().size() >= before + 6; }));
    EXPECT_EQ(bytesOf(received().mid(before)),
              listOf({commandBytes(FUNCTION_CHANGE_TOKEN, 1)}) + listOf({commandBytes(RANGE_CHANGE, 3)}));
    ASSERT_TRUE(waitFor([this] { return !primaryReadings.isEmpty(); }));
    // The blank value is compared for equality, which a true IEEE NaN would fail, so a blank is an
    // ordinary number that stands for "no reading".
    EXPECT_EQ(primaryReadings.first(), MeasurementStatus::scpiNan());
    EXPECT_EQ(io->displayMode(), IoManager::DISPLAY_PRIMARY);
}

// The empty list goes out where it was asked for, whole: an update queued
// behind the request can neither come first nor fall inside it.
TEST_F(IoManagerTest, AResynchronisationIsOneEmptyListInItsPlace)
{
    startUp();
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));
    const int before = received().size();

    onIoThread([this] {
        io->onResynchInguard();
        io->onBeginHardwareUpdate();
        io->onHardwareRangeChangeRequested(3);
        io->onEndHardwareUpdate();
    });

    // Two messages for the empty list and three for the range change, five in all and in this
    // order.
    const QVector<QByteArray> expected = listOf({}) + listOf({commandBytes(RANGE_CHANGE, 3)});
    ASSERT_TRUE(waitFor([&] { return received().size() >= before + expected.size(); }));
    EXPECT_EQ(bytesOf(received().mid(before)), expected);
}

TEST_F(IoManagerTest, EachFunctionPostsItsCodeAndChoosesItsDisplayMode)
{
    struct ROW
    {
        FunctionManager::FUNCTION function;
        int code; // -1: none posted
        IoManager::DISPLAY_MODE mode;
    };
    // The rows run on one manager, so each starts from the state the row before left. The last row
    // depends on this: FN_NONE keeps the self-test mode, and in another place it would expect
    // another mode.
    const ROW rows[] = {
        {FunctionManager::FN_DCI, 3, IoManager::DISPLAY_PRIMARY},
        {FunctionManager::FN_ACV, 2, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_OHMS, -1, IoManager::DISPLAY_PRIMARY},
        {FunctionManager::FN_DIGITIZE, -1, IoManager::DISPLAY_NONE},
        {FunctionManager::FN_ACI, 4, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_CAPACITANCE, 8, IoManager::DISPLAY_PRIMARY},
        {FunctionManager::FN_COUNTER, 11, IoManager::DISPLAY_PRIMARY},
        {FunctionManager::FN_RF_POWER, 16, IoManager::DISPLAY_PRIMARY},
        {FunctionManager::FN_PRT, 12, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_THERMOCOUPLE, 13, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_DCI_SHUNT, 14, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_ACI_SHUNT, 15, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_ADJUST, 17, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
        {FunctionManager::FN_SELF_TEST, 18, IoManager::DISPLAY_SELF_TEST},
        {FunctionManager::FN_NONE, -1, IoManager::DISPLAY_SELF_TEST}, // unchanged
    };
    startUp();
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));

    for (ROW const& row : rows) {
        SCOPED_TRACE(int(row.function));
        const int before = received().size();
        onIoThread([&] {
            io->onBeginHardwareUpdate();
            io->onPrimaryFunction(row.function);
            io->onEndHardwareUpdate();
        });
        // A function without a code still closes its update, so an empty list goes out and there
        // are two messages to wait for instead of three.
        const QVector<QByteArray> expected =
            row.code < 0 ? listOf({}) : listOf({commandBytes(FUNCTION_CHANGE_TOKEN, row.code)});
        ASSERT_TRUE(waitFor([&] { return received().size() >= before + expected.size(); }));
        EXPECT_EQ(bytesOf(received().mid(before)), expected);
        EXPECT_EQ(io->displayMode(), row.mode);
    }
}

// With the first flag off the selector is 1. With it on, the count starts at 2, a false second
// flag adds 1 and a false third flag adds 2, so (true, false, false) gives 2 + 1 + 2 = 5.
TEST_F(IoManagerTest, HighSpeedSelectorFollowsWidthAndByteOrder)
{
    startUp();
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));
    const int before = received().size();

    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onHighSpeed(false, true, true);
        io->onHighSpeed(true, true, true);
        io->onHighSpeed(true, false, true);
        io->onHighSpeed(true, true, false);
        io->onHighSpeed(true, false, false);
        io->onEndHardwareUpdate();
    });

    const QVector<QByteArray> expected =
        listOf({commandBytes(HIGH_SPEED_MODE, 1), commandBytes(HIGH_SPEED_MODE, 2), commandBytes(HIGH_SPEED_MODE, 3),
                commandBytes(HIGH_SPEED_MODE, 4), commandBytes(HIGH_SPEED_MODE, 5)});
    ASSERT_TRUE(waitFor([&] { return received().size() >= before + expected.size(); }));
    EXPECT_EQ(bytesOf(received().mid(before)), expected);
}

TEST_F(IoManagerTest, TriggerRequestsBecomeLiveTriggerEvents)
{
    bool acknowledged = false;
    QObject::connect(io, &IoManager::triggerAcknowledged, &receiver, [&](bool success) { acknowledged = success; });
    startUp();
    ASSERT_TRUE(waitFor([this] { return hasCommand(received(), INGUARD_TEMPERATURE_QUERY); }));
    const int before = received().size();

    onIoThread([this] {
        io->onTriggerAbort();
        io->onGroupExecuteTriggerEvent();
        // The argument does not show in the command: the code sent is 4, not 5.
        io->onImmediateTriggerEvent(5);
        io->onReadingTriggerEvent(1);
        io->onRfReadingTriggerEvent(1);
        io->onSynReadingTriggerEvent(1);
    });

    // Abort, group execute, immediate, reading and RF reading; the synchronous
    // reading sends nothing and acknowledges itself.
    const QVector<QByteArray> expected = {commandBytes(LIVE_TRIGGER, 7), commandBytes(LIVE_TRIGGER, 3),
                                          commandBytes(LIVE_TRIGGER, 4), commandBytes(LIVE_TRIGGER, 15),
                                          commandBytes(LIVE_TRIGGER, 14)};
    // The commands arrive over the simulated link and the acknowledgement as a signal, so neither
    // tells that the other is there. Both have to be waited for.
    ASSERT_TRUE(waitFor([&] { return received().size() >= before + expected.size() && acknowledged; }));
    EXPECT_EQ(bytesOf(received().mid(before)), expected);
}

TEST_F(IoManagerTest, TriggerStateBitsReachTheRemoteConditions)
{
    startUp();
    // Bits 9, 8 and 5 set, sub-state 0 as before.
    onIoThread([this] { conditions.clear(); });
    inguardSays(word(TRIGGER_STATE, 0x0320));
    // Two signals, each queued on its own: wait for both.
    ASSERT_TRUE(waitFor([this] { return triggerStates.size() == 1 && !referenceClockWarnings.isEmpty(); }));
    // An empty call that returns only once the manager's thread has run it. Whatever that thread
    // was doing when it sent the signals is then finished, and the conditions can be read from
    // here.
    onIoThread([] {});
    EXPECT_EQ(triggerStates.first(), 0x0320);
    EXPECT_EQ(referenceClockWarnings, QVector<bool>{true});
    EXPECT_TRUE(io->isTriggerTooFast());
    using Change = Testing::RecordingRemoteConditions::Change;
    EXPECT_EQ(conditions.questionableChanges(TRIGGER_STATE_BIT9), (std::vector<Change>{{TRIGGER_STATE_BIT9, true}}));
    EXPECT_EQ(conditions.questionableChanges(TRIGGER_TOO_FAST), (std::vector<Change>{{TRIGGER_TOO_FAST, true}}));
    // Bit 7 is clear in 0x0320 and was clear before, so no change may be reported for it.
    EXPECT_TRUE(conditions.questionableChanges(TRIGGER_STATE_BIT7).empty());
    EXPECT_EQ(conditions.operationalChanges(EXTERNAL_REFERENCE_CLOCK_WARNING),
              (std::vector<Change>{{EXTERNAL_REFERENCE_CLOCK_WARNING, true}}));
    EXPECT_TRUE(conditions.operationalChanges(TRIGGER_WAITING).empty());
    EXPECT_TRUE(conditions.operationalChanges(TRIGGER_IDLE).empty());

    // Everything cleared again, sub-state 1.
    onIoThread([this] { conditions.clear(); });
    // Bits 9, 8 and 5 fall, which reports their conditions as false, and the sub-state goes from 0
    // to 1, which makes the trigger waiting and no longer idle.
    inguardSays(word(TRIGGER_STATE, 0x0001));
    ASSERT_TRUE(waitFor([this] { return triggerStates.size() == 2; }));
    onIoThread([] {});
    EXPECT_FALSE(io->isTriggerTooFast());
    EXPECT_EQ(conditions.questionableChanges(TRIGGER_STATE_BIT9), (std::vector<Change>{{TRIGGER_STATE_BIT9, false}}));
    EXPECT_EQ(conditions.questionableChanges(TRIGGER_TOO_FAST), (std::vector<Change>{{TRIGGER_TOO_FAST, false}}));
    EXPECT_EQ(conditions.operationalChanges(EXTERNAL_REFERENCE_CLOCK_WARNING),
              (std::vector<Change>{{EXTERNAL_REFERENCE_CLOCK_WARNING, false}}));
    EXPECT_EQ(conditions.operationalChanges(TRIGGER_WAITING), (std::vector<Change>{{TRIGGER_WAITING, true}}));
    EXPECT_EQ(conditions.operationalChanges(TRIGGER_IDLE), (std::vector<Change>{{TRIGGER_IDLE, false}}));
}

TEST_F(IoManagerTest, TriggerSubStateNotifiesOnlyOnChange)
{
    using Change = Testing::RecordingRemoteConditions::Change;
    struct STEP
    {
        uint16_t word;
        std::vector<Change> operational;
        bool inProgress;
    };
    // The steps build on each other, since each is compared with the word before. Sub-state 0 is
    // idle, 2 is waiting and 3 is neither. A change of sub-state reports both conditions, even one
    // whose value stays the same: going from 0 to 3 reports waiting as false although it was false
    // already.
    const STEP steps[] = {
        {0x0000, {}, false}, // everything starts at 0
        {0x0002, {{TRIGGER_WAITING, true}, {TRIGGER_IDLE, false}}, false},
        {0x0012, {}, true}, // only bit 4 changed
        {0x0000, {{TRIGGER_WAITING, false}, {TRIGGER_IDLE, true}}, false},
        {0x0003, {{TRIGGER_WAITING, false}, {TRIGGER_IDLE, false}}, false},
        {0x0083, {}, false}, // bit 7: questionable, not operational
    };
    for (STEP const& step : steps) {
        SCOPED_TRACE(step.word);
        conditions.clear();
        // Called directly and without a started thread, so the result can be read at once.
        io->onTriggerStateChange(step.word);
        EXPECT_EQ(conditions.operational(), step.operational);
        // Bit 4 alone decides this: 0x0002 is not measuring and 0x0012 is, with the same
        // sub-state.
        EXPECT_EQ(RemoteManager::isMeasuring(), step.inProgress);
    }
    // The recorder is cleared at each step, so this sees the last one only.
    EXPECT_EQ(conditions.questionable(), (std::vector<Change>{{TRIGGER_STATE_BIT7, true}}));
    // Five states for six steps. The first word equals the initial 0 and is not passed on, while
    // 0x0012 is, because the whole word is compared here and not just the sub-state.
    EXPECT_EQ(triggerStates, (QVector<uint16_t>{0x0002, 0x0012, 0x0000, 0x0003, 0x0083}));
}

TEST_F(IoManagerTest, InguardErrorsArePostedByNumber)
{
    struct ROW
    {
        quint16 number;
        char const* inguardText;
        QString shown; // as the error line shows it
        bool isFatal;
    };
    // Numbers with a text of their own ignore what the inguard sent, and their code counts up with
    // them: 526 is 14 above 512, and 0x9802 + 14 is 0x9810. The rows for 512 and 0x1234 share
    // 0x9802 and show the number in hexadecimal with the inguard's text, so 512 appears as 0x0200.
    // 257 is the fatal one and goes to another list.
    const ROW rows[] = {
        {513, "ignored", QStringLiteral("Error (0x9803): Measurement subsystem power fail"), false},
        {526, "ignored", QStringLiteral("Error (0x9810): Measurement subsystem SPORT not ready"), false},
        {512, "odd", QStringLiteral("Error (0x9802): Error (0x0200): odd"), false},
        {514, "ignored", QStringLiteral("Error (0x9804): Measurement subsystem CBADC not ready"), false},
        {0x1234, "late", QStringLiteral("Error (0x9802): Error (0x1234): late"), false},
        {257, "watchdog", QStringLiteral("Error (0xa848)\nwatchdog\n"), true},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.number);
        InGuardMessage::ERR_MESSAGE error{};
        error.errorNumber = row.number;
        qstrncpy(error.text, row.inguardText, sizeof error.text);
        io->onErrorResponse(error);
        // The error is posted, not shown within the call, so the event loop has to run before the
        // lists are read.
        QCoreApplication::processEvents();
        QStringList const& shown = row.isFatal ? screen.fatalErrors : screen.errors;
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), row.shown);
    }
}

TEST_F(IoManagerTest, InguardTextWithoutTerminatorStaysInsideItsField)
{
    InGuardMessage::ERR_MESSAGE error{};
    error.errorNumber = 600;
    // Fills the field to its last byte and leaves no terminator. The text shown must stop after 64
    // characters; a 65th would have been read from beyond the field.
    std::memset(error.text, 'x', sizeof error.text);
    io->onErrorResponse(error);
    QCoreApplication::processEvents();
    ASSERT_FALSE(screen.errors.isEmpty());
    EXPECT_TRUE(screen.errors.last().endsWith(QString(64, QLatin1Char('x'))));
    EXPECT_FALSE(screen.errors.last().endsWith(QString(65, QLatin1Char('x'))));
}

TEST_F(IoManagerTest, InguardTextCannotForgeALine)
{
    InGuardMessage::ERR_MESSAGE error{};
    error.errorNumber = 600;
    // The text carries a line feed in the middle and a carriage return at the end. Both are
    // dropped with nothing put in their place, so the rest stays on the one error line and cannot
    // pass for a second one.
    qstrncpy(error.text, "bad\nError (0x0000): forged\r", sizeof error.text);
    io->onErrorResponse(error);
    QCoreApplication::processEvents();
    ASSERT_FALSE(screen.errors.isEmpty());
    EXPECT_TRUE(screen.errors.last().endsWith(QStringLiteral("badError (0x0000): forged"))) << screen.errors.last().toStdString();
}

TEST_F(IoManagerTest, DevorizeTemperatureIsReadFromTheHwmonFile)
{
    const QString file = QStringLiteral("/sys/class/hwmon/hwmon0/temp1_input");
    struct ROW
    {
        QByteArray content;
        float celsius;
        bool isPosted;
    };
    // The file holds thousandths of a degree, so 41500 is 41.5. The error is posted strictly above
    // 70 degrees: 70000 is accepted and 70001 is not. Text that is no number is read as 0,
    // replacing the value from the row before.
    const ROW rows[] = {
        {"41500\n", 41.5f, false},
        {"70000\n", 70.0f, false},
        {"70001\n", 70.001f, true},
        {"warm\n", 0.0f, false},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.content.toStdString());
        // Emptied for each row, or the error of the 70001 row would also count for the one after
        // it.
        screen.errors.clear();
        root.write(file, row.content);
        io->onDevorizeTemperatureRequest();
        QCoreApplication::processEvents();
        EXPECT_FLOAT_EQ(io->ambientTemperatures().devorizeTemperature, row.celsius);
        EXPECT_EQ(!screen.errors.isEmpty(), row.isPosted);
    }
}

TEST_F(IoManagerTest, MissingTemperatureFileKeepsTheLastValue)
{
    root.write(QStringLiteral("/sys/class/hwmon/hwmon0/temp1_input"), "30000\n");
    io->onDevorizeTemperatureRequest();
    QFile::remove(root.file(QStringLiteral("/sys/class/hwmon/hwmon0/temp1_input")));
    // With the file gone the earlier 30 degrees stay, unlike the unreadable content above, which
    // sets 0.
    io->onDevorizeTemperatureRequest();
    EXPECT_FLOAT_EQ(io->ambientTemperatures().devorizeTemperature, 30.0f);
}

TEST_F(IoManagerTest, HotInguardIsReported)
{
    // Exactly 80 degrees is still accepted; the report starts above it.
    io->onInguardTemperatureResponse(80.0f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.errors.isEmpty());
    io->onInguardTemperatureResponse(80.5f);
    QCoreApplication::processEvents();
    ASSERT_EQ(screen.errors.size(), 1);
    EXPECT_TRUE(screen.errors.first().startsWith(QStringLiteral("Error (0x97e4)")));
    EXPECT_FLOAT_EQ(io->ambientTemperatures().inguardTemperature, 80.5f);
}

TEST_F(IoManagerTest, DisplayOffIsPromptedOnceAndBlanksTheReadings)
{
    // The return value tells whether anything changed. The first call returns true, so the display
    // is off until it is switched on.
    EXPECT_TRUE(io->setDisplay(true));
    EXPECT_FALSE(io->setDisplay(true));
    screen.prompts.clear();
    EXPECT_TRUE(io->setDisplay(false));
    // The second switch-off changes nothing and must add neither a prompt nor a blank reading,
    // which the exact comparisons below check.
    EXPECT_FALSE(io->setDisplay(false));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Display is OFF")});
    EXPECT_EQ(primaryReadings, QVector<double>{MeasurementStatus::scpiNan()});
    EXPECT_FALSE(io->isDisplayEnabled());
}

TEST_F(IoManagerTest, TheDisplayModeChoosesWhichReadingsAreShown)
{
    startUp();
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onPrimaryFunction(FunctionManager::FN_DCV);
        io->onEndHardwareUpdate();
    });
    // Set after the function, because choosing a function sets a display mode of its own,
    // DISPLAY_PRIMARY for this one.
    io->setDisplayMode(IoManager::DISPLAY_NONE);
    // 1.25 has an exact binary form, so the recorded readings can be searched for it without a
    // tolerance.
    simulator.setReadingValues(1.25, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(500));
    simulator.setStreaming(true);
    const int before = readingsCompleted;
    // Waits until several refreshes have been completed. Without this the missing value could
    // simply mean that no reading had arrived yet.
    ASSERT_TRUE(waitFor([&] { return readingsCompleted > before + 2; }));
    EXPECT_FALSE(primaryReadings.contains(1.25)) << "no readings shown";

    // The stream is still running, so changing the mode alone must bring the value to the display.
    io->setDisplayMode(IoManager::DISPLAY_PRIMARY);
    EXPECT_EQ(io->displayMode(), IoManager::DISPLAY_PRIMARY);
    EXPECT_TRUE(waitFor([this] { return primaryReadings.contains(1.25); }));
}

TEST_F(IoManagerTest, StreamedReadingsReachTheDisplayThroughTheRefresh)
{
    startUp();
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onPrimaryFunction(FunctionManager::FN_DCV);
        io->onEndHardwareUpdate();
    });
    simulator.setReadingValues(1.25, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(500));
    simulator.setStreaming(true);

    ASSERT_TRUE(waitFor([this] { return primaryReadings.contains(1.25); }));
    EXPECT_GT(readingsCompleted, 0);

    // However many readings came in, one refresh shows the latest once and a
    // refresh with nothing new shows nothing. Counted on the manager's
    // thread, between its own timer's refreshes.
    int shown = 0;
    int afterFirst = 0;
    onIoThread([&] {
        // A direct connection counts inside the refresh itself. A queued one would deliver after
        // this whole call, and both counts would stay 0.
        const QMetaObject::Connection counter =
            QObject::connect(io, &IoManager::readingComplete, io, [&shown] { ++shown; }, Qt::DirectConnection);
        io->onDisplayRefresh();
        afterFirst = shown;
        io->onDisplayRefresh();
        // The counter refers to a local variable and must be gone before the test returns, as
        // refreshes go on.
        QObject::disconnect(counter);
    });
    // At most one, not exactly one: the manager's timer may have shown the latest reading just
    // before, which leaves nothing new for this refresh.
    EXPECT_LE(afterFirst, 1);
    EXPECT_EQ(shown, afterFirst);
}
