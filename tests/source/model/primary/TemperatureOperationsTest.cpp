#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "InputsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

class TemperatureOperationsTest : public Testing::FunctionManagerTest
{
protected:
    PrtOperation* prt() const { return PrtOperation::instance(); }
    ThermocoupleOperation* thermocouple() const { return ThermocoupleOperation::instance(); }
    InputsOperation* inputs() const { return InputsOperation::instance(); }

    void enablePrt()
    {
        changeAndConfirm([this] { return m_pManager->setPrt(); }, FunctionManager::FN_PRT);
        m_pInguard->takeEvents();
    }

    void enableThermocouple()
    {
        changeAndConfirm([this] { return m_pManager->setThermocouple(); }, FunctionManager::FN_THERMOCOUPLE);
        m_pInguard->takeEvents();
    }

    static uint8_t digitsOf(FormattedReading* pReading) { return pReading->ranges()->resolutionAsDigits(); }
};

constexpr uint8_t SENSE_TERMINALS = FrontPanelManager::TI_SENSE_HI_TERMINAL | FrontPanelManager::TI_SENSE_LO_TERMINAL;

} // namespace

TEST_F(TemperatureOperationsTest, PrtStartsAsTwoWireHundredOhmCelsius)
{
    EXPECT_EQ(prt()->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_EQ(prt()->probeResistance(), PrtOperation::PROBE_100_OHM);
    EXPECT_EQ(PrtOperation::probeResistanceAsValue(prt()->probeResistance()), 100.0);
    EXPECT_EQ(prt()->temperatureUnitIndex(), TemperatureOperation::UNIT_CELSIUS);
    EXPECT_EQ(prt()->remoteFunctionName(), "TEMP:RTD");
    EXPECT_EQ(prt()->primaryReading()->ranges()->unit().type(), NumericUnit::CELSIUS);
    EXPECT_EQ(prt()->secondaryReading()->ranges()->unit().type(), NumericUnit::OHMS);
    EXPECT_EQ(prt()->acquisitionSettings()->minimumApertureTime(), 0.0001);
    EXPECT_EQ(thermocouple()->acquisitionSettings()->minimumApertureTime(), 0.0);
    EXPECT_EQ(thermocouple()->remoteFunctionName(), "TEMP:TC");
}

TEST_F(TemperatureOperationsTest, PrtSensingNamesTheRemoteFunctionAndLightsTheSenseTerminals)
{
    enablePrt();
    QList<OperationBase::TERMINAL_SENSING> sensing;
    QObject::connect(prt(), &PrtOperation::terminalSenseChanged, m_pInguard,
        [&sensing](OperationBase::TERMINAL_SENSING sense) { sensing.append(sense); });
    struct Case
    {
        OperationBase::TERMINAL_SENSING sense;
        char const* name;
        bool isSenseLit;
    };
    const Case cases[] = {{OperationBase::FOUR_WIRE, "TEMP:FRTD", true},
        {OperationBase::THREE_WIRE, "TEMP:TRTD", true}, {OperationBase::TWO_WIRE, "TEMP:RTD", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prt()->setTerminalSense(c.sense), MR_PENDING);
        EXPECT_EQ(prt()->remoteFunctionName(), c.name);
        EXPECT_EQ((prt()->terminalsToIlluminate(inputs()) & SENSE_TERMINALS) == SENSE_TERMINALS, c.isSenseLit);
        // The sensing travels alone in its own list.
        EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "end"}));
        ASSERT_FALSE(sensing.isEmpty());
        EXPECT_EQ(sensing.takeLast(), c.sense);
    }
    EXPECT_EQ(prt()->setTerminalSense(OperationBase::TWO_WIRE), MR_NO_CHANGE);
}

