/*
 * Turns changes in the measurement settings into updates of a status grid, sent as signals that
 * carry a string id, a text or a warning flag together with a position. Once initialize has run,
 * each primaryFunctionChanged drops the previous function's connections and makes those of the new
 * one, while guard, reference clock and warning connections stay for all functions. Functions
 * share positions, so many handlers check m_currentFunction before they choose what to send. That
 * field must therefore be updated before the new connections are made.
 */
#include "PrimaryFunctionStatus.h"

#include "IoManager.h"
#include "primary/AcquisitionSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/PrtOperation.h"
#include "setup/LookAndFeel.h"

#include <algorithm>

namespace Kestrune {

namespace {

using FM = FunctionManager;

// Positions of the status grid.
enum POSITION {
    // Also used for the ohms filter, the shunt corrections and the counter's input impedance text.
    IMPEDANCE = 0,
    // Shared by two groups of functions that do not overlap: those listed in showsAperture and
    // those listed in onCouplingChanged.
    APERTURE_OR_COUPLING = 1,
    GUARD = 2,
    BANDWIDTH_OR_STIMULUS = 3,
    FILTER_OR_FULL_SCALE = 4,
    // For PRT this position holds the terminal sensing or the probe label, as that function
    // connects no range signal.
    RANGE = 5,
    ZERO = 6,
    // Position 7 is left out: nothing here sends a status to it.
    REFERENCE_CLOCK = 8
};

} // namespace

PrimaryFunctionStatus::~PrimaryFunctionStatus()
{
    clearConnections();
}

void PrimaryFunctionStatus::initialize()
{
    // Call this once. The function and language connections below are not unique, so a second call
    // would run their slots twice for each signal. No per-function connections are made here; they
    // follow with the first primaryFunctionChanged.
    m_pFunctionManager = FunctionManager::instance();
    if (m_pFunctionManager != nullptr)
        connect(m_pFunctionManager, &FunctionManager::primaryFunctionChanged, this,
                &PrimaryFunctionStatus::onPrimaryFunction);
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &PrimaryFunctionStatus::onLanguageChanged);
    connectSignals();
}

// The connections that hold for every function.
void PrimaryFunctionStatus::connectSignals()
{
    // An operation that does not exist yet is skipped without notice. Qt::UniqueConnection keeps a
    // repeated call from adding a second copy of the same connection.
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::externalGuardingChanged, this,
                &PrimaryFunctionStatus::onExternalGuardingChanged, Qt::UniqueConnection);
    if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
        connect(pSetup, &GlobalSetupOperation::externalReferenceClockModeChanged, this,
                &PrimaryFunctionStatus::onExternalReferenceClockModeChanged, Qt::UniqueConnection);
    if (IoManager* pIo = IoManager::instance()) {
        connect(pIo, &IoManager::externalRefClockWarning, this,
                &PrimaryFunctionStatus::onExternalReferenceClockModeWarning, Qt::UniqueConnection);
        connect(pIo, &IoManager::highVoltageWarning, this, &PrimaryFunctionStatus::onHighVoltageWarning,
                Qt::UniqueConnection);
    }
}

void PrimaryFunctionStatus::clearPrimaryStatus()
{
    emit clearStatusArea();
}

