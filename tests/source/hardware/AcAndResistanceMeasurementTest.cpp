// AC volts and current, resistance and capacitance from the model to the
// simulated inguard and back: their command lists byte for byte, and the
// readings that come back as display text.
#include "IoManagerFixture.h"
#include "support/CommandTypes.h"

#include "HardwareUpdate.h"

#include "FormattedReading.h"
#include "InguardSimulator.h"
#include "InputsOperation.h"
#include "MeasurementStatus.h"
#include "guardcrossing/InGuardCommands.h"
#include "primary/AcvOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/OhmsOperation.h"

#include <algorithm>

using namespace Kestrune;
using Testing::commandBytes;

namespace {

// What every function sends before its range: the trigger output and the inputs.
QVector<QByteArray> outputAndInputs()
{
    return {commandBytes(TRIGGER_OUTPUT_SELECT, 2), commandBytes(GUARD_SELECT, 1),
        commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 2), commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY)};
}

class AcAndResistanceMeasurement : public Testing::RunningRelays
{
protected:
    void selectAcv()
    {
        ASSERT_EQ(functions.setAcv(), MR_PENDING);
        ASSERT_TRUE(lastListIs(QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::AC_VOLTAGE)}
            + outputAndInputs()
            + QVector<QByteArray>{commandBytes(RANGE_CHANGE, 6), commandBytes(HIGH_SPEED_MODE, 1),
                commandBytes(RMS_FILTER_SELECT, 4), commandBytes(SIGNAL_COUPLING, 2),
                commandBytes(AC_BANDWIDTH_SELECT, 1), commandBytes(COUNTER_COUPLING, 2),
                commandBytes(COUNTER_GATE_TIME, 0.1), commandBytes(COUNTER_FILTER, 1),
                commandBytes(INPUT_IMPEDANCE, 3)}));
        waitUntilUnlocked();
    }

    void selectOhms()
    {
        ASSERT_EQ(functions.setOhms(), MR_PENDING);
        // No code of its own: the mode posts it after the range.
        ASSERT_TRUE(lastListIs(outputAndInputs()
            + QVector<QByteArray>{commandBytes(APERTURE_TIME, 1.0), commandBytes(RANGE_CHANGE, 5),
                commandBytes(HIGH_SPEED_MODE, 1), commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::RESISTANCE_NORMAL),
                commandBytes(INPUT_SENSE_CHANGE_TOKEN, 1), commandBytes(CURRENT_DRIVE, 2),
                commandBytes(OHMS_FILTER_SELECT, 1)}));
        waitUntilUnlocked();
    }

    // Follows the texts a reading shows.
    void watch(FormattedReading* pReading, QString& text)
    {
        QObject::connect(pReading, &FormattedReading::formattedReadingChanged, &receiver,
            [&text](MeasurementStatus::MEASUREMENT_STATUS, QString shown, NumericUnit unit) {
                text = shown + QLatin1Char(' ') + unit.asPrefixedString();
            });
    }

    bool shows(QString const& text, QString const& expected)
    {
        return waitFor([&] { return text == expected; });
    }
};

} // namespace

TEST_F(AcAndResistanceMeasurement, AcvSettingsGoOutInTheirLists)
{
    selectAcv();
    AcvOperation* pAcv = AcvOperation::instance();
    AcSettings* pSettings = pAcv->acSettings();

    // Two setters in one bracket make one list.
    {
        HardwareUpdate bracket(&functions);
        ASSERT_EQ(pSettings->setBandwidth(AcSettings::EXTENDED_HF), MR_PENDING);
        ASSERT_EQ(pSettings->setRmsFilter(AcSettings::FILTER_10_HZ), MR_PENDING);
    }
    EXPECT_TRUE(lastListIs({commandBytes(AC_BANDWIDTH_SELECT, 3), commandBytes(RMS_FILTER_SELECT, 3)}));

    // The automatic gate time follows a filter that changes its length.
    ASSERT_EQ(pSettings->setRmsFilter(AcSettings::FILTER_100_HZ), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(RMS_FILTER_SELECT, 5), commandBytes(COUNTER_GATE_TIME, 0.01)}));

    // Impedance and coupling: one list, coupling first, also when unchanged.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        const int before = received().size();
        ASSERT_EQ(pAcv->setImpedanceAndCoupling(OperationBase::AC_1_MEGAOHM), MR_PENDING);
        EXPECT_TRUE(listsSince(before, {{commandBytes(SIGNAL_COUPLING, 2), commandBytes(INPUT_IMPEDANCE, 3)}}));
    }
    ASSERT_EQ(pAcv->setImpedanceAndCoupling(OperationBase::DC_10_MEGAOHM), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(SIGNAL_COUPLING, 1), commandBytes(INPUT_IMPEDANCE, 2)}));

    ASSERT_EQ(pSettings->setFrequencyBandwidthLimit(AcSettings::BANDWIDTH_LIMIT_ON), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(COUNTER_FILTER, 2)}));
    ASSERT_EQ(pSettings->setFrequencyCoupling(OperationBase::DC_COUPLING), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(COUNTER_COUPLING, 1)}));
}

