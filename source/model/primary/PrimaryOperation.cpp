#include "primary/PrimaryOperation.h"

#include "Errors.h"
#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "MathHelpers.h"
#include "MathOperation.h"
#include "SecondaryOperation.h"
#include "ViewHooks.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LastSettings.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"

#include <optional>

namespace Kestrune {

namespace {

// The range as its list shows it, stored as soon as it is asked of the inguard.
void storeRange(FunctionManager::FUNCTION fn, DevorizeRanges* pRanges)
{
    LastSettings::storeRange(fn, UiRangeHelpers::widgetListIndex(pRanges));
}

// The range a configuration asked for, as its list shows it: a range given
// without a resolution moves the row only when the inguard confirms it.
int configuredListIndex(DevorizeRanges* pRanges, double range, double resolution)
{
    const bool isRowAsked = !MathHelpers::approximatelyEqual(range, -1.0)
        && MathHelpers::approximatelyEqual(resolution, -1.0);
    return UiRangeHelpers::devorizeIndexToWidgetListIndex(
        pRanges, isRowAsked ? pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()) : pRanges->devorizeIndex());
}

} // namespace

PrimaryOperation::PrimaryOperation(FunctionManager::FUNCTION function)
    : m_function(function)
{
    trackRangeRequests();
}

PrimaryOperation::PrimaryOperation(
    FunctionManager::FUNCTION function, AcquisitionSettings::APERTURE_SETTINGS const& settings)
    : m_pAcquisitionSettings(AcquisitionSettings::acquisitionSettingsFactory(this, settings))
    , m_function(function)
{
    trackRangeRequests();
}

void PrimaryOperation::trackRangeRequests()
{
    connect(this, &PrimaryOperation::inguardRangesChangeRequested, this,
            [this](uint8_t inguardIndex) { m_requestedInguardIndex = inguardIndex; });
}

bool PrimaryOperation::isAnswerToRangeRequest(uint8_t inguardIndex) const
{
    // A function left asks for nothing: its report answers a list sent before.
    return m_isEnabled && (m_requestedInguardIndex == 0 || inguardIndex == m_requestedInguardIndex);
}

PrimaryOperation::~PrimaryOperation()
{
    if (m_pLastOperation == this)
        m_pLastOperation = nullptr;
}

void PrimaryOperation::initialize()
{
    m_pIoManager = MeasurementIo::ioManager();
    m_pFunctionManager = FunctionManager::instance();
    m_pMathOperation = MathOperation::instance();
    m_pInputsOperation = InputsOperation::instance();
    m_pGlobalSetupOperation = GlobalSetupOperation::instance();
    m_pTriggerOutput = TriggerOutput::m_pInstance;
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->initialize();
    if (InputImpedanceSettings* pImpedance = impedanceSettings())
        pImpedance->initialize();
}

void PrimaryOperation::remoteReset()
{
    // Only the 3458A command set resets with auto-ranging enabled.
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    setPowerCycleDefaults(pPorts != nullptr && pPorts->isEmulationActive()
                          && pPorts->emulation() == RemotePorts::EMULATION_3458);
}

void PrimaryOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    resetRangingDefaults(enableAutoRanging);
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->setPowerCycleDefaults();
}

void PrimaryOperation::restart()
{
    if (m_pGlobalSetupOperation != nullptr) {
        m_pGlobalSetupOperation->setHighVoltageWarning(false);
        m_pGlobalSetupOperation->updateUserInterface();
    }
    {
        HardwareUpdate bracket(m_pFunctionManager);
        updateInGuardHardware();
        updatePendingTriggerSetup();
    }
    updateDevOrizeHardware();
    updateUserInterface();
}

bool PrimaryOperation::isLastOperation() const
{
    return m_pLastOperation == this;
}

void PrimaryOperation::setLastOperation()
{
    m_pLastOperation = this;
}

Settings* PrimaryOperation::settings()
{
    return nullptr;
}

