/*
 * Checks the setup areas' path through the I/O manager: global setup, memory setup, date and time,
 * and display settings, with a simulated front panel beside the simulated inguard. Settings that
 * go out in lists are checked with lastListIs, while commands sent live, outside a list, are found
 * by counting their type. Several tests also follow the way back, where an inguard answer or a
 * stream of readings changes the model or raises a signal.
 */
#include "IoManagerFixture.h"

#include "FrontPanelSimulator.h"
#include "InguardEncoder.h"
#include "queue/MeasurementQueue.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "support/FakeClocks.h"

#include <QSignalSpy>

#include <algorithm>

using namespace Kestrune;
using Kestrune::simulation::InguardEncoder::word;
using Testing::commandBytes;

namespace {

// Counts by type alone and ignores the value. Tests compare the count with an earlier one or with
// a known number.
int countOf(QVector<InGuardMessage> const& messages, unsigned short type)
{
    return int(std::count_if(messages.begin(), messages.end(),
                             [type](InGuardMessage const& message) { return message.type() == type; }));
}

// The relays with the setup areas' singletons, and the front panel on a pty
// played by the simulated panel.
class SetupRelays : public Testing::IoManagerRelays
{
protected:
    void SetUp() override
    {
        // Both instances must be set before the base SetUp, which runs the power-on and with it
        // sends the stored settings and a time stamp.
        LookAndFeel::m_pInstance = &lookAndFeel;
        DateAndTime::m_pInstance = &dateAndTime;
        // The panel is linked and started before frontPanel.initialize() opens the port under that
        // name in the temporary root.
        panel.linkTo(root.file(QString::fromLatin1(FrontPanelManager::PORT_NAME)).toStdString());
        panel.start();
        IoManagerRelays::SetUp();
        frontPanel.initialize();
        // Waiting for the first backlight level lets the panel's own start-up finish, so a test
        // that changes the brightness starts from a known state.
        ASSERT_TRUE(waitFor([this] { return panel.backlightLevels().size() == 1; }));
    }

    void TearDown() override
    {
        // The manager is deleted in the base while these two instances are still set.
        IoManagerRelays::TearDown();
        DateAndTime::m_pInstance = nullptr;
        LookAndFeel::m_pInstance = nullptr;
    }

    static GlobalSetupOperation* setup() { return GlobalSetupOperation::instance(); }

    // Must stay declared before dateAndTime, which is constructed with it. Members are destroyed
    // in reverse order, so the clocks also outlive their user.
    Testing::FakeClocks clocks;
    LookAndFeel lookAndFeel;
    DateAndTime dateAndTime{clocks, clocks};
    Kestrune::simulation::FrontPanelSimulator panel;
};

// Live commands follow the list in the power-on's order: it is looked for
// among all that was sent, not as the last of it.
TEST_F(SetupRelays, StoredLineFrequencyAndReferenceClockGoOutAtPowerOn)
{
    EXPECT_TRUE(listSentSince(0, {commandBytes(LINE_FREQUENCY_SELECT, 1), commandBytes(EXT_REF_CLOCK_SELECT, 1)}));
}

TEST_F(SetupRelays, LineFrequencyAndReferenceClockSelectors)
{
    // Power-on has already sent 1 for both settings, so each sequence starts with another value to
    // make it a real change. Auto remote, which is 1 again, comes second.
    ASSERT_EQ(setup()->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_60HZ), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(LINE_FREQUENCY_SELECT, 3)}));
    ASSERT_EQ(setup()->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_AUTO_REMOTE), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(LINE_FREQUENCY_SELECT, 1)}));
    ASSERT_EQ(setup()->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(EXT_REF_CLOCK_SELECT, 3)}));
    ASSERT_EQ(setup()->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_1MHZ), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(EXT_REF_CLOCK_SELECT, 2)}));
}

TEST_F(SetupRelays, NewReferenceClockReportsItsWarningAfresh)
{
    // This word and the later 0x0101 both have bit 0x0100 set, and one warning is expected from
    // each. The whole vector is compared, so a false in between would fail the test.
    inguardSays(word(TRIGGER_STATE, 0x0100));
    ASSERT_TRUE(waitFor([this] { return referenceClockWarnings == QVector<bool>{true}; }));
    ASSERT_EQ(setup()->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ), MR_PENDING);
    // Waits until the new clock selection has reached the inguard before the next word is sent, so
    // that the second warning belongs to the new clock.
    ASSERT_TRUE(lastListIs({commandBytes(EXT_REF_CLOCK_SELECT, 3)}));
    // The same word again: the warning is reported once more.
    inguardSays(word(TRIGGER_STATE, 0x0101));
    EXPECT_TRUE(waitFor([this] { return referenceClockWarnings == (QVector<bool>{true, true}); }));
}

TEST_F(SetupRelays, ModelChangeIsConfirmedByTheInguard)
{
    ASSERT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6170A);
    QSignalSpy updates(setup(), &GlobalSetupOperation::updateModelNumber);
    // The simulator must know its new number before the change is made, because its answer to the
    // later query is what confirms the model.
    simulator.setModelNumber(1);
    // Taken as a baseline, so queries made during power-on are not mistaken for the confirming
    // one.
    const int queriesBefore = countOf(received(), MODEL_NUMBER_QUERY);

    ASSERT_EQ(setup()->setModel(Capabilities::MODEL_6130A), MR_PENDING);
    // This check has to pass in the interval before the query. Once the query has arrived, the
    // list is no longer the last thing received.
    EXPECT_TRUE(lastListIs({commandBytes(MODEL_NUMBER_SELECT, 1)}));
    // The query follows the list after a while, as a live command.
    ASSERT_TRUE(waitFor([&] { return countOf(received(), MODEL_NUMBER_QUERY) == queriesBefore + 1; }));
    EXPECT_EQ(received().last().type(), MODEL_NUMBER_QUERY);
    // The answer still has to travel back to the test thread. The signal marks its arrival, and
    // the capabilities are read after that.
    ASSERT_TRUE(waitFor([&] { return updates.size() == 1; }));
    EXPECT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6130A);
}