TEST_F(AcAndResistanceMeasurement, OhmsModeChangesRestartTheFunctionOnce)
{
    selectOhms();
    OhmsOperation* pOhms = OhmsOperation::instance();
    // True ohms from 2-wire normal: one restart.
    const int before = received().size();
    pOhms->onOhmsModeSelected(2);
    EXPECT_TRUE(listsSince(before,
        {outputAndInputs()
            + QVector<QByteArray>{commandBytes(APERTURE_TIME, 1.0), commandBytes(RANGE_CHANGE, 5),
                commandBytes(HIGH_SPEED_MODE, 1),
                commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::RESISTANCE_TRUE_OHMS),
                commandBytes(INPUT_SENSE_CHANGE_TOKEN, 2), commandBytes(CURRENT_DRIVE, 2),
                commandBytes(OHMS_FILTER_SELECT, 1)}}));

    ASSERT_EQ(pOhms->setCurrentDrive(OhmsSenseGroup::LOW_DRIVE), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(CURRENT_DRIVE, 1)}));

    // High-voltage ohms raises the warning on the status line.
    QVector<bool> warnings;
    QObject::connect(io, &IoManager::highVoltageWarning, &receiver, [&warnings](bool isShown) { warnings.append(isShown); });
    pOhms->onOhmsModeSelected(4);
    EXPECT_TRUE(waitFor([&] { return !warnings.isEmpty() && warnings.last(); }));
    EXPECT_TRUE(lastListIs(outputAndInputs()
        + QVector<QByteArray>{commandBytes(APERTURE_TIME, 1.0), commandBytes(RANGE_CHANGE, 8),
            commandBytes(HIGH_SPEED_MODE, 1),
            commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::RESISTANCE_HIGH_VOLTAGE),
            commandBytes(INPUT_SENSE_CHANGE_TOKEN, 2), commandBytes(CURRENT_DRIVE, 2),
            commandBytes(OHMS_FILTER_SELECT, 1)}));
    ASSERT_EQ(pOhms->setFilter(OhmsOperation::FILTER_ON), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(OHMS_FILTER_SELECT, 2)}));
}

TEST_F(AcAndResistanceMeasurement, CapacitanceSendsTheDriveWithTheRange)
{
    ASSERT_EQ(functions.setCapacitance(), MR_PENDING);
    ASSERT_TRUE(lastListIs(QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::CAPACITANCE),
                               commandBytes(CURRENT_DRIVE, 2)}
        + outputAndInputs() + QVector<QByteArray>{commandBytes(RANGE_CHANGE, 7), commandBytes(HIGH_SPEED_MODE, 1)}));
    waitUntilUnlocked();

    CapacitanceOperation* pCapacitance = CapacitanceOperation::instance();
    // 1 µF from the range list (Auto, 1 nF ... 100 mF).
    pCapacitance->onRangeSelected(4);
    EXPECT_TRUE(lastListIs({commandBytes(CURRENT_DRIVE, 2), commandBytes(RANGE_CHANGE, 4)}));
    // Low drive moves 1 µF to the 1 mF range: the drive and the range in one
    // list, beside an empty one that brings the inguard in step.
    const int before = received().size();
    ASSERT_EQ(pCapacitance->setLowCurrentDrive(true), MR_PENDING);
    EXPECT_TRUE(listsSince(before, {{commandBytes(CURRENT_DRIVE, 1), commandBytes(RANGE_CHANGE, 7)}, {}}));
}

TEST_F(AcAndResistanceMeasurement, AcvReadingsShowTheRmsValueAndTheFrequency)
{
    selectAcv();
    AcvOperation* pAcv = AcvOperation::instance();
    QString primary;
    QString secondary;
    watch(pAcv->primaryReading(), primary);
    watch(pAcv->secondaryReading(), secondary);
    simulator.setReadingKind(simulation::InguardSimulator::EXTENDED);
    simulator.setReadingValues(1.2345678, 1234.56789);
    simulator.setReadingInterval(std::chrono::milliseconds(5));
    simulator.setStreaming(true);

    // 10 V from the range list (Auto, 10 mV ... 1 kV).
    pAcv->onRangeSelected(4);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 4)}));
    EXPECT_TRUE(shows(primary, "1.234 57 V")) << primary.toStdString();
    EXPECT_TRUE(shows(secondary, "1.234 57 kHz")) << secondary.toStdString();

    // A 1 s gate time gives the frequency eight digits.
    ASSERT_EQ(pAcv->acSettings()->setGateTime(AcSettings::GATE_1_S), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(COUNTER_GATE_TIME, 1.0)}));
    EXPECT_TRUE(shows(secondary, "1.234 567 9 kHz")) << secondary.toStdString();

    // The queue computes the secondary reading the settings ask for.
    ASSERT_EQ(pAcv->acSettings()->setSecondaryType(AcSettings::SECONDARY_PERIOD), MR_OK);
    EXPECT_TRUE(shows(secondary, "0.810 000 01 ms")) << secondary.toStdString();
}

TEST_F(AcAndResistanceMeasurement, FourWireOhmsReadingsShowOnTheirRange)
{
    selectOhms();
    OhmsOperation* pOhms = OhmsOperation::instance();
    ASSERT_EQ(functions.setFourWireNormalOhms(), MR_PENDING);
    waitUntilUnlocked();
    ASSERT_TRUE(pOhms->isFourWireSense());
    QString shown;
    watch(pOhms->primaryReading(), shown);
    QString rangeAndSense;
    QObject::connect(pOhms, &OhmsOperation::rangeSenseChanged, &receiver,
        [&rangeAndSense](QString text) { rangeAndSense = text; });
    simulator.setReadingValues(1234.5678, 0.0);
    simulator.setReadingInterval(std::chrono::milliseconds(5));
    simulator.setStreaming(true);

    // 10 kΩ from the range list (Auto, 1 Ω ... 1 GΩ).
    pOhms->onRangeSelected(5);
    EXPECT_TRUE(lastListIs({commandBytes(RANGE_CHANGE, 5)}));
    EXPECT_TRUE(shows(shown, "1.234 568 k\u2126")) << shown.toStdString();
    EXPECT_TRUE(waitFor([&] { return rangeAndSense == QStringLiteral("10 k\u2126 - 4W"); }))
        << rangeAndSense.toStdString();
}