void PrimaryOperation::setEnabled()
{
    if (!m_isEnabled) {
        m_isEnabled = true;
        setLastOperation();
        if (FrontPanelControl* pFrontPanel = FrontPanelControl::panel())
            pFrontPanel->setFunctionIndicator(m_function, ILLUMINATE_INDICATOR);
        emit primaryOperationChanged(m_function);
        {
            HardwareUpdate bracket(m_pFunctionManager);
            programFunction();
            updatePendingTriggerSetup();
        }
        updateDevOrizeHardware();
    } else {
        emit primaryOperationChanged(m_function);
    }
    clearMathMeasurements();
    updateUserInterface();
}

void PrimaryOperation::updatePendingTriggerSetup()
{
    // The trigger settings a reset or a configuration left in the model
    // travel in the function's own list, so the inguard triggers as the
    // model says from that list on.
    if (TriggerSetupOperation* pTriggerSetup = TriggerSetupOperation::instance())
        pTriggerSetup->updatePendingInGuardHardware();
}

void PrimaryOperation::programFunction()
{
    emit primaryInGuardFunctionChanged(m_function);
    updateInGuardHardware();
}

void PrimaryOperation::setDisabled()
{
    // Only the function that lit its key darkens it.
    if (FrontPanelControl* pFrontPanel = FrontPanelControl::panel(); pFrontPanel != nullptr && isLastOperation())
        pFrontPanel->setFunctionIndicator(m_function, DARKEN_INDICATOR);
    m_pActiveRanges = nullptr;
    m_requestedInguardIndex = 0;
    if (m_pGlobalSetupOperation != nullptr)
        m_pGlobalSetupOperation->setHighVoltageWarning(false);
    m_isEnabled = false;
}

InputImpedanceSettings* PrimaryOperation::impedanceSettings() const
{
    return nullptr;
}

uint8_t PrimaryOperation::terminalsToIlluminate(InputsOperation const*) const
{
    return 0;
}

OperationBase::TERMINAL_SENSING PrimaryOperation::terminalSense() const
{
    return TWO_WIRE;
}

MRESULT PrimaryOperation::setTerminalSense(TERMINAL_SENSING)
{
    return MR_NO_CHANGE;
}

void PrimaryOperation::performPrimaryReadingUpdate(double value, uint8_t rangeIndex)
{
    if (FormattedReading* pReading = primaryReading(); pReading != nullptr && m_isEnabled)
        pReading->displayMeasurement(value, rangeIndex);
}

FormattedReading* PrimaryOperation::secondaryReading() const
{
    return nullptr;
}

void PrimaryOperation::performSecondaryReadingUpdate(double value, uint8_t rangeIndex)
{
    if (FormattedReading* pReading = secondaryReading(); pReading != nullptr && m_isEnabled)
        pReading->displayMeasurement(value, rangeIndex);
}

void PrimaryOperation::resetRangingDefaults(bool enableAutoRanging)
{
    if (FormattedReading* pReading = primaryReading())
        pReading->reset(enableAutoRanging);
    else if (DevorizeRanges* pRanges = rangingTables())
        pRanges->initialize(enableAutoRanging);
    if (FormattedReading* pReading = secondaryReading())
        pReading->reset(false);
}

void PrimaryOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    if (DevorizeRanges* pRanges = rangingTables()) {
        pRanges->setRangeFromInguardIndex(status.rangeIndex);
        // The confirmed range, not the displayed one: a reading taken on the
        // range before moves the display back to that range.
        LastSettings::storeRange(m_function, UiRangeHelpers::devorizeIndexToWidgetListIndex(
                                                 pRanges, pRanges->inguardIndexToDevorizeIndex(status.rangeIndex)));
        QList<INTERNATIONAL_STRING> const& labels = rangeLabelsList();
        if (!labels.isEmpty()) {
            updateMeasurementRanges(pRanges);
            emit rangeChanged(UiRangeHelpers::inguardIndexToRangeStringId(labels, pRanges, status.rangeIndex));
            if (!(pRanges->isInguardAutoRangingSupported() && pRanges->isInguardAutoRangingActive()))
                updateRangeSoftKeys(pRanges);
        }
    }
    emit zeroStatusChanged(status.zeroStatus);
    emit stimulusCurrentFullScaleVoltageStatusChanged(status.stimulusCurrentIndex, status.fullScaleVoltageIndex);
}

