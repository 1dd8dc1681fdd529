// The thermocouple, PRT and RF power sensor settings.
#include "RemoteFunctionView.h"

#include "RemoteManager.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ThermocoupleOperation.h"

#include <QString>

namespace Kestrune {
namespace {

using Thermocouple = ThermocoupleOperation;
using Prt = PrtOperation;
using RfPower = RfPowerOperation;

// Wraps a getter that returns a small unsigned index as the int function the int queries take.
// Callers name Operation explicitly, which also lets a getter inherited from a base class convert
// to the expected member pointer. The pointer is captured by value, so the result can outlive this
// call.
template <class Operation>
std::function<int(Operation*)> asIndex(uint8_t (Operation::*get)() const)
{
    // The inner parentheses are required: a call binds more tightly than the member pointer
    // operator.
    return [get](Operation* operation) { return int((operation->*get)()); };
}

} // namespace

// The letter goes to the model: the choice index is turned into it here.
short RemoteFunctionView::setThermocoupleType(unsigned char index)
{
    // Translated before the lambda is built, so the action carries only the finished letter. The
    // query below uses the same mapping function, which keeps the index table in one place for
    // both directions.
    const uint8_t letter = uint8_t(RemoteHelpers::mapThermocoupleTypeToCharacter(index));
    return asserted(setterAction<Thermocouple>(Thermocouple::instance(), [letter](Thermocouple* thermocouple) {
        return thermocouple->setThermocoupleType(letter);
    }));
}

std::string RemoteFunctionView::thermocoupleTypeAsString() const
{
    // The model is asked for an index here although the setter gives it a letter; the mapping then
    // turns that index back into the letter.
    const int index = requested<int>(getterAction<int, Thermocouple>(
        Thermocouple::instance(), [](Thermocouple* thermocouple) { return thermocouple->thermocoupleTypeAsIndex(); }));
    // The count and character form of the constructor builds a text of exactly one character.
    return std::string(1, RemoteHelpers::mapThermocoupleTypeToCharacter(static_cast<unsigned char>(index)));
}

short RemoteFunctionView::setThermocoupleUnits(unsigned char index)
{
    // The index is handed over as it came, with no mapping step before it, in contrast to the
    // probe resistance below.
    return asserted(setterAction<Thermocouple>(Thermocouple::instance(), [index](Thermocouple* thermocouple) {
        return thermocouple->setTemperatureUnit(index);
    }));
}

std::string RemoteFunctionView::thermocoupleUnitsAsString() const
{
    return RemoteHelpers::mapTemperatureUnitToString(requested<int>(getterAction<int, Thermocouple>(
        Thermocouple::instance(), asIndex<Thermocouple>(&Thermocouple::temperatureUnitIndex))));
}

// The secondary reading is ON as the value 0.
short RemoteFunctionView::setThermocoupleSecondaryState(bool on)
{
    // The state is chosen by name instead of being cast from the flag: true would convert to 1,
    // which is not the value of ON.
    const Thermocouple::SECONDARY_READING_STATE state
        = on ? Thermocouple::SECONDARY_READING_ON : Thermocouple::SECONDARY_READING_OFF;
    return asserted(setterAction<Thermocouple>(Thermocouple::instance(), [state](Thermocouple* thermocouple) {
        return thermocouple->setSecondaryReadingState(state);
    }));
}

bool RemoteFunctionView::isThermocoupleSecondaryStateEnabled() const
{
    // Compared by name inside the lambda for the same reason. Returning the raw state as a bool
    // would turn ON, being 0, into false.
    return requested<bool>(getterAction<bool, Thermocouple>(Thermocouple::instance(), [](Thermocouple* thermocouple) {
        return thermocouple->secondaryReadingState() == Thermocouple::SECONDARY_READING_ON;
    }));
}

short RemoteFunctionView::setPrtUnits(unsigned char index)
{
    return asserted(
        setterAction<Prt>(Prt::instance(), [index](Prt* prt) { return prt->setTemperatureUnit(index); }));
}

std::string RemoteFunctionView::prtUnitsAsString() const
{
    // Uses the same unit mapping as the thermocouple query, so equal unit indexes give equal texts
    // for both sensors.
    return RemoteHelpers::mapTemperatureUnitToString(
        requested<int>(getterAction<int, Prt>(Prt::instance(), asIndex<Prt>(&Prt::temperatureUnitIndex))));
}

short RemoteFunctionView::setPrtReferenceZero(unsigned char index)
{
    // A negative mapping result is an error code and is returned before any action is built, so
    // the probe setting stays as it was. The cast to the enum in the lambda relies on this test.
    const int probe = RemoteHelpers::mapIndexToPrtProbeResistance(index);
    if (probe < 0)
        return short(probe);
    return asserted(setterAction<Prt>(
        Prt::instance(), [probe](Prt* prt) { return prt->setProbeResistance(Prt::PROBE_RESISTANCE(probe)); }));
}

std::string RemoteFunctionView::prtReferenceZeroAsString() const
{
    // The enum is turned into an int in the lambda because the query and the text mapping both
    // work on int.
    return RemoteHelpers::mapPrtProbeResistanceToString(requested<int>(
        getterAction<int, Prt>(Prt::instance(), [](Prt* prt) { return int(prt->probeResistance()); })));
}

// The model takes the largest power of two not above the count.
short RemoteFunctionView::setPowerSensorAveraging(unsigned int count)
{
    // The count is passed on unrounded, as the rounding belongs to the model. Under the rule
    // above, a count of 100 is taken as 64 and a count of 64 stays 64.
    return reported(setterAction<RfPower>(RfPower::instance(),
                                          [count](RfPower* rf) { return rf->setMeasurementAverage(count); }));
}

std::string RemoteFunctionView::powerSensorAveragingAsString() const
{
    // The text is derived from the index of the stored averaging, so it shows what the model took
    // and not the count that was sent.
    return RemoteHelpers::mapPowerAveragingToString(requested<int>(
        getterAction<int, RfPower>(RfPower::instance(), asIndex<RfPower>(&RfPower::measurementAverageAsIndex))));
}

short RemoteFunctionView::setPowerSensorMeasurementMode(unsigned char index)
{
    // Same pattern as the probe resistance: map first, return a negative code unchanged, and cast
    // to the model's enum only after that test.
    const int mode = RemoteHelpers::mapIndexToRfPowerMeasurementMode(index);
    if (mode < 0)
        return short(mode);
    return reported(setterAction<RfPower>(RfPower::instance(), [mode](RfPower* rf) {
        return rf->setMeasurementMode(RfPower::RF_POWER_READING_MODE(mode));
    }));
}

std::string RemoteFunctionView::powerSensorMeasurementModeAsString() const
{
    return RemoteHelpers::mapRfPowerMeasurementModeToString(requested<int>(
        getterAction<int, RfPower>(RfPower::instance(), [](RfPower* rf) { return int(rf->measurementMode()); })));
}

short RemoteFunctionView::setPowerSensorMeasurementUnit(unsigned char index)
{
    // The unit choice is checked before the action too, so a refused index never reaches the
    // model's primary unit.
    const int unit = RemoteHelpers::mapIndexToPowerUnits(index);
    if (unit < 0)
        return short(unit);
    return reported(setterAction<RfPower>(
        RfPower::instance(), [unit](RfPower* rf) { return rf->setPrimaryUnit(RfPower::RF_POWER_UNITS(unit)); }));
}

std::string RemoteFunctionView::powerSensorMeasurementUnitAsString() const
{
    return RemoteHelpers::mapPowerUnitsToString(requested<int>(
        getterAction<int, RfPower>(RfPower::instance(), [](RfPower* rf) { return int(rf->primaryUnit()); })));
}

short RemoteFunctionView::setPowerSensorReferenceFromReading()
{
    // Nothing is captured: the model takes the level from its own reading when the action runs,
    // whereas setPowerSensorReference supplies the level itself.
    return reported(
        setterAction<RfPower>(RfPower::instance(), [](RfPower* rf) { return rf->setReferenceLevelFromReading(); }));
}

short RemoteFunctionView::setPowerSensorReference(double level)
{
    return reported(
        setterAction<RfPower>(RfPower::instance(), [level](RfPower* rf) { return rf->setReferenceLevel(level); }));
}

std::string RemoteFunctionView::powerSensorReferenceAsString() const
{
    // The action itself is passed on, not a value: realAsString both obtains the number and
    // formats it, so there is no separate requested step as in the mapped texts.
    return realAsString(
        getterAction<double, RfPower>(RfPower::instance(), [](RfPower* rf) { return rf->referenceLevel(); }));
}

short RemoteFunctionView::setPowerSensorFrequency(double hertz)
{
    // The frequency is given in hertz and passed on without scaling or a range test at this level.
    return reported(setterAction<RfPower>(RfPower::instance(),
                                          [hertz](RfPower* rf) { return rf->setReferenceFrequency(hertz); }));
}

std::string RemoteFunctionView::powerSensorFrequencyAsString() const
{
    return realAsString(
        getterAction<double, RfPower>(RfPower::instance(), [](RfPower* rf) { return rf->referenceFrequency(); }));
}

// Between double quotes; "NONE" without a sensor.
std::string RemoteFunctionView::powerSensorIdentityAsString() const
{
    // The identity crosses the request as a QString and is turned back into a standard string
    // afterwards, so both conversions must stay paired.
    std::string identity = requested<QString>(getterAction<QString, RfPower>(RfPower::instance(), [](RfPower* rf) {
                               return QString::fromStdString(rf->moduleIdentity());
                           })).toStdString();
    // The test has to come before the quotes are added, because the text is never empty after
    // that. The substitute text is therefore quoted like a real identity.
    if (identity.empty())
        identity = RemoteHelpers::inValidProgramMnemonicString();
    return '"' + identity + '"';
}

} // namespace Kestrune