TEST_F(TemperatureOperationsTest, SettersRefuseValuesTheyCannotSend)
{
    // A sense of 5 would read as 4-wire but be sent as 2-wire.
    EXPECT_EQ(prt()->setTerminalSense(OperationBase::TERMINAL_SENSING(5)), MR_INV_PARAM);
    EXPECT_EQ(prt()->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_EQ(prt()->remoteFunctionName(), "TEMP:RTD");
    EXPECT_EQ(prt()->setTemperatureUnit(3), MR_INV_PARAM);
    EXPECT_EQ(thermocouple()->setTemperatureUnit(3), MR_INV_PARAM);
    EXPECT_EQ(prt()->temperatureUnitIndex(), TemperatureOperation::UNIT_CELSIUS);
    EXPECT_EQ(thermocouple()->temperatureUnitIndex(), TemperatureOperation::UNIT_CELSIUS);

    // An unknown probe is ignored as unchanged.
    EXPECT_EQ(prt()->setProbeResistance(PrtOperation::PROBE_RESISTANCE(5)), MR_NO_CHANGE);
    EXPECT_EQ(prt()->probeResistance(), PrtOperation::PROBE_100_OHM);
}

TEST_F(TemperatureOperationsTest, PrtSettingsReachTheQueueOnlyWhileActive)
{
    QSignalSpy probe(prt(), &PrtOperation::probeValueChanged);
    QList<NumericUnit::UNIT_TYPE> units;
    QObject::connect(prt(), &PrtOperation::primaryUnitChanged, m_pInguard,
        [&units](NumericUnit::UNIT_TYPE unit) { units.append(unit); });
    EXPECT_EQ(prt()->setProbeResistance(PrtOperation::PROBE_25_OHM), MR_OK);
    EXPECT_TRUE(probe.isEmpty());
    EXPECT_EQ(prt()->setTemperatureUnit(TemperatureOperation::UNIT_KELVIN), MR_OK);
    EXPECT_EQ(prt()->primaryReading()->ranges()->unit().type(), NumericUnit::KELVIN);

    // Enabling sends what was stored.
    enablePrt();
    ASSERT_FALSE(probe.isEmpty());
    EXPECT_EQ(probe.last().at(0).toDouble(), 25.0);
    ASSERT_FALSE(units.isEmpty());
    EXPECT_EQ(units.last(), NumericUnit::KELVIN);

    prt()->onToggleProbeResistance(KeyIndexes());
    EXPECT_EQ(prt()->probeResistance(), PrtOperation::PROBE_100_OHM);
    EXPECT_EQ(probe.last().at(0).toDouble(), 100.0);
    EXPECT_EQ(prt()->setTemperatureUnit(TemperatureOperation::UNIT_FAHRENHEIT), MR_PENDING);
    EXPECT_EQ(units.last(), NumericUnit::FAHRENHEIT);
}

TEST_F(TemperatureOperationsTest, ThermocoupleLettersAndTheirPickList)
{
    EXPECT_EQ(thermocouple()->setThermocoupleType('X'), MR_INV_PARAM);
    EXPECT_EQ(thermocouple()->setThermocoupleType('K'), MR_NO_CHANGE);
    EXPECT_EQ(ThermocoupleOperation::thermocoupleTypeFromList(4), 'U');
    EXPECT_EQ(ThermocoupleOperation::thermocoupleTypeFromList(11), 0);
    EXPECT_EQ(ThermocoupleOperation::thermocoupleTypeAsList().size(), 11);
    EXPECT_EQ(thermocouple()->thermocoupleTypeAsIndex(), 9);

    QSignalSpy types(thermocouple(), &ThermocoupleOperation::thermocoupleTypeChanged);
    thermocouple()->onThermocoupleTypeSelected(10);
    EXPECT_EQ(thermocouple()->thermocoupleType(), 'S');
    EXPECT_EQ(thermocouple()->thermocoupleTypeAsIndex(), 10);
    // The letter goes to the queue even while another function is active.
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).value<uint8_t>(), 'S');
}

TEST_F(TemperatureOperationsTest, RemoteThermocoupleConfigurationRestoresTheDefaults)
{
    ASSERT_EQ(thermocouple()->setTemperatureUnit(TemperatureOperation::UNIT_FAHRENHEIT), MR_OK);
    ASSERT_EQ(thermocouple()->setSecondaryReadingState(ThermocoupleOperation::SECONDARY_READING_OFF), MR_OK);
    thermocouple()->onResolutionMenuItemSelected(1);

    EXPECT_EQ(thermocouple()->reconfigureWithTcType('X', -1.0), MR_INV_PARAM);
    EXPECT_EQ(thermocouple()->thermocoupleType(), 'K');

    EXPECT_GE(thermocouple()->reconfigureWithTcType('T', -1.0), 0);
    EXPECT_EQ(thermocouple()->thermocoupleType(), 'T');
    EXPECT_EQ(digitsOf(thermocouple()->primaryReading()), 5);
    EXPECT_EQ(digitsOf(thermocouple()->secondaryReading()), 6);
    EXPECT_EQ(thermocouple()->temperatureUnitIndex(), TemperatureOperation::UNIT_CELSIUS);
    EXPECT_EQ(thermocouple()->primaryReading()->ranges()->unit().type(), NumericUnit::CELSIUS);
    EXPECT_EQ(thermocouple()->secondaryReadingState(), ThermocoupleOperation::SECONDARY_READING_ON);

    // Only the form that names the thermocouple configures it.
    EXPECT_EQ(thermocouple()->reconfigure(-1.0, -1.0), -31746);
}

TEST_F(TemperatureOperationsTest, TheMeasuredValueShowsOneDigitMoreThanTheTemperature)
{
    for (TemperatureOperation* pOperation : {static_cast<TemperatureOperation*>(prt()),
             static_cast<TemperatureOperation*>(thermocouple())}) {
        SCOPED_TRACE(pOperation->remoteFunctionName().toStdString());
        ASSERT_EQ(digitsOf(pOperation->primaryReading()), 5);
        EXPECT_EQ(digitsOf(pOperation->secondaryReading()), 6);
        pOperation->onResolutionMenuItemSelected(1);
        EXPECT_EQ(digitsOf(pOperation->primaryReading()), 6);
        EXPECT_EQ(digitsOf(pOperation->secondaryReading()), 7);
        pOperation->setPowerCycleDefaults(false);
        EXPECT_EQ(digitsOf(pOperation->secondaryReading()), 6);
    }
}

TEST_F(TemperatureOperationsTest, ThermocoupleProgramsItsInguardWithoutARange)
{
    QSignalSpy display(thermocouple(), &ThermocoupleOperation::secondaryReadingVisible);
    ASSERT_EQ(thermocouple()->setSecondaryReadingState(ThermocoupleOperation::SECONDARY_READING_OFF), MR_OK);
    ASSERT_EQ(m_pManager->setThermocouple(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return thermocouple()->isEnabled(); }));
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "function 10", "end"}));
    ASSERT_FALSE(display.isEmpty());
    EXPECT_FALSE(display.last().at(0).toBool());
    EXPECT_EQ(thermocouple()->activeRanges(), thermocouple()->rangingTables());
}
