/*
 * Implements digitizing of a voltage or current signal, with separate range tables and coupling
 * choices for the two inputs. m_input selects which of them the ranges, labels, terminals and
 * hardware signals refer to. Setters store a value at once and send it only while the function is
 * enabled; otherwise updateInGuardHardware() sends it with everything else later. During an
 * acquisition a timer calls pollTransfer(), which compares the queued samples with the expected
 * count, moves the progress bar and ends the acquisition when they meet. Leaving the function or
 * refreshing its screen also ends it.
 */
#include "primary/DigitizeOperation.h"

#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/DciOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/Capabilities.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerSetupOperation.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Kestrune {

namespace {

// One row of the table below: a single choice in the voltage list stands for both an impedance and
// a coupling.
struct Z_AND_COUPLING
{
    InputImpedanceSettings::INPUT_Z inputZ;
    OperationBase::COUPLING coupling;
};

// What each voltage choice sends, in IMPEDANCE_AND_COUPLING order.
constexpr std::array<Z_AND_COUPLING, 5> VOLTAGE_Z_AND_COUPLING = {{
    {InputImpedanceSettings::AUTO_IMPEDANCE, OperationBase::DC_COUPLING},
    {InputImpedanceSettings::ONE_MEGAOHM, OperationBase::DC_COUPLING},
    {InputImpedanceSettings::TEN_MEGAOHM, OperationBase::DC_COUPLING},
    {InputImpedanceSettings::ONE_MEGAOHM, OperationBase::AC_COUPLING},
    {InputImpedanceSettings::TEN_MEGAOHM, OperationBase::AC_COUPLING},
}};

// Indexed by the LOW_PASS_FILTER value, so the order has to match that enum.
constexpr std::array<INTERNATIONAL_STRING, 3> LOW_PASS_FILTER_LABELS = {
    STR_SK_OFF, STR_SK_LOW_PASS_FILTER_100KHZ, STR_SK_LOW_PASS_FILTER_3MHZ};

// None of them holds back digitizing: it shows no readings, keeps no
// statistics, never auto-ranges and never scans.
constexpr HighSpeedGate::HIGHSPEED_FLAG SATISFIED_HIGH_SPEED_CONDITIONS[] = {
    HighSpeedGate::HS_DISPLAY_OFF, HighSpeedGate::HS_STATISTICS_OFF, HighSpeedGate::HS_AUTO_RANGING_OFF,
    HighSpeedGate::HS_INPUT_STATUS};

constexpr int COMPLETE = 100;

// The whole must not be 0; pollTransfer() ensures this by calling only when fewer samples are
// queued than expected. The product is taken in 64 bits because 50,000,000 samples times 100 would
// already overflow 32. The division rounds down, so 999 of 1000 gives 99 and 100 is not shown
// before the end.
int percentOf(unsigned part, uint32_t whole)
{
    const uint64_t percent = uint64_t(part) * COMPLETE / whole;
    return int(std::min<uint64_t>(percent, uint64_t(std::numeric_limits<int>::max())));
}

} // namespace

// No automatic times: the stored aperture goes out whatever the mode.
const AcquisitionSettings::APERTURE_SETTINGS DigitizeOperation::APERTURE_DEFAULTS(0.0, 0.003, 0.0, {});

DigitizeOperation::DigitizeOperation()
    : PrimaryOperation(FunctionManager::FN_DIGITIZE, APERTURE_DEFAULTS)
    , m_pVoltageRanges(digitizeVoltageRangeFactory())
    , m_pCurrentRanges(digitizeCurrentRangeFactory())
    , m_is6170A(Capabilities::m_pInstance != nullptr && Capabilities::m_pInstance->is6170A())
{
    // The I/O side receives the change signals queued on its own thread.
    registerQueuedType<DIGITIZING_INPUT>("Kestrune::DigitizeOperation::DIGITIZING_INPUT");
    // Qt can look up the type of a queued argument by its name, and a signal may spell that name
    // with or without the namespace, so both spellings are registered.
    registerQueuedType<DIGITIZING_INPUT>("DigitizeOperation::DIGITIZING_INPUT");
    registerQueuedType<LOW_PASS_FILTER>("Kestrune::DigitizeOperation::LOW_PASS_FILTER");
    registerQueuedType<LOW_PASS_FILTER>("DigitizeOperation::LOW_PASS_FILTER");
}