void PrimaryOperation::createAndPostRangeChangeRequest(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(HighSpeedGate::HS_AUTO_RANGING_OFF, !pRanges->isInguardAutoRangingActive());
    if (pRanges->isInguardAutoRangingSupported())
        updateAutoRangingRanges(pRanges);
    else
        updateManualRanges(pRanges);
    storeRange(m_function, pRanges);
}

uint8_t PrimaryOperation::resolutionAsIndex() const
{
    FormattedReading* pReading = primaryReading();
    if (pReading == nullptr || pReading->ranges() == nullptr)
        return 0;
    return pReading->ranges()->resolutionAsIndex();
}

void PrimaryOperation::refreshResolutionParameters()
{
    if (FormattedReading* pReading = primaryReading())
        resolutionParametersChanged(pReading->ranges());
}

void PrimaryOperation::resolutionParametersChanged(DevorizeRanges* pRanges)
{
    if (!m_isEnabled || pRanges == nullptr)
        return;
    uint8_t const index = pRanges->resolutionAsIndex();
    emit resolutionMenuItemChanged(index);
    MRESULT result = MR_NO_CHANGE;
    if (m_pAcquisitionSettings) {
        result = m_pAcquisitionSettings->refreshAllAutoAcquisitionTimes(index);
        if (result < 0)
            return;
    }
    m_pActiveRanges = pRanges;
    handDisplayRangeToIoManager(pRanges);
    // A new aperture already went to the inguard; otherwise it must pick up
    // the new resolution by itself.
    if (result != MR_PENDING)
        emit m_pFunctionManager->resynchInguard();
    if (FormattedReading* pReading = primaryReading())
        pReading->redisplayMeasurement();
}

void PrimaryOperation::refreshLanguageDependentText()
{
}

bool PrimaryOperation::isInguardAutoRangingActive() const
{
    DevorizeRanges* pRanges = rangingTables();
    return pRanges != nullptr && pRanges->isInguardAutoRangingActive();
}

void PrimaryOperation::checkForUnitOverride()
{
    const bool isScanRatio = m_pInputsOperation != nullptr && m_pInputsOperation->isRatio();
    if (FormattedReading* pReading = secondaryReading())
        pReading->setScanRatio(isScanRatio);
    if (FormattedReading* pReading = primaryReading())
        pReading->setMathAndScanRatio(isScanRatio);
}

QList<INTERNATIONAL_STRING> const& PrimaryOperation::resolutionLabelsList() const
{
    return language::nullList();
}

QList<INTERNATIONAL_STRING> const& PrimaryOperation::rangeLabelsList() const
{
    return language::nullList();
}

bool PrimaryOperation::keepRange(DevorizeRanges* pRanges, int listIndex, DevorizeRanges const& before)
{
    // The next start brings back the stored range: one it cannot keep is
    // not put in force.
    if (LastSettings::storeRange(m_function, listIndex))
        return true;
    *pRanges = before;
    return false;
}

bool PrimaryOperation::keepChosenRange(DevorizeRanges* pRanges, DevorizeRanges const& before)
{
    return keepRange(pRanges, UiRangeHelpers::widgetListIndex(pRanges), before);
}

bool PrimaryOperation::selectListedRange(DevorizeRanges* pRanges, int index)
{
    const DevorizeRanges before(*pRanges);
    UiRangeHelpers::setWidgetListIndex(pRanges, uint8_t(index));
    if (!keepChosenRange(pRanges, before)) {
        updateRangeLists(pRanges);
        return false;
    }
    createAndPostRangeChangeRequest(pRanges);
    return true;
}

void PrimaryOperation::onRangeSelected(int index)
{
    if (DevorizeRanges* pRanges = rangingTables())
        selectListedRange(pRanges, index);
}

void PrimaryOperation::onResolutionMenuItemSelected(int index)
{
    if (m_pActiveRanges == nullptr)
        return;
    uint8_t const digits = uint8_t(m_pActiveRanges->lowestResolutionAsDigits() + index);
    if (m_pActiveRanges->setResolutionAsDigits(digits) >= 0)
        resolutionParametersChanged(m_pActiveRanges);
}

void PrimaryOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    emit labelsListChanged(rangeLabelsList(), UiRangeHelpers::widgetListIndex(pRanges));
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
    handDisplayRangeToIoManager(pRanges);
}

