// Digitizing from the model to the simulated inguard and back: the command
// lists of both inputs and of their settings, byte for byte, the trigger and
// run/stop keys, and an acquisition followed from the inguard's messages.
#include "IoManagerFixture.h"

#include "InguardEncoder.h"
#include "InputsOperation.h"
#include "UiRangeHelpers.h"
#include "guardcrossing/InGuardCommands.h"
#include "language/Language.h"
#include "primary/DigitizeOperation.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Kestrune;
using Testing::commandBytes;
using Testing::IoManagerRelays;

namespace {

// What enabling one digitize input sends: the inputs, the input's inguard
// function, its top range, the aperture of 0 s, DC coupling with automatic
// impedance, the 3 MHz filter and high speed off.
QVector<QByteArray> digitizeCommands(unsigned short function, unsigned short range)
{
    // Order counts as much as values here: the inputs go ahead of the function, and its range and
    // aperture follow it. Both digitize inputs share the whole list but for two entries, so volts
    // is this list with DIGITIZE_VOLTAGE and 6, amps with DIGITIZE_CURRENT and 8.
    return {commandBytes(GUARD_SELECT, 1), commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 2),
        commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY), commandBytes(FUNCTION_CHANGE_TOKEN, function),
        commandBytes(RANGE_CHANGE, range), commandBytes(APERTURE_TIME, 0.0), commandBytes(SIGNAL_COUPLING, 1),
        commandBytes(INPUT_IMPEDANCE, 1), commandBytes(DIGITIZE_LOW_PASS_FILTER, 2), commandBytes(HIGH_SPEED_MODE, 1)};
}

class DigitizeMeasurement : public IoManagerRelays
{
protected:
    // The run/stop counter is connected before the last function is restored, so each test begins
    // in DC volts with the counter already listening.
    void SetUp() override
    {
        IoManagerRelays::SetUp();
        QObject::connect(io, &IoManager::hardButtonRunStopEvent, &receiver, [this] { ++runStopKeys; });
        restoreLastFunction();
    }

    DigitizeOperation* digitize() const { return DigitizeOperation::instance(); }

    // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test goes
    // on from its next line.
    void digitizeVolts()
    {
        ASSERT_EQ(functions.setDigitizeVoltage(), MR_PENDING);
        ASSERT_TRUE(lastListIs(digitizeCommands(InGuardCommands::DIGITIZE_VOLTAGE, 6)));
        // The list reaches the inguard before the function lock opens, so a caller that went on at
        // once could meet a locked interface.
        ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
    }

    // Sends the trigger key's command as a marker and waits for it: what the
    // inguard received before it is complete.
    QVector<InGuardMessage> receivedUpToAMarker()
    {
        const QByteArray marker = commandBytes(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(0));
        // The old size tells this marker from an earlier one, which may still be the last message
        // received when the key is pressed.
        const int before = received().size();
        emit keyFilter.hardButtonTriggerEvent();
        EXPECT_TRUE(waitFor([&] { return received().size() > before && received().last().bytes() == marker; }));
        // The marker is taken off the copy alone. received() keeps it, so lists returned later
        // still contain the markers of earlier calls.
        QVector<InGuardMessage> all = received();
        all.removeLast();
        return all;
    }

    // Looks through all prompts recorded so far, so it cannot tell a new prompt from the same one
    // shown earlier in the test.
    bool prompted(INTERNATIONAL_STRING id)
    {
        return waitFor([&] { return screen.prompts.contains(language::translateToString(id)); });
    }

    // Runs on through a test without a reset, so the second key press is awaited as 2.
    int runStopKeys = 0;
};

// Compares whole messages, token and value, so live trigger code 1 is counted apart from the code
// 0 of the marker.
int countOf(QVector<InGuardMessage> const& messages, QByteArray const& bytes)
{
    return int(std::count_if(messages.begin(), messages.end(),
        [&](InGuardMessage const& message) { return message.bytes() == bytes; }));
}

} // namespace