DigitizeOperation::~DigitizeOperation() = default;

DigitizeOperation* DigitizeOperation::instance()
{
    return fromManager<DigitizeOperation>(FunctionManager::FN_DIGITIZE);
}

void DigitizeOperation::initialize()
{
    PrimaryOperation::initialize();
    m_pVoltageRanges->initialize(false);
    m_pCurrentRanges->initialize(false);
    m_progressTimer.setSingleShot(false);
    m_progressTimer.setInterval(PROGRESS_POLL_MS);
    connect(&m_progressTimer, &QTimer::timeout, this, &DigitizeOperation::onUpdateProgress);
    // The link to the I/O side is made only if one is installed and there is an I/O manager to
    // connect to.
    if (auto link = MeasurementIoLinks::installed().digitizeOperation; link != nullptr && m_pIoManager != nullptr)
        link(this, m_pIoManager);
    // One signal is connected straight to another, so a change of aperture text reaches the page
    // without a slot in between.
    connect(acquisitionSettings(), &AcquisitionSettings::apertureTextChanged, this,
        &DigitizeOperation::apertureTimeAsString);
}

void DigitizeOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // The input is reset before the base call, so that anything there that asks for
    // rangingTables() gets the voltage table.
    m_input = VOLTS_INPUT;
    m_lowPassFilter = FILTER_3_MHZ;
    m_samplesQueued = 0;
    m_captureProgress = 0;
    m_transferProgress = 0;
    // The emulated command sets expect the 10 MOhm input.
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    // All the conditions must hold: under remote control, with the ports object present and
    // emulation active. In local use the voltage input therefore starts with automatic impedance
    // even if an emulation is selected.
    const bool isEmulating = m_pFunctionManager != nullptr && m_pFunctionManager->isInRemote() && pPorts != nullptr
        && pPorts->isEmulationActive();
    m_voltageCoupling = isEmulating ? DC_10_MEGAOHM : DC_AUTO_IMPEDANCE;
    m_currentCoupling = AMPS_DC_AUTO;
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT DigitizeOperation::reconfigure(double, double)
{
    // Digitizing is not a remote CONFigure or MEASure function.
    return MR_OPERATION_UNAVAILABLE;
}

QString DigitizeOperation::remoteFunctionName() const
{
    return isInputSignalVoltage() ? QStringLiteral("DIG") : QStringLiteral("DIG:CURR");
}

void DigitizeOperation::setDisabled()
{
    // Stopped first, so that no later timer tick posts a prompt or moves a progress bar while
    // another function is in use.
    stopAcquisition();
    // The display and the statistics hold the fast mode back again as the
    // I/O manager has them: only digitizing could ignore them.
    HighSpeedGate* pHighSpeed = HighSpeedGate::gate();
    if (pHighSpeed != nullptr && m_pIoManager != nullptr) {
        // The flags state that something is off, hence the negation: an enabled display clears
        // HS_DISPLAY_OFF.
        pHighSpeed->set(HighSpeedGate::HS_DISPLAY_OFF, !m_pIoManager->isDisplayEnabled());
        pHighSpeed->set(HighSpeedGate::HS_STATISTICS_OFF, !m_pIoManager->isStatisticsEnabled());
    }
    PrimaryOperation::setDisabled();
}

uint8_t DigitizeOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    // Unlike DC volts and DC current, a scan input is not treated like the front one here, because
    // digitizing never scans.
    if (!pInputs->isFront())
        return FrontPanelControl::TI_INPUT_RESET_ALL;
    return FrontPanelControl::TI_INPUT_LO_TERMINAL
        | (isInputSignalVoltage() ? FrontPanelControl::TI_INPUT_HI_TERMINAL
                                  : FrontPanelControl::TI_CURRENT_HI_TERMINAL);
}

DevorizeRanges* DigitizeOperation::rangingTables() const
{
    return isInputSignalVoltage() ? voltageRangingTables() : currentRangingTables();
}