TEST_F(SetupRelays, CalibrationAndStepQueriesAreLive)
{
    setup()->getCalInfo(0x12345);
    setup()->getAdjustStepsList();
    // Waiting for the second query is enough: commands arrive in the order sent, so the
    // calibration query is already there.
    ASSERT_TRUE(waitFor([this] { return countOf(received(), ADJUST_STEPS_LIST_QUERY) == 1; }));
    // Kept in one copy because received() returns a new vector on each call, and iterators from
    // two calls could not be compared.
    const QVector<InGuardMessage> all = received();
    const auto query = std::find_if(all.begin(), all.end(),
                                    [](InGuardMessage const& message) { return message.type() == CAL_QUERY; });
    ASSERT_NE(query, all.end());
    // Only the low 16 bits are sent: 0x12345 becomes 0x2345.
    EXPECT_EQ(query->bytes(), commandBytes(CAL_QUERY, 0x2345));
}

TEST_F(SetupRelays, TimeStampControl)
{
    MemorySetupOperation* pMemory = MemorySetupOperation::instance();
    // The setting has two effects, checked in turn: the inguard gets 2 for on or 1 for off, and
    // the manager's measurement queue switches its mode to match.
    ASSERT_EQ(pMemory->setTimestampMode(MemorySetupOperation::TIMESTAMP_ON), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TIMESTAMP_CONTROL, 2)}));
    EXPECT_EQ(io->measurementQueue()->timestampMode(), MeasurementQueue::TIMESTAMPED);
    ASSERT_EQ(pMemory->setTimestampMode(MemorySetupOperation::TIMESTAMP_OFF), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TIMESTAMP_CONTROL, 1)}));
    EXPECT_EQ(io->measurementQueue()->timestampMode(), MeasurementQueue::NOT_TIMESTAMPED);
}

TEST_F(SetupRelays, NewDateSendsALiveTimeStamp)
{
    // Power-on sends one stamp by itself. It is awaited first so that it cannot be taken for the
    // one caused by the new date.
    ASSERT_TRUE(waitFor([this] { return countOf(received(), DATE_TIME_STAMP) == 1; }));
    ASSERT_EQ(dateAndTime.setDateFormat(DateAndTime::YYYY_MM_DD), MR_OK);
    ASSERT_EQ(dateAndTime.setFormattedDate(QStringLiteral("2024-05-06")), MR_OK);
    // At least two, not exactly two, so further stamps do not fail the test.
    EXPECT_TRUE(waitFor([this] { return countOf(received(), DATE_TIME_STAMP) >= 2; }));
}

TEST_F(SetupRelays, BacklightSettingsReachThePanel)
{
    ASSERT_EQ(lookAndFeel.setDisplayBrightness(80), MR_OK);
    // A brightness of 80 appears on the panel's line as level 490. The line may be anywhere in the
    // log; the check after the wait makes sure that it was also the latest level.
    ASSERT_TRUE(waitFor([this] {
        const std::vector<std::string> lines = panel.lines();
        return std::find(lines.begin(), lines.end(), "P3,490") != lines.end();
    }));
    EXPECT_EQ(panel.backlightLevels().back(), 490);
}

TEST_F(SetupRelays, ReadingsBelowTheLowerLimitLatchTheAlarm)
{
    // This fixture stops after start-up, so DC volts has to be enabled here before streamed
    // readings count.
    restoreLastFunction();
    QSignalSpy trips(setup(), &GlobalSetupOperation::primaryLowerLimitTripped);
    ASSERT_EQ(setup()->setPrimaryLowerLimit(2.0), MR_OK);
    ASSERT_EQ(setup()->setPrimaryLowerLimitEnabled(true), MR_OK);
    ASSERT_EQ(setup()->setLimitsEnabled(true), MR_OK);
    // The queue has its limits before the readings start.
    onIoThread([] {});
    // The primary reading of 1.25 lies below the limit of 2.0, so the first reading that counts
    // can trip it.
    simulator.setReadingValues(1.25, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(500));
    simulator.setStreaming(true);

    // The wait runs the event loop in which the trip is delivered, for at most 5000 ms.
    ASSERT_TRUE(trips.wait(5000));
    EXPECT_TRUE(setup()->isLimitAlarmTripped());
    // Streaming stops before the alarm is cleared, as another reading of 1.25 could trip it again.
    // No events are processed between the clearing and the last check.
    simulator.setStreaming(false);
    setup()->onClearAlarmRequested();
    EXPECT_FALSE(setup()->isLimitAlarmTripped());
}

TEST_F(SetupRelays, HighVoltageWarningIsRelayed)
{
    QList<bool> relayed;
    // The receiver as context brings the signal to the test thread, where waitFor delivers it.
    // Comparing the whole list also rules out a second relay before the match.
    QObject::connect(io, &IoManager::highVoltageWarning, &receiver, [&](bool on) { relayed << on; });
    setup()->setHighVoltageWarning(true);
    EXPECT_TRUE(waitFor([&] { return relayed == QList<bool>{true}; }));
}

} // namespace