TEST_F(DigitizeMeasurement, EachInputIsAnInguardFunctionOfItsOwn)
{
    struct Case {
        char const* name;
        MRESULT (FunctionManager::*select)();
        unsigned short function;
        unsigned short range;
    };
    // From DC volts; each input on its top range.
    const Case cases[] = {
        {"volts", &FunctionManager::setDigitizeVoltage, InGuardCommands::DIGITIZE_VOLTAGE, 6},
        {"amps", &FunctionManager::setDigitizeCurrent, InGuardCommands::DIGITIZE_CURRENT, 8},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round is in DC volts already. The second has to go back there, because
        // changing from digitize volts straight to amps is a change of input and not of function.
        if (functions.activePrimaryFunction() != FunctionManager::FN_DCV) {
            ASSERT_EQ(functions.setDcv(), MR_PENDING);
            ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
        }
        ASSERT_EQ((functions.*c.select)(), MR_PENDING);
        EXPECT_TRUE(lastListIs(digitizeCommands(c.function, c.range)));
        // The next round begins with setDcv(), which is expected to be accepted and so needs the
        // lock open.
        ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
    }
}

// Changing the input within digitizing sends the full enabling list again but leaves the function
// lock open. Each input keeps a ranging table of its own, so a range chosen for amps must not move
// the one for volts.
TEST_F(DigitizeMeasurement, TheOtherInputReprogramsAllAndReportsItsOwnRanges)
{
    digitizeVolts();
    ASSERT_EQ(functions.setDigitizeCurrent(), MR_PENDING);
    EXPECT_TRUE(lastListIs(digitizeCommands(InGuardCommands::DIGITIZE_CURRENT, 8)));
    EXPECT_FALSE(functions.isFunctionInterfaceLocked()) << "no function change";

    // 1 A from the current list (10 µA ... 30 A): the inguard's confirmation
    // comes back as a digitize current report.
    QList<INTERNATIONAL_STRING> confirmed;
    QObject::connect(digitize(), &PrimaryOperation::rangeChanged, &receiver,
        [&](INTERNATIONAL_STRING rangeId) { confirmed.append(rangeId); });
    // This list has no automatic entry at its head, so entry 5 is inguard range 6, one above its
    // index.
    digitize()->onRangeSelected(5);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 6)}));
    ASSERT_TRUE(waitFor([&] { return confirmed.contains(UiRangeHelpers::currentRangeList().at(5)); }));
    EXPECT_EQ(digitize()->currentRangingTables()->inguardIndex(), 6);
    // Both tables read 6 but for different reasons: the current table moved there from 8 with the
    // 1 A choice, while the voltage table has held 6 since digitizing volts was enabled.
    EXPECT_EQ(digitize()->voltageRangingTables()->inguardIndex(), 6) << "the volts' 1000 V range is untouched";
}

TEST_F(DigitizeMeasurement, SettingsReachTheInguardAsTheirSelectors)
{
    struct Case {
        char const* name;
        std::function<MRESULT(DigitizeOperation*)> set;
        QVector<QByteArray> list;
    };
    // The cases run in this order within one digitizing session. The unknown filter 9 follows 100
    // kHz, so its fallback to selector 2, the 3 MHz filter, is a real change from 3. Coupling and
    // impedance are one setting but two commands: AC 1 MOhm sends coupling 2 and impedance 3.
    const Case cases[] = {
        {"filter off", [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::FILTER_OFF); },
            {commandBytes(DIGITIZE_LOW_PASS_FILTER, 1)}},
        {"100 kHz", [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::FILTER_100_KHZ); },
            {commandBytes(DIGITIZE_LOW_PASS_FILTER, 3)}},
        {"a filter without a selector of its own",
            [](DigitizeOperation* p) { return p->setLowPassFilter(DigitizeOperation::LOW_PASS_FILTER(9)); },
            {commandBytes(DIGITIZE_LOW_PASS_FILTER, 2)}},
        {"AC 1 MOhm", [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::AC_1_MEGAOHM); },
            {commandBytes(SIGNAL_COUPLING, 2), commandBytes(INPUT_IMPEDANCE, 3)}},
        {"DC 10 MOhm", [](DigitizeOperation* p) { return p->setCouplingZinVolts(OperationBase::DC_10_MEGAOHM); },
            {commandBytes(SIGNAL_COUPLING, 1), commandBytes(INPUT_IMPEDANCE, 2)}},
    };
    digitizeVolts();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.set(digitize()), MR_PENDING);
        // The list must hold the setting's own commands and nothing more; the enabling list is not
        // sent again.
        EXPECT_TRUE(lastListIs(c.list));
    }
}