DevorizeRanges* DigitizeOperation::currentRangingTables() const
{
    // On the 6170A the rear terminals stop at 2 A, as for DC current.
    if (m_is6170A)
        m_pCurrentRanges->evaluateRangeLimits(isRearInputSelected(), DciOperation::REAR_MAXIMUM_INDEX,
            DciOperation::FRONT_MAXIMUM_INDEX);
    return m_pCurrentRanges.get();
}

// Compares addresses, not contents: the table counts as active only if it is the very one that the
// present input uses.
bool DigitizeOperation::isActiveRange(DevorizeRanges const* pRanges) const
{
    return isEnabled() && pRanges == rangingTables();
}

// The argument is ignored and false is passed to both tables, since digitizing never auto-ranges.
// Both are reset, whichever input is selected.
void DigitizeOperation::resetRangingDefaults(bool)
{
    m_pVoltageRanges->initialize(false);
    m_pCurrentRanges->initialize(false);
}

// Deliberately does nothing: digitizeRangeChangeAcknowledged() handles the reply, because it is
// also told which input the range belongs to.
void DigitizeOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const&)
{
}

uint8_t DigitizeOperation::resolutionAsIndex() const
{
    return rangingTables()->resolutionAsIndex();
}

// The aperture is not sent again: its signal stands for new acquisition
// settings, which reset the acquisition shown. The page writes the aperture
// in the new language when it is shown again.
void DigitizeOperation::refreshLanguageDependentText()
{
    emit inputCouplingZinAsString(language::translateToString(couplingText()));
}

QList<INTERNATIONAL_STRING> const& DigitizeOperation::rangeLabelsList() const
{
    return rangeLabelsListFromInputSource(m_input, isRearInputSelected());
}

QList<INTERNATIONAL_STRING> const& DigitizeOperation::rangeLabelsListFromInputSource(
    DIGITIZING_INPUT input, bool isRear) const
{
    if (input == VOLTS_INPUT)
        return UiRangeHelpers::digitizeVoltageRangeList();
    // The front list applies to the 6170A alone; other models use the rear list for both inputs.
    return !isRear && m_is6170A ? UiRangeHelpers::currentRangeList() : UiRangeHelpers::currentRearRangeList();
}

void DigitizeOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    handDisplayRangeToIoManager(pRanges);
    const int8_t listIndex = UiRangeHelpers::widgetListIndex(pRanges);
    // The list goes out before the selection, so that the index is applied to the labels it was
    // worked out for.
    emit labelsListChanged(rangeLabelsList(), listIndex);
    emit selectedRangeChanged(listIndex);
}

// Sends the complete setup itself and does not call the version in PrimaryOperation. The input
// routing goes ahead of the range, because a range index has a meaning only for the input whose
// table it comes from.
void DigitizeOperation::updateInGuardHardware()
{
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->selectTerminalsWithoutScan();
        m_pInputsOperation->updateInGuardHardware();
    }
    emit digitizeInputRoutingChanged(m_input);
    // Fetched again because the input may have changed since the last time, and the old pointer
    // would then lead to the other input's table.
    m_pActiveRanges = rangingTables();
    emit inguardRangesChangeRequested(m_pActiveRanges->inguardIndex());
    acquisitionSettings()->updateHardware();
    emitInputZAndCoupling();
    emit lowPassFilterChanged(m_lowPassFilter);
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate()) {
        for (HighSpeedGate::HIGHSPEED_FLAG flag : SATISFIED_HIGH_SPEED_CONDITIONS)
            pHighSpeed->set(flag, true);
        // The gate is asked for the outcome after all the flags are set, so the signal carries its
        // final state and not one in between.
        emit highSpeed(pHighSpeed->isHighSpeedActivated(), pHighSpeed->is16Bit(), pHighSpeed->isLittleEndian());
    }
}

void DigitizeOperation::updateUserInterface()
{
    // The page starts afresh, so a running acquisition is dropped and both bars return to 0,
    // without the prompt that run/stop posts. As updateTerminals() comes through here, switching
    // terminals has the same effect.
    stopAcquisition();
    resetProgressBars();
    emit rangeTypeSettingChanged(convertToStringEnum(m_input));
    emit digitizeInputRangeTypeChanged(m_input, isRearInputSelected());
    if (TriggerSetupOperation* pTriggerSetup = TriggerSetupOperation::instance())
        pTriggerSetup->setExpectedMeasurements();
    emit apertureTimeAsString(acquisitionSettings()->apertureAsFormattedString());
    updateCouplingAndImpedanceLabels();
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    updateRangeLists(rangingTables());
}

void DigitizeOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
    updateUserInterface();
}

// Returns MR_NO_CHANGE for the input already in use, MR_OK when the choice is just stored because
// the function is disabled, and MR_PENDING when the hardware is being set up again.
MRESULT DigitizeOperation::setInputSignal(bool isVoltage)
{
    const DIGITIZING_INPUT input = isVoltage ? VOLTS_INPUT : AMPS_INPUT;
    if (input == m_input)
        return MR_NO_CHANGE;
    // Must be stored before restart(), as the ranges, routing and coupling sent afterwards all
    // depend on it.
    m_input = input;
    if (!isEnabled())
        return MR_OK;
    // The other input is another inguard function: everything goes again.
    restart();
    return MR_PENDING;
}

void DigitizeOperation::onToggleRangeType(KeyIndexes const&)
{
    setInputSignal(!isInputSignalVoltage());
}

MRESULT DigitizeOperation::setLowPassFilter(LOW_PASS_FILTER filter)
{
    if (filter == m_lowPassFilter)
        return MR_NO_CHANGE;
    // Stored even while the function is disabled; updateInGuardHardware() sends it when the
    // function is next set up.
    m_lowPassFilter = filter;
    if (!isEnabled())
        return MR_OK;
    HardwareUpdate bracket(m_pFunctionManager);
    emit lowPassFilterChanged(m_lowPassFilter);
    return MR_PENDING;
}

MRESULT DigitizeOperation::setCouplingZinVolts(IMPEDANCE_AND_COUPLING choice)
{
    if (choice == m_voltageCoupling)
        return MR_NO_CHANGE;
    m_voltageCoupling = choice;
    return sendCouplingIfInUse(VOLTS_INPUT) ? MR_PENDING : MR_OK;
}

MRESULT DigitizeOperation::setCouplingZinAmps(DIGITIZE_AMPS_Z_AND_COUPLING choice)
{
    if (choice == m_currentCoupling)
        return MR_NO_CHANGE;
    m_currentCoupling = choice;
    // Kept for when current is next programmed; the caller has nothing to
    // wait for, as with an unchanged value.
    return sendCouplingIfInUse(AMPS_INPUT) ? MR_PENDING : MR_NO_CHANGE;
}

// Returns true only if the choice was sent. Setting the current coupling while volts are
// digitized, for example, sends nothing and returns false, and the stored value goes out with a
// later full update.
bool DigitizeOperation::sendCouplingIfInUse(DIGITIZING_INPUT input)
{
    if (!isEnabled() || input != m_input)
        return false;
    {
        // The inner block ends the bracket before the labels are refreshed, so only the hardware
        // signal falls within it.
        HardwareUpdate bracket(m_pFunctionManager);
        emitInputZAndCoupling();
    }
    updateCouplingAndImpedanceLabels();
    return true;
}

// The list position is cast directly to the enum, so both label lists must keep the order of their
// enum values.
void DigitizeOperation::onInputCouplingZinChanged(int index)
{
    if (isInputSignalVoltage())
        setCouplingZinVolts(IMPEDANCE_AND_COUPLING(index));
    else
        setCouplingZinAmps(DIGITIZE_AMPS_Z_AND_COUPLING(index));
}

QList<INTERNATIONAL_STRING> const& DigitizeOperation::voltageZandCouplingAsList()
{
    // Built once, on the first call, with as many labels as the table has rows. It holds string
    // identifiers and not translated text, so it stays valid when the language changes.
    static const QList<INTERNATIONAL_STRING> list = [] {
        QList<INTERNATIONAL_STRING> labels;
        for (std::size_t choice = 0; choice < VOLTAGE_Z_AND_COUPLING.size(); ++choice)
            labels.append(convertToStringEnum(IMPEDANCE_AND_COUPLING(choice)));
        return labels;
    }();
    return list;
}