void PrimaryFunctionStatus::clearConnections()
{
    // Operations may have been deleted since the handles were stored; disconnecting such a handle
    // just returns false. The const view avoids detaching the list's shared data while looping.
    for (QMetaObject::Connection const& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

// The connections are made again even for the same function; the grid is
// cleared only when the function really changes.
void PrimaryFunctionStatus::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    if (fn != m_currentFunction) {
        // Set before anything else because isActive, showsAperture and activeAcSettings all judge
        // by this field, and a slot run with the old value would send the wrong text or none.
        m_currentFunction = fn;
        clearPrimaryStatus();
    }
    // Has to come before the connect step; otherwise choosing the same function again would leave
    // two connections per signal, each sending its own update.
    clearConnections();
    // Connecting sends no status itself, so the cleared positions of the new function fill up as
    // its operation emits its signals.
    connectPrimaryStatusSignals(fn);
}

// The texts that carry numbers are written again, with the new language's
// decimal separator.
void PrimaryFunctionStatus::onLanguageChanged()
{
    // The texts are sent again before updateStatusGrid, so a receiver that redraws on that signal
    // already has them in the new language.
    if (showsAperture())
        onApertureAnnunciatorChanged();
    if (isActive({FM::FN_COUNTER}))
        onCounterThresholdChanged();
    emit updateStatusGrid();
}

// The connection type lets PRT and thermocouple use a queued connection, where the slot runs later
// from this object's event loop. The slot takes no value and reads the aperture when it runs, so a
// late call shows the aperture of the function active by then.
void PrimaryFunctionStatus::connectAperture(PrimaryOperation* operation, Qt::ConnectionType type)
{
    if (AcquisitionSettings* pAcquisition = operation->acquisitionSettings())
        m_connections << connect(pAcquisition, &AcquisitionSettings::apertureAnnunciatorChanged, this,
                                 &PrimaryFunctionStatus::onApertureAnnunciatorChanged, type);
}

void PrimaryFunctionStatus::connectRangeAndZero(PrimaryOperation* operation)
{
    m_connections << connect(operation, &PrimaryOperation::rangeChanged, this, &PrimaryFunctionStatus::onRangeChanged);
    m_connections << connect(operation, &PrimaryOperation::zeroStatusChanged, this,
                             &PrimaryFunctionStatus::onZeroStatusChanged);
}

void PrimaryFunctionStatus::connectStimulus(PrimaryOperation* operation)
{
    m_connections << connect(operation, &PrimaryOperation::stimulusCurrentFullScaleVoltageStatusChanged, this,
                             &PrimaryFunctionStatus::onStimulusCurrentFullScaleVoltageStatusChanged);
}

void PrimaryFunctionStatus::connectInputImpedance(PrimaryOperation* operation)
{
    // Operations without impedance settings simply get no connection.
    if (InputImpedanceSettings* pImpedance = operation->impedanceSettings())
        m_connections << connect(pImpedance, &InputImpedanceSettings::inputImpedanceChanged, this,
                                 &PrimaryFunctionStatus::onInputImpedanceChanged);
}

void PrimaryFunctionStatus::connectAcSettings(PrimaryOperation* operation)
{
    // The cast gives null when the settings are not AC settings, and then none of the three
    // connections is made.
    auto* pAc = dynamic_cast<AcSettings*>(operation->settings());
    if (pAc == nullptr)
        return;
    m_connections << connect(pAc, &AcSettings::signalCouplingChanged, this, &PrimaryFunctionStatus::onCouplingChanged);
    m_connections << connect(pAc, &AcSettings::bandwidthChanged, this, &PrimaryFunctionStatus::onBandwidthChanged);
    m_connections << connect(pAc, &AcSettings::rmsFilterHardwareChanged, this,
                             &PrimaryFunctionStatus::onRmsFilterChanged);
}

void PrimaryFunctionStatus::connectPrimaryStatusSignals(FunctionManager::FUNCTION fn)
{
    // The old connections are already gone at this point, so a function without an operation is
    // left with only the connections that hold for every function.
    PrimaryOperation* operation = m_pFunctionManager != nullptr ? m_pFunctionManager->primaryOperation(fn) : nullptr;
    if (operation == nullptr)
        return;
    switch (fn) {
    case FM::FN_DCV:
        connectAperture(operation, Qt::AutoConnection);
        connectRangeAndZero(operation);
        connectInputImpedance(operation);
        break;
    case FM::FN_DCI:
    case FM::FN_DIGITIZE:
        connectAperture(operation, Qt::AutoConnection);
        connectRangeAndZero(operation);
        break;
    case FM::FN_ACV:
    case FM::FN_ACI:
        connectRangeAndZero(operation);
        connectInputImpedance(operation);
        connectAcSettings(operation);
        // The cast succeeds only for an AcvOperation. Its combined signal updates the impedance
        // and coupling positions in one call.
        if (auto* pAcv = qobject_cast<AcvOperation*>(operation))
            m_connections << connect(pAcv, &AcvOperation::inputImpedanceAndCouplingChanged, this,
                                     &PrimaryFunctionStatus::onInputImpedanceAndCouplingChanged);
        break;
    case FM::FN_OHMS:
        connectAperture(operation, Qt::AutoConnection);
        connectRangeAndZero(operation);
        // One signal fills two positions here, the stimulus current and the full-scale voltage.
        connectStimulus(operation);
        if (auto* pOhms = qobject_cast<OhmsOperation*>(operation)) {
            m_connections << connect(pOhms, &OhmsOperation::ohmsFilterChanged, this,
                                     &PrimaryFunctionStatus::onOhmsFilterChanged);
            // Writes the same position as rangeChanged, connected above, so whichever signal came
            // last is what shows.
            m_connections << connect(pOhms, &OhmsOperation::rangeSenseChanged, this,
                                     &PrimaryFunctionStatus::onRangeSenseChanged);
        }
        break;
    case FM::FN_CAPACITANCE:
        connectRangeAndZero(operation);
        connectStimulus(operation);
        break;
    case FM::FN_COUNTER:
        // The counter has no range or zero connection; its four signals fill the gate time,
        // threshold, impedance and coupling positions.
        if (auto* pCounter = qobject_cast<CounterOperation*>(operation)) {
            m_connections << connect(pCounter, &CounterOperation::counterGateTimeHardwareChanged, this,
                                     &PrimaryFunctionStatus::onGateTimeChanged);
            m_connections << connect(pCounter, &CounterOperation::counterThresholdChanged, this,
                                     &PrimaryFunctionStatus::onCounterThresholdChanged);
            m_connections << connect(pCounter, &CounterOperation::counterZinValueChanged, this,
                                     &PrimaryFunctionStatus::onCounterZinValueChanged);
            m_connections << connect(pCounter, &CounterOperation::counterSignalCouplingChanged, this,
                                     &PrimaryFunctionStatus::onCouplingChanged);
        }
        break;
    case FM::FN_PRT:
        // Queued, unlike the aperture connections of the voltage, current and ohms functions: the
        // operation finishes emitting before the text is read.
        connectAperture(operation, Qt::QueuedConnection);
        connectStimulus(operation);
        if (auto* pPrt = qobject_cast<PrtOperation*>(operation)) {
            m_connections << connect(pPrt, &PrtOperation::terminalSenseIndexChanged, this,
                                     &PrimaryFunctionStatus::onProbeIndexChanged);
            m_connections << connect(pPrt, &PrtOperation::terminalSenseChanged, this,
                                     &PrimaryFunctionStatus::onTerminalSenseChanged);
        }
        break;
    case FM::FN_THERMOCOUPLE:
        connectAperture(operation, Qt::QueuedConnection);
        // Connected on its own rather than through connectRangeAndZero, because the range signal
        // is not wanted here.
        m_connections << connect(operation, &PrimaryOperation::zeroStatusChanged, this,
                                 &PrimaryFunctionStatus::onZeroStatusChanged);
        break;
    case FM::FN_DCI_SHUNT:
    case FM::FN_ACI_SHUNT:
        connectAperture(operation, Qt::AutoConnection);
        connectRangeAndZero(operation);
        if (auto* pShunt = qobject_cast<ShuntOperation*>(operation))
            m_connections << connect(pShunt, &ShuntOperation::correctionsTypeChanged, this,
                                     &PrimaryFunctionStatus::onShuntCorrectionChanged);
        // Only the AC shunt gets these two; for the DC shunt the pointer is null without trying
        // the cast. The filter signal used here carries the index itself, so its slot need not
        // read the settings back.
        if (auto* pAc = fn == FM::FN_ACI_SHUNT ? dynamic_cast<AcSettings*>(operation->settings()) : nullptr) {
            m_connections << connect(pAc, &AcSettings::rmsFilterIndexChanged, this,
                                     &PrimaryFunctionStatus::onShuntRmsFilterIndexChanged);
            m_connections << connect(pAc, &AcSettings::signalCouplingChanged, this,
                                     &PrimaryFunctionStatus::onCouplingChanged);
        }
        break;
    // Functions without a case add no connections of their own, and the general ones keep working.
    default:
        break;
    }
}

bool PrimaryFunctionStatus::isActive(std::initializer_list<FunctionManager::FUNCTION> functions) const
{
    // Compares with the stored current function, not with the sender of the signal being handled.
    return std::find(functions.begin(), functions.end(), m_currentFunction) != functions.end();
}

bool PrimaryFunctionStatus::showsAperture() const
{
    // ACV, ACI, the counter and the AC shunt are absent because their coupling takes this
    // position.
    return isActive({FM::FN_DCV, FM::FN_DCI, FM::FN_OHMS, FM::FN_PRT, FM::FN_THERMOCOUPLE, FM::FN_DCI_SHUNT});
}

AcSettings* PrimaryFunctionStatus::activeAcSettings() const
{
    // Gives null in three cases: no manager, no operation for the current function, or settings
    // that are not AC settings. Callers must test the result.
    PrimaryOperation* operation =
        m_pFunctionManager != nullptr ? m_pFunctionManager->primaryOperation(m_currentFunction) : nullptr;
    return operation != nullptr ? dynamic_cast<AcSettings*>(operation->settings()) : nullptr;
}

// An index outside the list clears the position.
void PrimaryFunctionStatus::emitListEntry(QList<INTERNATIONAL_STRING> const& list, int index, int position)
{
    // With the nine stimulus currents, index 3 sends STR_SK_AMPS_1_MICRO, while 9 or -1 sends
    // STR_NULL.
    emit statusIdChanged(index >= 0 && index < list.size() ? list.at(index) : STR_NULL, position);
}

void PrimaryFunctionStatus::onInputImpedanceChanged(InputImpedanceSettings::INPUT_Z inputZ)
{
    // Indexed by the numeric value of INPUT_Z, so the order must follow that enum.
    static const QList<INTERNATIONAL_STRING> IMPEDANCES = {STR_STATUS_IMPEDANCE_AUTO, STR_STATUS_IMPEDANCE_10_MEGA,
                                                           STR_STATUS_IMPEDANCE_1_MEGA};
    // For other functions STR_NULL is sent instead of nothing, which clears the position. ACI
    // takes that path, since it shares its impedance connection with ACV.
    if (isActive({FM::FN_DCV, FM::FN_ACV, FM::FN_COUNTER}))
        emitListEntry(IMPEDANCES, int(inputZ), IMPEDANCE);
    else
        emit statusIdChanged(STR_NULL, IMPEDANCE);
}

void PrimaryFunctionStatus::onCouplingChanged(OperationBase::COUPLING coupling)
{
    INTERNATIONAL_STRING id = STR_NULL;
    // Every coupling other than AC_COUPLING is shown as DC. Functions outside the list keep
    // STR_NULL, which clears the position.
    if (isActive({FM::FN_ACV, FM::FN_ACI, FM::FN_COUNTER, FM::FN_ACI_SHUNT}))
        id = coupling == OperationBase::AC_COUPLING ? STR_AC_COUPLED : STR_DC_COUPLED;
    emit statusIdChanged(id, APERTURE_OR_COUPLING);
}

void PrimaryFunctionStatus::onInputImpedanceAndCouplingChanged(InputImpedanceSettings::INPUT_Z inputZ,
                                                               OperationBase::COUPLING coupling)
{
    onInputImpedanceChanged(inputZ);
    onCouplingChanged(coupling);
}

void PrimaryFunctionStatus::onApertureAnnunciatorChanged()
{
    // Stays empty when the function shows no aperture or has no acquisition settings. It is sent
    // all the same, so an older text does not remain.
    QString text;
    if (showsAperture()) {
        PrimaryOperation* operation = m_pFunctionManager->primaryOperation(m_currentFunction);
        if (operation != nullptr && operation->acquisitionSettings() != nullptr)
            text = operation->acquisitionSettings()->apertureAsFormattedString();
    }
    emit statusStringChanged(text, APERTURE_OR_COUPLING);
}

void PrimaryFunctionStatus::onExternalGuardingChanged(InputsOperation::GUARD guarding)
{
    emit statusIdChanged(guarding == InputsOperation::GUARD_ON ? STR_EXT_GUARD : STR_NULL, GUARD);
}

void PrimaryFunctionStatus::onBandwidthChanged(AcSettings::AC_BANDWIDTH bandwidth)
{
    // ACI connects this slot too, through connectAcSettings, but nothing is sent for it and the
    // position keeps its content.
    if (m_currentFunction == FM::FN_ACV)
        emit statusIdChanged(bandWidthAsIndex(bandwidth), BANDWIDTH_OR_STIMULUS);
}

void PrimaryFunctionStatus::onAciBandwidthChanged(AcSettings::AC_BANDWIDTH bandwidth)
{
    emit statusIdChanged(bandWidthAsIndex(bandwidth), BANDWIDTH_OR_STIMULUS);
}

void PrimaryFunctionStatus::onCounterThresholdChanged()
{
    // Sent as text rather than an id because it holds a number, which is why onLanguageChanged
    // calls this again.
    if (CounterOperation* pCounter = CounterOperation::instance())
        emit statusStringChanged(pCounter->thresholdAsString(), BANDWIDTH_OR_STIMULUS);
}

void PrimaryFunctionStatus::onStimulusCurrentFullScaleVoltageStatusChanged(uint8_t stimulusCurrentIndex,
                                                                          uint8_t fullScaleVoltageIndex)
{
    // Both lists start with STR_NULL, so index 0 clears its position. Indexes 4 and 3 show
    // STR_SK_AMPS_10_MICRO and STR_SK_VOLTS_2.
    emitListEntry(stimulusCurrentAsList(), stimulusCurrentIndex, BANDWIDTH_OR_STIMULUS);
    emitListEntry(fullScaleVoltageAsList(), fullScaleVoltageIndex, FILTER_OR_FULL_SCALE);
}

void PrimaryFunctionStatus::onRmsFilterChanged()
{
    // The slot takes no argument and reads the index from the current function's settings; without
    // AC settings nothing is sent.
    if (AcSettings* pAc = activeAcSettings())
        emitListEntry(AcSettings::rmsFilterAsList(), pAc->rmsFilterAsIndex(), FILTER_OR_FULL_SCALE);
}

void PrimaryFunctionStatus::onGateTimeChanged(double)
{
    // The gate time passed in is ignored; the list needs an index, which the counter itself
    // supplies.
    if (CounterOperation* pCounter = CounterOperation::instance())
        emitListEntry(CounterOperation::gateTimeAsList(), pCounter->gateTimeAsIndex(), FILTER_OR_FULL_SCALE);
}

void PrimaryFunctionStatus::onShuntRmsFilterIndexChanged(int8_t filterIndex)
{
    // The index is signed, and a negative one clears the position through emitListEntry.
    emitListEntry(AcSettings::rmsFilterAsList(), filterIndex, FILTER_OR_FULL_SCALE);
}

void PrimaryFunctionStatus::onHighVoltageWarning(bool isVisible)
{
    // Uses the position of the filter, gate time and full-scale voltage, but a separate signal, so
    // it carries only the flag and no replacement text.
    emit statusWarningChanged(isVisible, FILTER_OR_FULL_SCALE);
}

void PrimaryFunctionStatus::onOhmsFilterChanged(OhmsOperation::OHMS_FILTER filter)
{
    // Only the switched-on filter has a text; any other state clears the position.
    emit statusIdChanged(filter == OhmsOperation::FILTER_ON ? STR_FILTER : STR_NULL, IMPEDANCE);
}

void PrimaryFunctionStatus::onCounterZinValueChanged(INTERNATIONAL_STRING counterZin)
{
    emit statusIdChanged(counterZin, IMPEDANCE);
}

void PrimaryFunctionStatus::onShuntCorrectionChanged(ShuntOperation::SHUNT_CORRECTIONS corrections)
{
    // Both states have a text here, unlike the ohms filter, so this position is never blank after
    // the signal.
    emit statusIdChanged(corrections == ShuntOperation::CORRECTIONS_ON ? STR_STATUS_CORRECTION_TEXT_ON
                                                                       : STR_STATUS_CORRECTION_TEXT_OFF,
                         IMPEDANCE);
}

void PrimaryFunctionStatus::onRangeChanged(INTERNATIONAL_STRING rangeId)
{
    emit statusIdChanged(rangeId, RANGE);
}

void PrimaryFunctionStatus::onRangeSenseChanged(QString rangeSense)
{
    emit statusStringChanged(rangeSense, RANGE);
}

void PrimaryFunctionStatus::onTerminalSenseChanged(OperationBase::TERMINAL_SENSING sensing)
{
    // For PRT, this and onProbeIndexChanged write the same position, and the later signal decides
    // what is shown.
    emit statusIdChanged(terminalSensingAsString(sensing), RANGE);
}

void PrimaryFunctionStatus::onProbeIndexChanged(int8_t probeIndex)
{
    emitListEntry(PrtOperation::terminalSenseLabelsAsList(), probeIndex, RANGE);
}

void PrimaryFunctionStatus::onZeroStatusChanged(uint8_t zeroStatus)
{
    // Stored before the function check, so the last status is kept even when the current function
    // does not show it.
    m_zeroStatus = zeroStatus;
    const bool isZeroFunction = isActive({FM::FN_DCV, FM::FN_DCI, FM::FN_ACV, FM::FN_ACI, FM::FN_OHMS, FM::FN_DIGITIZE,
                                          FM::FN_CAPACITANCE, FM::FN_THERMOCOUPLE, FM::FN_DCI_SHUNT,
                                          FM::FN_ACI_SHUNT});
    // Only the exact value 1 shows the zero text; 0, 2 or any other value clears it. PRT and the
    // counter are not in the list, so they clear it too.
    emit statusIdChanged(zeroStatus == 1 && isZeroFunction ? STR_ZERO_ON : STR_NULL, ZERO);
}

void PrimaryFunctionStatus::onExternalReferenceClockModeChanged(GlobalSetupOperation::EXT_REF_CLOCK mode)
{
    // Tested against OFF, so every other clock mode shows the same text.
    emit statusIdChanged(mode != GlobalSetupOperation::EXT_REF_CLOCK_OFF ? STR_EXT_REF_CLOCK : STR_NULL,
                         REFERENCE_CLOCK);
}

void PrimaryFunctionStatus::onExternalReferenceClockModeWarning(bool status)
{
    emit statusWarningChanged(status, REFERENCE_CLOCK);
}

INTERNATIONAL_STRING PrimaryFunctionStatus::bandWidthAsIndex(AcSettings::AC_BANDWIDTH bandwidth)
{
    // Returns a string id, not a list index. Any bandwidth other than WIDEBAND gives the extended
    // text.
    return bandwidth == AcSettings::WIDEBAND ? STR_SK_WIDE_BAND : STR_SK_EXTENDED_HF;
}

INTERNATIONAL_STRING PrimaryFunctionStatus::terminalSensingAsString(OperationBase::TERMINAL_SENSING sensing)
{
    switch (sensing) {
    case OperationBase::TWO_WIRE:
        return STR_STATUS_2WIRE;
    case OperationBase::THREE_WIRE:
        return STR_STATUS_3WIRE;
    // Everything other than two-wire and three-wire, including values added to the enum later, is
    // shown as four-wire.
    default:
        return STR_STATUS_4WIRE;
    }
}

QList<INTERNATIONAL_STRING> const& PrimaryFunctionStatus::stimulusCurrentAsList()
{
    // The place in the list is the index carried by the stimulus signal, so entries must not be
    // moved or removed. Index 0 stands for no text.
    static const QList<INTERNATIONAL_STRING> LIST = {
        STR_NULL,           STR_SK_AMPS_10_NANO,  STR_SK_AMPS_100_NANO,  STR_SK_AMPS_1_MICRO, STR_SK_AMPS_10_MICRO,
        STR_SK_AMPS_100_MICRO, STR_SK_AMPS_1_MILLI, STR_SK_AMPS_10_MILLI, STR_SK_AMPS_100_MILLI};
    return LIST;
}

QList<INTERNATIONAL_STRING> const& PrimaryFunctionStatus::fullScaleVoltageAsList()
{
    // Not in order of size: STR_SK_VOLTS_3 comes last, at index 6, after STR_SK_VOLTS_200 at 5.
    // Sorting the list would show the wrong voltage for the indexes that moved.
    static const QList<INTERNATIONAL_STRING> LIST = {STR_NULL,        STR_SK_VOLTS_20_MILLI, STR_SK_VOLTS_200_MILLI,
                                                     STR_SK_VOLTS_2,  STR_SK_VOLTS_20,       STR_SK_VOLTS_200,
                                                     STR_SK_VOLTS_3};
    return LIST;
}

} // namespace Kestrune