// receivedUpToAMarker() relies on what is checked here: the key arrives as live trigger code 0, as
// the last message received.
TEST_F(DigitizeMeasurement, TheTriggerKeySendsTheFrontPanelTrigger)
{
    const int before = received().size();
    emit keyFilter.hardButtonTriggerEvent();
    ASSERT_TRUE(waitFor([&] { return received().size() > before; }));
    EXPECT_EQ(received().last().bytes(), commandBytes(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(0)));
}

TEST_F(DigitizeMeasurement, RunStopReachesTheInguardUnlessDigitizingIsIdle)
{
    const QByteArray runStop = commandBytes(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(1));

    // DC volts: the inguard runs or stops its triggering.
    emit keyFilter.runStopTriggerEvent();
    // The marker is sent after the run/stop key, so once it has arrived a missing run/stop command
    // shows as a count of 0, with no time-out to wait for.
    EXPECT_EQ(countOf(receivedUpToAMarker(), runStop), 1);
    EXPECT_TRUE(waitFor([this] { return runStopKeys == 1; }));

    // Idle digitizing: only the operation hears the key, and does nothing.
    digitizeVolts();
    const int prompts = screen.prompts.size();
    emit keyFilter.runStopTriggerEvent();
    // Still 1, because the count covers everything received since the start: the press while idle
    // added nothing.
    EXPECT_EQ(countOf(receivedUpToAMarker(), runStop), 1);
    EXPECT_TRUE(waitFor([this] { return runStopKeys == 2; }));
    // Gives a prompt that is still queued the chance to appear, as otherwise the unchanged count
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.prompts.size(), prompts);

    // During an acquisition the inguard is told, then the acquisition ends.
    inguardSays(Kestrune::simulation::InguardEncoder::message(DIGITIZE_START));
    // The key must not be pressed before this flag is seen, or it would meet idle digitizing and
    // be ignored as above.
    ASSERT_TRUE(waitFor([this] { return digitize()->dataAcquisitionInProgress(); }));
    EXPECT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_IN_PROGRESS));
    emit keyFilter.runStopTriggerEvent();
    EXPECT_EQ(countOf(receivedUpToAMarker(), runStop), 2);
    EXPECT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_ABORTED));
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
}

TEST_F(DigitizeMeasurement, AnAcquisitionIsFollowedFromTheInguardsMessagesToTheLastSample)
{
    digitizeVolts();
    // Both progress signals are connected before the acquisition starts, so the first transfer
    // report of 0 is recorded too.
    QVector<int> capture;
    QVector<int> transfer;
    QObject::connect(digitize(), &DigitizeOperation::captureProgressBarChanged, &receiver,
        [&](int percent) { capture.append(percent); });
    QObject::connect(digitize(), &DigitizeOperation::transferProgressBarChanged, &receiver,
        [&](int percent) { transfer.append(percent); });

    inguardSays(Kestrune::simulation::InguardEncoder::message(DIGITIZE_START));
    ASSERT_TRUE(waitFor([this] { return digitize()->dataAcquisitionInProgress(); }));
    EXPECT_EQ(transfer, QVector<int>{0}) << "one sample expected, none queued";

    // Progress comes as a fraction and is shown in percent: 0.25 becomes 25.
    inguardSays(Kestrune::simulation::InguardEncoder::real(DIGITIZE_PROGRESS, 0.25));
    ASSERT_TRUE(waitFor([&] { return !capture.isEmpty(); }));
    EXPECT_EQ(capture, QVector<int>{25});

    // Two 16-bit samples arrive; the next poll finds the transfer complete.
    inguardSays(Kestrune::simulation::InguardEncoder::block(BLOCK16_MEASUREMENT, QByteArray(4, '\x01')));
    // The prompt marks the end of the acquisition, so the checks below need no waiting of their
    // own.
    ASSERT_TRUE(prompted(STR_DIGITIZE_ACQUISITION_COMPLETED));
    // Four bytes are two samples against the one expected, yet the bar ends at 100 and not at 200.
    EXPECT_EQ(transfer.last(), 100);
    EXPECT_FALSE(digitize()->dataAcquisitionInProgress());
    EXPECT_EQ(digitize()->sampleCount(), 2u);
    EXPECT_TRUE(digitize()->isDigitizeDataAvailable());
}