QList<INTERNATIONAL_STRING> const& DigitizeOperation::currentZandCouplingAsList()
{
    // onInputCouplingZinChanged() turns a position in this list into the enum value, so these two
    // entries cannot be reordered on their own.
    static const QList<INTERNATIONAL_STRING> list = {
        convertToStringEnum(AMPS_AC_AUTO), convertToStringEnum(AMPS_DC_AUTO)};
    return list;
}

void DigitizeOperation::inputZAndCouplingForVoltage(InputImpedanceSettings::INPUT_Z& inputZ, COUPLING& coupling) const
{
    // Choice 4, for example, yields 10 MOhm with AC coupling. A value outside the table leaves
    // both arguments as the caller set them.
    const auto choice = std::size_t(m_voltageCoupling);
    if (choice >= VOLTAGE_Z_AND_COUPLING.size())
        return;
    inputZ = VOLTAGE_Z_AND_COUPLING[choice].inputZ;
    coupling = VOLTAGE_Z_AND_COUPLING[choice].coupling;
}

void DigitizeOperation::inputZAndCouplingForCurrent(InputImpedanceSettings::INPUT_Z& inputZ, COUPLING& coupling) const
{
    // The impedance is automatic for both current choices; they differ only in the coupling.
    inputZ = InputImpedanceSettings::AUTO_IMPEDANCE;
    coupling = m_currentCoupling == AMPS_DC_AUTO ? DC_COUPLING : AC_COUPLING;
}

void DigitizeOperation::emitInputZAndCoupling()
{
    // These starting values are what goes out if the stored voltage choice is not in the table, so
    // they must be set before the call.
    InputImpedanceSettings::INPUT_Z inputZ = InputImpedanceSettings::AUTO_IMPEDANCE;
    COUPLING coupling = DC_COUPLING;
    if (isInputSignalVoltage())
        inputZAndCouplingForVoltage(inputZ, coupling);
    else
        inputZAndCouplingForCurrent(inputZ, coupling);
    emit inputImpedanceAndCouplingChanged(inputZ, coupling);
}

int DigitizeOperation::couplingIndex() const
{
    return isInputSignalVoltage() ? voltageZandCouplingAsIndex() : currentZandCouplingAsIndex();
}

INTERNATIONAL_STRING DigitizeOperation::couplingText() const
{
    return isInputSignalVoltage() ? convertToStringEnum(m_voltageCoupling) : convertToStringEnum(m_currentCoupling);
}

void DigitizeOperation::updateCouplingAndImpedanceLabels()
{
    const int index = couplingIndex();
    // The labels for the present input are sent before the index and the text, so that a selection
    // is not applied to the other input's list.
    emit couplingListTypeChanged(
        isInputSignalVoltage() ? voltageZandCouplingAsList() : currentZandCouplingAsList(), index);
    emit inputCouplingZinIndexChanged(int8_t(index));
    emit inputCouplingZinAsString(language::translateToString(couplingText()));
}

INTERNATIONAL_STRING DigitizeOperation::convertToStringEnum(DIGITIZING_INPUT input)
{
    return input == VOLTS_INPUT ? STR_SK_DIGITIZE_VOLTS : STR_SK_DIGITIZE_AMPS;
}

INTERNATIONAL_STRING DigitizeOperation::convertToStringEnum(LOW_PASS_FILTER filter)
{
    // A filter value beyond the table gives STR_NULL and is not used as an index.
    return filter < LOW_PASS_FILTER_LABELS.size() ? LOW_PASS_FILTER_LABELS[filter] : STR_NULL;
}

INTERNATIONAL_STRING DigitizeOperation::convertToStringEnum(DIGITIZE_AMPS_Z_AND_COUPLING choice)
{
    return choice == AMPS_DC_AUTO ? STR_DC_AUTO : STR_AC_AUTO;
}

