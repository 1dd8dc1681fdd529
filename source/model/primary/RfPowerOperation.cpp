/*
 * Measures RF power with an external sensor that is reached through the I/O manager. The unit in
 * force is an index that picks the table row, the range set and the reading together, and the
 * reference level is kept as a number in that unit. Setters store a value first and, while the
 * function is enabled, announce it and ask the inguard to resynchronize. The range sets exist from
 * construction, but the readings are made in initialize, which must run before one is used. While
 * the function is enabled, a timer keeps checking that the sensor is ready.
 */
#include "primary/RfPowerOperation.h"

#include "DisplayNumbers.h"
#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "MeasurementIo.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Kestrune {

namespace {

// One row per unit, in unit order: its range set, unit type, label and the
// limits of a reference level in that unit.
struct UNIT_ROW
{
    DevorizeRanges* (*factory)();
    NumericUnit::UNIT_TYPE type;
    INTERNATIONAL_STRING label;
    double lowest;
    double highest;
};

// The unit is the index here as well as in m_ranges and m_readings, so a row out of order would
// pair a unit with another unit's ranges and limits.
const UNIT_ROW s_units[RfPowerOperation::UNIT_COUNT] = {
    {rfSensorDbmRangeFactory, NumericUnit::DBM, STR_SK_RF_POWER_DBM, -99.0, 99.0},
    {rfSensorWRangeFactory, NumericUnit::WATTS, STR_SK_RF_POWER_WATTS, 1.0003e-13, 9999700.0},
    {rfSensorVrmsRangeFactory, NumericUnit::VOLTS_RMS, STR_SK_RF_POWER_VRMS, 2.2364e-06, 22358.0},
    {rfSensorVpkpkRangeFactory, NumericUnit::VOLTS_PEAK_TO_PEAK, STR_SK_RF_POWER_V_PK_PK, 6.326e-06, 63240.0},
    {rfSensorDbuvRangeFactory, NumericUnit::DBUV, STR_SK_RF_POWER_DBUV, 6.991, 206.988},
};

// Takes an int so that a list index cast to the enumeration can be tested, negative values
// included.
bool isUnit(int unit)
{
    return unit >= 0 && unit < RfPowerOperation::UNIT_COUNT;
}

// A reading relative to a level in decibels is a ratio: in dB, not in dBm or
// dBμV. A relative reading in a linear unit stays a difference in that unit.
NumericUnit::UNIT_TYPE readingUnit(UNIT_ROW const& row, bool isRelative)
{
    const bool isLogarithmic = row.type == NumericUnit::DBM || row.type == NumericUnit::DBUV;
    return isRelative && isLogarithmic ? NumericUnit::DECIBEL : row.type;
}

} // namespace

RfPowerOperation::RfPowerOperation()
    : PrimaryOperation(FunctionManager::FN_RF_POWER)
    , m_pMonitorTimer(std::make_unique<QTimer>())
{
    // The unit travels to the I/O thread.
    registerQueuedType<NumericUnit::UNIT_TYPE>();
    for (int unit = 0; unit < UNIT_COUNT; ++unit)
        m_ranges[unit].reset(s_units[unit].factory());
    m_pMonitorTimer->setInterval(MONITOR_INTERVAL_MS);
    // The timer is only prepared here; setEnabled starts it and setDisabled stops it.
    connect(m_pMonitorTimer.get(), &QTimer::timeout, this, &RfPowerOperation::onMonitorSensor);
}

RfPowerOperation::~RfPowerOperation() = default;

RfPowerOperation* RfPowerOperation::instance()
{
    return fromManager<RfPowerOperation>(FunctionManager::FN_RF_POWER);
}

void RfPowerOperation::initialize()
{
    PrimaryOperation::initialize();
    for (int unit = 0; unit < UNIT_COUNT; ++unit)
        m_readings[unit].reset(FormattedReading::createPrimary(m_ranges[unit].get()));
    // While m_isUnitSet is false, setPrimaryUnit skips both its no-change answer and the
    // conversion of a reference level that has not been set yet.
    setPrimaryUnit(RF_DBM);
    m_isUnitSet = true;
    setMeasurementMode(READING_ABSOLUTE);
    // Comes after the unit, because the level is checked against the limits of the unit in force.
    setReferenceLevel(DEFAULT_REFERENCE_LEVEL);
}

QString RfPowerOperation::remoteFunctionName() const
{
    return QStringLiteral("POW");
}