void PrimaryOperation::updateAutoRangingRanges(DevorizeRanges* pRanges)
{
    if (m_isEnabled && pRanges == rangingTables()) {
        uint8_t const index = pRanges->isInguardAutoRangingActive() ? 0 : inGuardIndexFromRanges(pRanges);
        if (pRanges->checkPendingDevorizeIndexChange())
            updateRangeSoftKeys(pRanges);
        updateMeasurementHardwareRange(index);
    } else if (!pRanges->isInguardAutoRangingActive()) {
        pRanges->setInguardIndex(inGuardIndexFromRanges(pRanges));
    }
}

void PrimaryOperation::updateManualRanges(DevorizeRanges* pRanges)
{
    uint8_t const index = inGuardIndexFromRanges(pRanges);
    if (m_isEnabled && pRanges == rangingTables())
        updateMeasurementHardwareRange(index);
    else
        pRanges->setInguardIndex(index);
}

void PrimaryOperation::updateInGuardHardware()
{
    if (m_pTriggerOutput != nullptr)
        m_pTriggerOutput->updateInGuardHardware();
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->setTerminalsToLastSetting();
        m_pInputsOperation->updateInGuardHardware();
    }
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->updateHardware(resolutionAsIndex());
    m_pActiveRanges = rangingTables();
    if (m_pActiveRanges != nullptr) {
        uint8_t const inguardIndex = m_pActiveRanges->inguardIndex();
        m_pActiveRanges->setDevorizeIndex(m_pActiveRanges->inguardIndexToDevorizeIndex(inguardIndex));
        storeRange(m_function, m_pActiveRanges);
        handDisplayRangeToIoManager(m_pActiveRanges);
        // Inguard index 0 asks the inguard to range by itself.
        emit inguardRangesChangeRequested(m_pActiveRanges->isInguardAutoRangingActive() ? 0 : inguardIndex);
    }
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        emit highSpeed(pHighSpeed->isHighSpeedActivated(), pHighSpeed->is16Bit(), pHighSpeed->isLittleEndian());
}

void PrimaryOperation::updateDevOrizeHardware()
{
    if (m_pTriggerOutput != nullptr)
        m_pTriggerOutput->updateDevOrizeHardware();
}

void PrimaryOperation::updateUserInterface()
{
    refreshSharedUserInterface();
    updateRangeLists(m_pActiveRanges);
    checkForUnitOverride();
    // No stale value stays on the display.
    if (FormattedReading* pReading = primaryReading())
        pReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    if (FormattedReading* pReading = secondaryReading())
        pReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
}

void PrimaryOperation::refreshSharedUserInterface()
{
    // A shrunken reading of the function before must not stay on the screen.
    if (QObject* pUi = ViewHooks::instance(ViewHooks::UI_MANAGER))
        QMetaObject::invokeMethod(pUi, "reset");
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->updateUserInterface();
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    if (m_pGlobalSetupOperation != nullptr)
        m_pGlobalSetupOperation->updateUserInterface();
    if (m_pTriggerOutput != nullptr)
        m_pTriggerOutput->updateUserInterface();
    if (m_pMathOperation != nullptr && m_pMathOperation->isSupported())
        m_pMathOperation->updateUserInterface();
}

void PrimaryOperation::updateMeasurementHardwareRange(uint8_t inguardIndex)
{
    HardwareUpdate bracket(m_pFunctionManager);
    emit inguardRangesChangeRequested(inguardIndex);
}

void PrimaryOperation::updateMeasurementRanges(DevorizeRanges* pRanges)
{
    pRanges->setDevorizeIndex(pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()));
    handDisplayRangeToIoManager(pRanges);
    m_pActiveRanges = pRanges;
}

void PrimaryOperation::updateRangeSoftKeys(DevorizeRanges* pRanges)
{
    emit selectedRangeChanged(UiRangeHelpers::widgetListIndex(pRanges));
}

void PrimaryOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
}

