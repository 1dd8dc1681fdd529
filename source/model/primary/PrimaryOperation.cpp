#include "primary/PrimaryOperation.h"

#include "FormattedReading.h"
#include "HardwareUpdate.h"
#include "HighSpeed.h"
#include "IoManager.h"
#include "MathOperation.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/ranges/DevorizeRanges.h"

namespace Kestrune {

PrimaryOperation::PrimaryOperation(FunctionManager::FUNCTION function)
    : m_function(function)
{
}

PrimaryOperation::PrimaryOperation(
    FunctionManager::FUNCTION function, AcquisitionSettings::APERTURE_SETTINGS const& settings)
    : m_pAcquisitionSettings(AcquisitionSettings::acquisitionSettingsFactory(this, settings))
    , m_function(function)
{
}

PrimaryOperation::~PrimaryOperation()
{
    if (m_pLastOperation == this)
        m_pLastOperation = nullptr;
}

void PrimaryOperation::initialize()
{
    m_pIoManager = IoManager::m_pInstance;
    m_pFunctionManager = FunctionManager::instance();
    m_pMathOperation = MathOperation::instance();
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->initialize();
    if (InputImpedanceSettings* pImpedance = impedanceSettings())
        pImpedance->initialize();
}

void PrimaryOperation::remoteReset()
{
    // Only the 3458A emulation resets with auto-ranging enabled; until the
    // remote port settings can report an emulation, none is active.
    setPowerCycleDefaults(false);
}

void PrimaryOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    resetRangingDefaults(enableAutoRanging);
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->setPowerCycleDefaults();
}

void PrimaryOperation::restart()
{
    {
        HardwareUpdate bracket(m_pFunctionManager);
        updateInGuardHardware();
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
        emit primaryOperationChanged(m_function);
        {
            HardwareUpdate bracket(m_pFunctionManager);
            emit primaryInGuardFunctionChanged(m_function);
            updateInGuardHardware();
        }
        updateDevOrizeHardware();
    } else {
        emit primaryOperationChanged(m_function);
    }
    clearMathMeasurements();
    updateUserInterface();
}

void PrimaryOperation::setDisabled()
{
    m_pActiveRanges = nullptr;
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
    if (HighSpeed* pHighSpeed = HighSpeed::m_pInstance)
        pHighSpeed->set(HighSpeed::HS_AUTO_RANGING_OFF, !pRanges->isInguardAutoRangingActive());
    if (pRanges->isInguardAutoRangingSupported())
        updateAutoRangingRanges(pRanges);
    else
        updateManualRanges(pRanges);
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
    // The ratio scans of the inputs operation are not selectable yet, so no
    // reading is a ratio.
    constexpr bool isScanRatio = false;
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

void PrimaryOperation::onRangeSelected(int index)
{
    DevorizeRanges* pRanges = rangingTables();
    if (pRanges == nullptr)
        return;
    UiRangeHelpers::setWidgetListIndex(pRanges, uint8_t(index));
    createAndPostRangeChangeRequest(pRanges);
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
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->updateHardware(resolutionAsIndex());
    m_pActiveRanges = rangingTables();
    if (m_pActiveRanges != nullptr) {
        uint8_t const inguardIndex = m_pActiveRanges->inguardIndex();
        m_pActiveRanges->setDevorizeIndex(m_pActiveRanges->inguardIndexToDevorizeIndex(inguardIndex));
        handDisplayRangeToIoManager(m_pActiveRanges);
        // Inguard index 0 asks the inguard to range by itself.
        emit inguardRangesChangeRequested(m_pActiveRanges->isInguardAutoRangingActive() ? 0 : inguardIndex);
    }
    if (HighSpeed* pHighSpeed = HighSpeed::m_pInstance)
        emit highSpeed(pHighSpeed->isHighSpeedActivated(), pHighSpeed->is16Bit(), pHighSpeed->isLittleEndian());
}

void PrimaryOperation::updateDevOrizeHardware()
{
}

void PrimaryOperation::updateUserInterface()
{
    if (m_pAcquisitionSettings)
        m_pAcquisitionSettings->updateUserInterface();
    if (m_pMathOperation != nullptr && m_pMathOperation->isSupported())
        m_pMathOperation->updateUserInterface();
    updateRangeLists(m_pActiveRanges);
    checkForUnitOverride();
    // No stale value stays on the display.
    if (FormattedReading* pReading = primaryReading())
        pReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
    if (FormattedReading* pReading = secondaryReading())
        pReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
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

void PrimaryOperation::clearMathMeasurements()
{
    if (m_pMathOperation != nullptr)
        m_pMathOperation->clearMeasurements(false);
}

uint8_t PrimaryOperation::inGuardIndexFromRanges(DevorizeRanges* pRanges) const
{
    return pRanges->devorizeIndexToInguardIndex(pRanges->devorizeIndex());
}

void PrimaryOperation::handDisplayRangeToIoManager(DevorizeRanges* pRanges) const
{
    if (m_pIoManager != nullptr)
        m_pIoManager->setPrimaryDisplayRange(pRanges->clone());
}

} // namespace Kestrune
