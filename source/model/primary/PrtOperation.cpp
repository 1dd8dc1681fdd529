/*
 * Keeps the wire count, probe resistance and unit of a resistance thermometer measurement. Each
 * setter checks its value and stores it. While the function is disabled the new value goes no
 * further than the member, apart from a unit change, which is signalled at once. While enabled,
 * the setter also signals the screen, has the inguard follow and returns MR_PENDING.
 * updateUserInterface replays the stored values, so choices made while disabled appear then.
 */
#include "primary/PrtOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "QueuedType.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

namespace {

constexpr double MINIMUM_APERTURE = 0.0001;

} // namespace

PrtOperation::PrtOperation()
    : TemperatureOperation(FunctionManager::FN_PRT, MINIMUM_APERTURE, prtResistanceRangeFactory())
{
    // The sensing is a signal argument, and Qt needs such a type registered before a queued
    // connection can carry it.
    registerQueuedType<TERMINAL_SENSING>("Kestrune::OperationBase::TERMINAL_SENSING");
}

PrtOperation::~PrtOperation() = default;

PrtOperation* PrtOperation::instance()
{
    return fromManager<PrtOperation>(FunctionManager::FN_PRT);
}

QString PrtOperation::remoteFunctionName() const
{
    // The default branch is the 4-wire case, since m_terminalSense holds nothing outside TWO_WIRE
    // to FOUR_WIRE.
    switch (m_terminalSense) {
    case TWO_WIRE:
        return QStringLiteral("TEMP:RTD");
    case THREE_WIRE:
        return QStringLiteral("TEMP:TRTD");
    default:
        return QStringLiteral("TEMP:FRTD");
    }
}

double PrtOperation::probeResistanceAsValue(PROBE_RESISTANCE probe)
{
    return probe == PROBE_100_OHM ? 100.0 : 25.0;
}

INTERNATIONAL_STRING PrtOperation::convertToStringEnum(PROBE_RESISTANCE probe)
{
    return probe == PROBE_25_OHM ? STR_SK_PROBE_OHMS_25 : STR_SK_PROBE_OHMS_100;
}

QList<INTERNATIONAL_STRING> const& PrtOperation::terminalSenseLabelsAsList()
{
    // Static, so the reference returned stays valid after the call.
    static const QList<INTERNATIONAL_STRING> s_list = {STR_WIRE_2, STR_WIRE_3, STR_WIRE_4};
    return s_list;
}

uint8_t PrtOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    // pInputs must not be null. With neither the front nor the scan input selected, no terminal
    // lamp is lit.
    if (!pInputs->isFront() && !pInputs->isScan())
        return FrontPanelControl::TI_INPUT_RESET_ALL;
    uint8_t terminals = FrontPanelControl::TI_INPUT_HI_TERMINAL | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    // 3-wire sensing lights the same sense pair as 4-wire.
    if (!isTwoWireSense())
        terminals |= FrontPanelControl::TI_SENSE_HI_TERMINAL | FrontPanelControl::TI_SENSE_LO_TERMINAL;
    return terminals;
}

MRESULT PrtOperation::setProbeResistance(PROBE_RESISTANCE probe)
{
    // A value above PROBE_100_OHM is turned away before it reaches m_probe, with the same answer
    // as an unchanged probe.
    if (probe == m_probe || probe > PROBE_100_OHM)
        return MR_NO_CHANGE;
    m_probe = probe;
    if (!isEnabled())
        return MR_OK;
    emit probeValueChanged(probeResistanceAsValue(m_probe));
    refreshLanguageDependentText();
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

void PrtOperation::onToggleProbeResistance(KeyIndexes const&)
{
    setProbeResistance(m_probe == PROBE_100_OHM ? PROBE_25_OHM : PROBE_100_OHM);
}

MRESULT PrtOperation::setTerminalSense(TERMINAL_SENSING sensing)
{
    // A value beyond 4-wire has no sensing of its own to send.
    if (sensing < TWO_WIRE || sensing > FOUR_WIRE)
        return MR_INV_PARAM;
    if (sensing == m_terminalSense)
        return MR_NO_CHANGE;
    m_terminalSense = sensing;
    MRESULT result = MR_OK;
    if (isEnabled()) {
        emit terminalSenseIndexChanged(int8_t(m_terminalSense));
        {
            // The inner scope ends the bracket right after the signal, before the input terminals
            // are refreshed below.
            HardwareUpdate bracket(m_pFunctionManager);
            emit terminalSenseChanged(m_terminalSense);
        }
        result = MR_PENDING;
    }
    // Runs for a disabled function too, because the sense lamps depend on the wire count.
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    return result;
}

void PrtOperation::onProbeSelected(int index)
{
    // The index is a wire count choice, not a probe resistance; its range check is left to
    // setTerminalSense.
    setTerminalSense(TERMINAL_SENSING(index));
}

MRESULT PrtOperation::setTemperatureUnit(uint8_t index)
{
    if (index > UNIT_FAHRENHEIT)
        return MR_INV_PARAM;
    if (index == temperatureUnitIndex())
        return MR_NO_CHANGE;
    storeUnitIndex(index);
    // Sent even while the function is disabled, unlike the signals of the other setters.
    emit primaryUnitChanged(unitType());
    if (!isEnabled())
        return MR_OK;
    m_pPrimaryReading->redisplayMeasurement();
    emit unitIndexChanged(index);
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

void PrtOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // Written directly rather than through the setters, so no signal or inguard request comes from
    // these lines.
    m_terminalSense = TWO_WIRE;
    m_probe = PROBE_100_OHM;
    storeUnitIndex(DEFAULT_UNIT_INDEX);
    TemperatureOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT PrtOperation::reconfigure(double range, double resolution)
{
    return configureRangeAndResolution(range, resolution);
}

// Leaves m_terminalSense alone, unlike setPowerCycleDefaults: nothing here moves a 4-wire setup
// back to 2-wire.
void PrtOperation::resetConfiguredSettings()
{
    m_probe = PROBE_100_OHM;
    storeUnitIndex(DEFAULT_UNIT_INDEX);
    TemperatureOperation::resetConfiguredSettings();
}

void PrtOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    TemperatureOperation::inguardRangeChangeAcknowledged(status);
    emit stimulusCurrentFullScaleVoltageStatusChanged(status.stimulusCurrentIndex, status.fullScaleVoltageIndex);
}

void PrtOperation::refreshLanguageDependentText()
{
    emit probeResistanceChanged(convertToStringEnum(m_probe));
}

// Repeats the stored sensing without a change test, which setTerminalSense would answer with
// MR_NO_CHANGE.
void PrtOperation::sendSensing()
{
    emit terminalSenseChanged(m_terminalSense);
}

void PrtOperation::updateUserInterface()
{
    refreshSharedUserInterface();
    emit terminalSenseIndexChanged(int8_t(m_terminalSense));
    emit probeValueChanged(probeResistanceAsValue(m_probe));
    emit secondaryReadingVisible(true);
    refreshLanguageDependentText();
    emit primaryUnitChanged(unitType());
    resolutionParametersChanged(m_pActiveRanges);
    checkForUnitOverride();
    displayNoReading(m_pPrimaryReading.get());
    displayNoReading(m_pSecondaryReading.get());
}

} // namespace Kestrune