FormattedReading* RfPowerOperation::primaryReading() const
{
    return m_readings[m_unit].get();
}

DevorizeRanges* RfPowerOperation::rangingTables() const
{
    return m_ranges[m_unit].get();
}

// The lamp is the same whichever input is selected, as the sensor does not use the input
// terminals.
uint8_t RfPowerOperation::terminalsToIlluminate(InputsOperation const*) const
{
    return FrontPanelControl::TI_EXT_INTERFACE_CABLE;
}

// True implies that m_pIoManager is not null; the frequency and average methods rely on this when
// they use the pointer without a test of their own.
bool RfPowerOperation::isSensorInitialized() const
{
    return m_pIoManager != nullptr && m_pIoManager->isRfSensorInitialized();
}

// ---------------------------------------------------------------- life cycle

void RfPowerOperation::setEnabled()
{
    PrimaryOperation::setEnabled();
    // Checks once straight away, so a missing sensor is reported without waiting for the first
    // timer interval.
    onMonitorSensor();
    m_pMonitorTimer->start();
}

void RfPowerOperation::setDisabled()
{
    PrimaryOperation::setDisabled();
    if (m_pIoManager != nullptr)
        m_pIoManager->rfAbort();
    // Without this the prompt about a missing sensor would keep coming up over another function.
    m_pMonitorTimer->stop();
}

// Sets the members directly. The unit and the level go back to their defaults together, so the
// conversion in setPrimaryUnit is not wanted here.
void RfPowerOperation::resetSettings()
{
    m_mode = READING_ABSOLUTE;
    // Must follow the change of m_mode, from which the units shown are worked out.
    showReadingUnits();
    m_unit = RF_DBM;
    m_referenceLevel = DEFAULT_REFERENCE_LEVEL;
    // The sensor's own reset is only noted here and is sent by updateInGuardHardware. With no
    // sensor ready there is nothing to reset.
    m_isSensorResetPending = isSensorInitialized();
}

// The readings take the unit of their range set; the reference level keeps
// the unit itself (referenceLevelAsFormattedString).
void RfPowerOperation::showReadingUnits()
{
    // Covers all the range sets, not just the one in force, so a later change of unit finds the
    // right one. In relative mode the dBm and dBμV sets show dB, while the watts set stays in
    // watts.
    for (int unit = 0; unit < UNIT_COUNT; ++unit) {
        NumericUnit shown = m_ranges[unit]->unit();
        shown.setType(readingUnit(s_units[unit], m_mode == READING_RELATIVE));
        m_ranges[unit]->setUnit(shown);
    }
}

// Range and resolution are ignored: the request restores the defaults, and restarts the
// measurement if the function is enabled.
MRESULT RfPowerOperation::reconfigure(double, double)
{
    resetRangingDefaults(true);
    resetSettings();
    m_pFunctionManager->resetNonPrimaryComponents(true);
    if (isEnabled())
        restart();
    return MR_OK;
}

void RfPowerOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    resetSettings();
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

// The auto-ranging argument is ignored, and the set of each unit is initialized, not just the
// active one.
void RfPowerOperation::resetRangingDefaults(bool)
{
    for (auto const& pRanges : m_ranges)
        pRanges->initialize(false);
}

void RfPowerOperation::updateInGuardHardware()
{
    if (m_isSensorResetPending) {
        // Cleared before the reset is sent, so one call of resetSettings leads to at most one
        // sensor reset.
        m_isSensorResetPending = false;
        if (m_pIoManager != nullptr)
            m_pIoManager->rfReset();
    }
    if (m_pInputsOperation != nullptr) {
        // The terminals are chosen first, so that the update on the next line works with the
        // external port.
        m_pInputsOperation->setTerminals(InputsOperation::TERMINALS_EXTERNAL_PORT);
        m_pInputsOperation->updateInGuardHardware();
    }
    // resetSettings changes m_unit without touching this pointer, so it is brought into line here.
    m_pActiveRanges = rangingTables();
    emit primaryUnitChanged(toUnit(m_unit));
}

void RfPowerOperation::updateUserInterface()
{
    refreshSharedUserInterface();
    emit referenceFrequencyChanged();
    emitReferenceLevel();
    emit measurementModeChanged(convertToStringEnum(m_mode));
    // A not-a-number value replaces the old reading, which may have been made under other
    // settings.
    primaryReading()->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    updateRangeLists(rangingTables());
    checkForUnitOverride();
}