void DigitizeOperation::digitizeRangeChangeAcknowledged(
    DIGITIZING_INPUT input, InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    // The table is chosen by the input named in the reply and not by m_input, because the user may
    // have switched inputs before the reply arrived. The labels below are chosen the same way.
    DevorizeRanges* pRanges = input == VOLTS_INPUT ? voltageRangingTables() : currentRangingTables();
    // Takes over the range the hardware reports first, so that the measurement ranges and the list
    // index below are derived from it.
    pRanges->setRangeFromInguardIndex(status.rangeIndex);
    updateMeasurementRanges(pRanges);
    emit zeroStatusChanged(status.zeroStatus);
    emit stimulusCurrentFullScaleVoltageStatusChanged(status.stimulusCurrentIndex, status.fullScaleVoltageIndex);
    QList<INTERNATIONAL_STRING> const& labels = rangeLabelsListFromInputSource(input, isRearInputSelected());
    const int8_t listIndex = UiRangeHelpers::widgetListIndex(pRanges);
    emit labelsListChanged(labels, listIndex);
    emit rangeChanged(UiRangeHelpers::inguardIndexToRangeStringId(labels, pRanges, status.rangeIndex));
    emit selectedRangeChanged(listIndex);
}

unsigned DigitizeOperation::sampleCount() const
{
    return m_pIoManager != nullptr ? m_pIoManager->measurementsQueued() : 0;
}

bool DigitizeOperation::isDigitizeDataAvailable() const
{
    // Samples count as available only once the acquisition has ended, even if some are already
    // queued.
    return !dataAcquisitionInProgress() && sampleCount() > 0;
}

void DigitizeOperation::onUpdateProgress()
{
    pollTransfer();
}

// Compares the queued samples with the expected count and returns true when the acquisition is
// complete. With 250 of 1000 samples the bar shows 25; with 1000 or more it shows 100, the timer
// stops and the completion prompt is posted. Without a trigger setup the expected count is 0,
// which is complete at once and keeps percentOf() from dividing by 0.
bool DigitizeOperation::pollTransfer()
{
    TriggerSetupOperation const* pTriggerSetup = TriggerSetupOperation::instance();
    const uint32_t expected = pTriggerSetup != nullptr ? pTriggerSetup->expectedMeasurements() : 0;
    m_samplesQueued = sampleCount();
    // Expecting nothing counts as complete.
    const bool isComplete = m_samplesQueued >= expected;
    if (isComplete) {
        m_transferProgress = COMPLETE;
        stopAcquisition();
        PromptEvent::postPrompt(STR_DIGITIZE_ACQUISITION_COMPLETED, 0);
    } else {
        m_transferProgress = percentOf(m_samplesQueued, expected);
    }
    emit transferProgressBarChanged(m_transferProgress);
    return isComplete;
}

// The first poll runs before the timer is started, so the transfer bar is up to date at once and
// not only after the first interval.
void DigitizeOperation::onDigitizeStartAcquisition()
{
    if (!isEnabled())
        return;
    // Samples that are all queued already leave nothing to follow: the
    // acquisition is not shown as running, nor can run/stop abort it.
    if (pollTransfer())
        return;
    startAcquisition();
    PromptEvent::postPrompt(STR_DIGITIZE_ACQUISITION_IN_PROGRESS, 0);
}

void DigitizeOperation::onDigitizeCaptureProgress(uchar progress)
{
    if (!isEnabled())
        return;
    // Each capture report also refreshes the transfer bar between timer ticks, and may itself
    // complete the acquisition.
    pollTransfer();
    m_captureProgress = progress;
    emit captureProgressBarChanged(m_captureProgress);
}

void DigitizeOperation::onHardButtonRunStopEvent()
{
    // Without an acquisition in progress the key does nothing here, so finished bars keep their
    // 100 and no abort prompt appears.
    if (!dataAcquisitionInProgress())
        return;
    PromptEvent::postPrompt(STR_DIGITIZE_ACQUISITION_ABORTED, 0);
    stopAcquisition();
    resetProgressBars();
}

void DigitizeOperation::startAcquisition()
{
    // A running timer is left alone, because starting a QTimer again would restart its interval
    // and delay the next poll.
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
    m_isAcquiring = true;
}

// May be called when nothing is running, as setDisabled() and updateUserInterface() do; stopping
// an idle timer has no effect.
void DigitizeOperation::stopAcquisition()
{
    m_progressTimer.stop();
    m_isAcquiring = false;
}

// Clears the displayed progress only; m_samplesQueued keeps the count from the last poll.
void DigitizeOperation::resetProgressBars()
{
    m_captureProgress = 0;
    m_transferProgress = 0;
    emit captureProgressBarChanged(m_captureProgress);
    emit transferProgressBarChanged(m_transferProgress);
}

} // namespace Kestrune