void PrimaryOperation::checkSignalInputStatus(InputsOperation::INPUT_TYPE type)
{
    checkForUnitOverride();
    // The input-status condition of high-speed mode holds only outside a scan.
    HighSpeedGate* pHighSpeed = HighSpeedGate::gate();
    const bool isScan = m_pInputsOperation != nullptr && m_pInputsOperation->isScan();
    if (isScan && pHighSpeed != nullptr)
        pHighSpeed->set(HighSpeedGate::HS_INPUT_STATUS, false);
    {
        HardwareUpdate bracket(m_pFunctionManager);
        updateInGuardHardware();
    }
    if (!isScan && pHighSpeed != nullptr)
        pHighSpeed->set(HighSpeedGate::HS_INPUT_STATUS, true);
    updateTerminals(type);
}

bool PrimaryOperation::isIn4470Remote()
{
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    return pManager != nullptr && pManager->isInRemote() && pPorts != nullptr
        && pPorts->emulation() == RemotePorts::EMULATION_4470;
}

MRESULT PrimaryOperation::configureRangeAndResolution(double range, double resolution)
{
    DevorizeRanges* pRanges = rangingTables();
    std::optional<DevorizeRanges> before;
    if (pRanges != nullptr)
        before.emplace(*pRanges);
    const MRESULT result = configureRanges(range, resolution);
    if (result < 0)
        return result;
    if (pRanges != nullptr && !keepRange(pRanges, configuredListIndex(pRanges, range, resolution), *before))
        return MR_SAVE_FAILED;
    resetConfiguredSettings();
    m_pFunctionManager->resetNonPrimaryComponents(true);
    if (m_isEnabled)
        restart();
    return result;
}

void PrimaryOperation::resetConfiguredSettings()
{
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->setPowerCycleDefaults();
}

MRESULT PrimaryOperation::configureRanges(double range, double resolution)
{
    DevorizeRanges* pRanges = rangingTables();
    if (pRanges == nullptr)
        return MR_NOT_SUPPORTED;
    const bool isDefaultRange = MathHelpers::approximatelyEqual(range, -1.0);
    const bool isDefaultResolution = MathHelpers::approximatelyEqual(resolution, -1.0);
    if (isDefaultRange && isDefaultResolution) {
        resetRangingDefaults(ENABLE_AUTO_RANGING);
        return MR_OK;
    }
    if (isDefaultRange) {
        uint8_t digits = 0;
        const MRESULT valid = pRanges->validateResolutionFactor(digits, pRanges->defaultDevorizeIndex(), resolution);
        if (valid < 0)
            return valid;
        if (FormattedReading* pReading = primaryReading())
            pReading->setDefaultMathRanges();
        pRanges->setDefaultRange(ENABLE_AUTO_RANGING);
        return pRanges->setResolutionAsDigits(digits);
    }
    if (isDefaultResolution) {
        // The row follows when the inguard confirms the range.
        pRanges->disableInguardAutoRanging();
        pRanges->setInguardIndex(pRanges->devorizeIndexToInguardIndex(pRanges->findDevorizeIndex(range)));
        return pRanges->setDefaultResolution();
    }
    return pRanges->setRangeAndResolution(range, resolution);
}

void PrimaryOperation::clearMathMeasurements()
{
    if (m_pMathOperation != nullptr)
        m_pMathOperation->clearMeasurements(false);
}

uint8_t PrimaryOperation::inGuardIndexFromRanges(DevorizeRanges* pRanges) const
{
    return pRanges->devorizeIndexToInguardIndex(pRanges->devorizeIndex());
}

// Only the active function's ranges format the readings: a range confirmed
// late for a function already left must not replace them.
void PrimaryOperation::handDisplayRangeToIoManager(DevorizeRanges* pRanges) const
{
    if (m_pIoManager != nullptr && m_isEnabled)
        m_pIoManager->setPrimaryDisplayRange(pRanges->clone());
}

void PrimaryOperation::handDisplayRangesToIoManager(DevorizeRanges* pPrimary) const
{
    if (m_pIoManager == nullptr || pPrimary == nullptr || !m_isEnabled)
        return;
    FormattedReading const* pSecondaryReading = secondaryReading();
    DevorizeRanges* pSecondary = pSecondaryReading != nullptr ? pSecondaryReading->ranges() : nullptr;
    m_pIoManager->setDisplayRanges(pPrimary->clone(), pSecondary != nullptr ? pSecondary->clone() : nullptr);
}

} // namespace Kestrune