// A null set is ignored. No range labels are sent; the panel gets the index of the unit instead.
void RfPowerOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    pRanges->setDefaultRange(false);
    // Read after the default range is set, so that it belongs to that range.
    m_resolution = pRanges->resolution();
    handDisplayRangeToIoManager(pRanges);
    emit primaryUnitIndexChanged(static_cast<int8_t>(m_unit));
}

void RfPowerOperation::refreshLanguageDependentText()
{
    emit measurementModeChanged(convertToStringEnum(m_mode));
}

// ---------------------------------------------------------------- settings

void RfPowerOperation::emitReferenceLevel()
{
    // The flag tells listeners whether the level is in use; it is false in absolute mode.
    emit rfPowerReferenceLevelChanged(m_mode == READING_RELATIVE, m_referenceLevel);
    emit referenceLevelChanged();
}

MRESULT RfPowerOperation::setPrimaryUnit(RF_POWER_UNITS unit)
{
    if (!isUnit(unit))
        return MR_INV_PARAM;
    if (unit == m_unit && m_isUnitSet)
        return MR_NO_CHANGE;
    if (m_isUnitSet) {
        // The level keeps its power; converted, it may lie just outside the
        // new unit's limits.
        const double watts = NumericUnit::convertToWatts(m_referenceLevel, s_units[m_unit].type);
        // The conversion goes through watts: 0 dBm is 1 mW, so it becomes 0.001 in watts.
        const double level = NumericUnit::convertFromWatts(watts, s_units[unit].type);
        // The limits of the rows do not match exactly. The lowest level in watts, 1.0003e-13, is
        // about -100 dBm and is raised to -99.
        m_referenceLevel = std::clamp(level, s_units[unit].lowest, s_units[unit].highest);
        if (isEnabled())
            emitReferenceLevel();
    }
    m_unit = unit;
    // A disabled function stops here; m_pActiveRanges catches up in updateInGuardHardware.
    if (!isEnabled())
        return MR_OK;
    // rangingTables looks at m_unit, so it already returns the set of the new unit.
    DevorizeRanges* pRanges = rangingTables();
    pRanges->initialize(false);
    m_pActiveRanges = pRanges;
    handDisplayRangeToIoManager(pRanges);
    emit primaryUnitChanged(toUnit(m_unit));
    emit primaryUnitIndexChanged(static_cast<int8_t>(m_unit));
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

// The cast is unchecked, because setPrimaryUnit refuses an index that is not a unit.
void RfPowerOperation::onPrimaryUnitSelected(int index)
{
    setPrimaryUnit(static_cast<RF_POWER_UNITS>(index));
}

MRESULT RfPowerOperation::setMeasurementMode(RF_POWER_READING_MODE mode)
{
    if (mode == m_mode)
        return MR_NO_CHANGE;
    if (mode != READING_ABSOLUTE && mode != READING_RELATIVE)
        return MR_INV_PARAM;
    m_mode = mode;
    // Done for a disabled function too, so the range sets agree with the mode when it is enabled.
    showReadingUnits();
    if (!isEnabled())
        return MR_OK;
    emitReferenceLevel();
    emit measurementModeChanged(convertToStringEnum(m_mode));
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

void RfPowerOperation::onToggleReadingType(KeyIndexes const&)
{
    setMeasurementMode(m_mode == READING_RELATIVE ? READING_ABSOLUTE : READING_RELATIVE);
}

MRESULT RfPowerOperation::setReferenceLevel(double level)
{
    UNIT_ROW const& row = s_units[m_unit];
    // NaN needs its own test, since both comparisons are false for it. The limits depend on the
    // unit: 150 is refused in dBm, where 99 is the highest, but accepted in watts.
    if (std::isnan(level) || level < row.lowest || level > row.highest)
        return MR_OUTSIDE_LIMITS;
    m_referenceLevel = level;
    if (!isEnabled())
        return MR_OK;
    emitReferenceLevel();
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

double RfPowerOperation::lowestReferenceLevel() const
{
    return s_units[m_unit].lowest;
}

double RfPowerOperation::highestReferenceLevel() const
{
    return s_units[m_unit].highest;
}

// The reference is the power present, taken from the sensor's reading in
// watts: the reading shown right after a change of mode, unit or reference is
// still one made under the settings before (an absolute one just after the
// switch to relative), and adding the new reference to it gives a level no
// power had.
MRESULT RfPowerOperation::setReferenceLevelFromReading()
{
    // Without an I/O manager the not-a-number value goes on to setReferenceLevel, whose limits
    // decide.
    const double watts = m_pIoManager != nullptr ? m_pIoManager->rfPresentPower() : MeasurementStatus::scpiNan();
    // The magnitude is used because a reading slightly below zero watts has no logarithm for the
    // decibel units.
    return setReferenceLevel(NumericUnit::convertFromWatts(std::fabs(watts), s_units[m_unit].type));
}

MRESULT RfPowerOperation::setReferenceFrequency(double hertz)
{
    if (std::isnan(hertz) || hertz < 0.0 || hertz > HIGHEST_REFERENCE_FREQUENCY)
        return MR_OUTSIDE_LIMITS;
    // The frequency is kept by the sensor, not by this class, so a disabled function has nowhere
    // to store it.
    if (!isEnabled())
        return MR_NO_CHANGE;
    if (!isSensorInitialized())
        return MR_RF_SENSOR_FAILED;
    const bool isTaken = m_pIoManager->rfSetFrequency(hertz);
    // Sent even when the sensor refused the value, so that listeners read back the frequency it
    // really has.
    emit referenceFrequencyChanged();
    if (!isTaken)
        return MR_RF_SENSOR_FAILED;
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

double RfPowerOperation::referenceFrequency() const
{
    return isSensorInitialized() ? m_pIoManager->rfFrequency() : DEFAULT_REFERENCE_FREQUENCY;
}

MRESULT RfPowerOperation::setMeasurementAverageFromIndex(uint8_t index)
{
    if (index == m_averageIndex)
        return MR_NO_CHANGE;
    if (index >= AVERAGE_INDEX_COUNT)
        return MR_INV_PARAM;
    const uint8_t previousIndex = m_averageIndex;
    // Stored before the sensor is asked. With no sensor ready the index stays, the answer is
    // MR_OK, and onRfSensorInitializationComplete sends the count later.
    m_averageIndex = index;
    if (!isEnabled())
        return MR_OK;
    MRESULT result = MR_OK;
    if (isSensorInitialized()) {
        // A count the sensor refused is not taken: the setting stays with
        // the count the sensor has.
        if (m_pIoManager->rfSetAverageCount(convertAverageIndexToCount(index))) {
            emit measurementAverageIndexChanged(index);
            emit m_pFunctionManager->resynchInguard();
            result = MR_PENDING;
        } else {
            m_averageIndex = previousIndex;
            result = MR_RF_SENSOR_FAILED;
        }
    }
    emit updateScreenTitle(m_sensorDescription);
    return result;
}

// Rounds down to a power of two: 1000 becomes 512, which is index 10. Zero selects auto, and a
// count above the largest takes the last index.
MRESULT RfPowerOperation::setMeasurementAverage(unsigned count)
{
    uint8_t index = 0;
    if (count > LARGEST_AVERAGE_COUNT)
        index = AVERAGE_INDEX_COUNT - 1;
    else if (count > 0)
        index = convertCountAverageIndex(MathHelpers::previousPowerOfTwo(count));
    return setMeasurementAverageFromIndex(index);
}

void RfPowerOperation::onMeasurementAverageSelected(int index)
{
    // Clamped before narrowing, since 256 would otherwise wrap to 0 and select auto. A negative
    // index does become 0.
    setMeasurementAverageFromIndex(static_cast<uint8_t>(std::clamp(index, 0, 255)));
}

// ---------------------------------------------------------------- the sensor

void RfPowerOperation::onRfSensorInitializationComplete(QString const& sensorDesc)
{
    // Kept even while the function is disabled, because moduleIdentity reads it.
    m_sensorDescription = sensorDesc;
    if (isEnabled()) {
        // An empty description means that the sensor could not be initialized.
        if (sensorDesc.isEmpty()) {
            PromptEvent::postPrompt(STR_RF_POWER_SENSOR_NOT_INITIALIZED, 0);
        } else {
            // The sensor is ready, so the prompt goes, and the average count, which may have been
            // chosen while no sensor was there, is sent.
            PromptEvent::clearPrompt();
            if (m_pIoManager != nullptr)
                m_pIoManager->rfSetAverageCount(convertAverageIndexToCount(m_averageIndex));
        }
    }
    emit updateScreenTitle(m_sensorDescription);
}

// Runs at each timer timeout and once from setEnabled.
void RfPowerOperation::onMonitorSensor()
{
    if (isSensorInitialized())
        emit updateScreenTitle(m_sensorDescription);
    else
        PromptEvent::postPrompt(STR_RF_POWER_SENSOR_NOT_INITIALIZED, 0);
}

// ---------------------------------------------------------------- texts and tables

QString RfPowerOperation::referenceLevelAsFormattedString()
{
    // The unit is passed explicitly, because in relative mode the reading itself is in dB while
    // the level stays in dBm or dBμV.
    return primaryReading()->asFormattedString(m_referenceLevel, s_units[m_unit].type);
}

std::string RfPowerOperation::moduleIdentity() const
{
    return m_sensorDescription.toUtf8().toStdString();
}

QString RfPowerOperation::acDcDifferenceFrequencyAsString() const
{
    return frequencyText(referenceFrequency());
}

QString RfPowerOperation::frequencyText(double hertz)
{
    struct SCALE
    {
        double below;
        double factor;
        char const* unit;
    };
    // The first row whose bound lies above the value is used. For 50e6 Hz that is the third,
    // giving 50.0 MHz; exactly 1000 Hz already counts as kHz.
    static const SCALE scales[] = {{1e3, 1.0, "Hz"}, {1e6, 1e-3, "kHz"}, {1e9, 1e-6, "MHz"}};
    for (SCALE const& scale : scales) {
        if (hertz < scale.below)
            return DisplayNumbers::fixed(hertz * scale.factor, 1) + QLatin1Char(' ') + QLatin1String(scale.unit);
    }
    // Reached from 1e9 Hz upwards. Values above 1e12, and NaN, which fails each comparison, give
    // an empty string.
    if (hertz <= 1e12)
        return DisplayNumbers::fixed(hertz * 1e-9, 1) + QStringLiteral(" GHz");
    return QString();
}

NumericUnit::UNIT_TYPE RfPowerOperation::toUnit(int unit)
{
    // An index that is not a unit gives -1, a value that matches no row of the table.
    return isUnit(unit) ? s_units[unit].type : static_cast<NumericUnit::UNIT_TYPE>(-1);
}

INTERNATIONAL_STRING RfPowerOperation::convertToStringEnum(RF_POWER_UNITS unit)
{
    return isUnit(unit) ? s_units[unit].label : STR_NULL;
}

INTERNATIONAL_STRING RfPowerOperation::convertToStringEnum(RF_POWER_READING_MODE mode)
{
    return mode == READING_ABSOLUTE ? STR_ABSOLUTE : STR_RELATIVE;
}

QList<INTERNATIONAL_STRING> RfPowerOperation::primaryUnitAsList()
{
    // Labels follow the table's order, so a position in the list is the index that
    // onPrimaryUnitSelected expects.
    QList<INTERNATIONAL_STRING> labels;
    for (UNIT_ROW const& row : s_units)
        labels.append(row.label);
    return labels;
}

// Index order: auto, then 1, 2, 4 ... 32768 readings.
QList<INTERNATIONAL_STRING> RfPowerOperation::measurementAverageAsList()
{
    // The order must match convertAverageIndexToCount, because the position in this list is the
    // average index.
    return {STR_SK_AUTO,          STR_SK_AVERAGE_1,    STR_SK_AVERAGE_2,    STR_SK_AVERAGE_4,    STR_SK_AVERAGE_8,
            STR_SK_AVERAGE_16,    STR_SK_AVERAGE_32,   STR_SK_AVERAGE_64,   STR_SK_AVERAGE_128,  STR_SK_AVERAGE_256,
            STR_SK_AVERAGE_512,   STR_SK_AVERAGE_1024, STR_SK_AVERAGE_2048, STR_SK_AVERAGE_4096, STR_SK_AVERAGE_8192,
            STR_SK_AVERAGE_16384, STR_SK_AVERAGE_32768};
}

unsigned RfPowerOperation::convertAverageIndexToCount(uint8_t index)
{
    // Index n stands for 2 to the power n - 1 readings: 10 gives 512 and 16 gives 32768. Auto and
    // indexes out of range both give 0.
    return index == 0 || index >= AVERAGE_INDEX_COUNT ? 0 : 1u << (index - 1);
}

// Finds exact matches only: 512 gives 10, but 3 gives 0, which is auto. That is why
// setMeasurementAverage rounds the count first.
uint8_t RfPowerOperation::convertCountAverageIndex(unsigned count)
{
    for (uint8_t index = 1; index < AVERAGE_INDEX_COUNT; ++index) {
        if (convertAverageIndexToCount(index) == count)
            return index;
    }
    return 0;
}

} // namespace Kestrune
