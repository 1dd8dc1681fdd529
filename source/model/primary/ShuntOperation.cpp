#include "primary/ShuntOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "MathHelpers.h"
#include "MathOperation.h"
#include "QueuedType.h"
#include "SettingAdapterMakers.h"
#include "ViewHooks.h"
#include "UiRangeHelpers.h"
#include "measurement/ShuntMeasurement.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/ShuntPropertyList.h"

#include <cmath>

namespace Kestrune {

ShuntOperation::ShuntOperation(
    FunctionManager::FUNCTION function, DevorizeRanges* pDisplayRanges, DevorizeRanges* pVoltageRanges)
    : PrimaryOperation(function)
    , m_pShuntList(ShuntPropertyList::m_pInstance)
    , m_pDisplayRanges(pDisplayRanges)
    , m_pVoltageRanges(pVoltageRanges)
    , m_pPrimaryReading(FormattedReading::createPrimary(pDisplayRanges))
    , m_pSecondaryReading(FormattedReading::createSecondary(pVoltageRanges))
{
    registerQueuedType<ShuntData>("Kestrune::ShuntData");
}

ShuntOperation::ShuntOperation(FunctionManager::FUNCTION function, DevorizeRanges* pDisplayRanges,
    DevorizeRanges* pVoltageRanges, AcquisitionSettings::APERTURE_SETTINGS const& aperture)
    : PrimaryOperation(function, aperture)
    , m_pShuntList(ShuntPropertyList::m_pInstance)
    , m_pDisplayRanges(pDisplayRanges)
    , m_pVoltageRanges(pVoltageRanges)
    , m_pPrimaryReading(FormattedReading::createPrimary(pDisplayRanges))
    , m_pSecondaryReading(FormattedReading::createSecondary(pVoltageRanges))
{
    registerQueuedType<ShuntData>("Kestrune::ShuntData");
}

ShuntOperation::~ShuntOperation() = default;

INTERNATIONAL_STRING ShuntOperation::convertToStringEnum(SHUNT_CORRECTIONS corrections)
{
    return corrections == CORRECTIONS_ON ? STR_SK_ON : STR_SK_OFF;
}

void ShuntOperation::initialize()
{
    PrimaryOperation::initialize();
    // Every change of the selected shunt must reach the readings, whether or
    // not a shunt menu was ever opened.
    if (m_pShuntList != nullptr)
        connect(m_pShuntList, &ShuntPropertyList::shuntDataChanged, this, &ShuntOperation::onShuntDataChanged);
    if (QObject* pUi = ViewHooks::instance(ViewHooks::UI_MANAGER))
        connect(this, SIGNAL(secondaryReadingVisible(bool)), pUi, SIGNAL(secondaryReadingVisible(bool)));
}

void ShuntOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_corrections = CORRECTIONS_ON;
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT ShuntOperation::setCorrections(SHUNT_CORRECTIONS corrections)
{
    if (corrections == m_corrections)
        return MR_OK;
    if (corrections > CORRECTIONS_OFF)
        return MR_OUTSIDE_LIMITS;
    m_corrections = corrections;
    if (isEnabled()) {
        emit correctionsTypeChanged(m_corrections);
        emit shuntCorrectionsChanged(isCorrecting());
    }
    return MR_OK;
}

bool ShuntOperation::isOnlyImmediateShunt() const
{
    return m_pShuntList == nullptr || m_pShuntList->totalNumberOfShunts() < 2;
}

void ShuntOperation::setShuntDisplayRange()
{
    const double maximumCurrent = m_pShuntList != nullptr ? m_pShuntList->selectedProperties().MaximumCurrent : 0.0;
    m_pDisplayRanges->setDevorizeIndex(m_pDisplayRanges->findDevorizeIndex(maximumCurrent));
}

// The voltage range in force (its largest while the inguard ranges) measures
// up to its full scale across the shunt, with the meter's input in parallel.
double ShuntOperation::largestCurrent() const
{
    if (m_pShuntList == nullptr)
        return 0.0;
    const double ohms = ShuntMeasurement::loadedResistance(m_pShuntList->selectedProperties().ResistanceValue);
    const uint8_t row = m_pVoltageRanges->isInguardAutoRangingActive() ? m_pVoltageRanges->maximumDevorizeIndex()
                                                                       : m_pVoltageRanges->devorizeIndex();
    return ohms > 0.0 ? m_pVoltageRanges->fullScaleLimit(row) / ohms : 0.0;
}

void ShuntOperation::handShuntRangesToIoManager()
{
    m_pDisplayRanges->setReadingReach(largestCurrent());
    handDisplayRangesToIoManager(m_pDisplayRanges.get());
}

MRESULT ShuntOperation::selectVoltageRange(double range)
{
    const double largest = m_pVoltageRanges->fullScaleLimit(m_pVoltageRanges->maximumDevorizeIndex());
    if (!(std::fabs(range) <= largest))
        return MR_OUTSIDE_LIMITS;
    m_pVoltageRanges->setRangeFromDevorizeIndex(m_pVoltageRanges->findDevorizeIndex(range));
    return MR_OK;
}

MRESULT ShuntOperation::configureRange(double range)
{
    // A refused range leaves the ranges untouched.
    const MRESULT selected = selectVoltageRange(range);
    if (selected < 0)
        return selected;
    setShuntDisplayRange();
    const MRESULT result = m_pDisplayRanges->setDefaultResolution();
    updateSecondaryType();
    return result;
}

MRESULT ShuntOperation::configureResolution(double resolution)
{
    uint8_t digits = 0;
    const MRESULT valid
        = m_pDisplayRanges->validateResolutionFactor(digits, m_pDisplayRanges->defaultDevorizeIndex(), resolution);
    if (valid < 0)
        return valid;
    m_pPrimaryReading->setDefaultMathRanges();
    setShuntDisplayRange();
    const MRESULT result = m_pDisplayRanges->setResolutionAsDigits(digits);
    if (result >= 0) {
        m_pVoltageRanges->setDefaultRange(true);
        updateSecondaryType();
    }
    return result;
}

MRESULT ShuntOperation::setPrimaryRangeResolution(double resolution)
{
    DevorizeRanges* pRanges = m_pPrimaryReading->ranges();
    uint8_t digits = 0;
    const MRESULT valid = pRanges->validateResolutionFactor(digits, pRanges->defaultDevorizeIndex(), resolution);
    if (valid < 0)
        return valid;
    m_pPrimaryReading->setDefaultMathRanges();
    return pRanges->setResolutionAsDigits(digits);
}

MRESULT ShuntOperation::configureRangeAndResolution(double range, double resolution)
{
    const DevorizeRanges previous(*m_pVoltageRanges);
    MRESULT result = selectVoltageRange(range);
    if (result >= 0)
        result = setPrimaryRangeResolution(resolution);
    if (result < 0) {
        *m_pVoltageRanges = previous;
        return MR_OUTSIDE_LIMITS;
    }
    setShuntDisplayRange();
    updateSecondaryType();
    return result;
}

MRESULT ShuntOperation::reconfigure(double range, double resolution)
{
    const bool isDefaultRange = MathHelpers::approximatelyEqual(range, -1.0);
    const bool isDefaultResolution = MathHelpers::approximatelyEqual(resolution, -1.0);
    const DevorizeRanges voltageBefore(*m_pVoltageRanges);
    const DevorizeRanges displayBefore(*m_pDisplayRanges);
    MRESULT result = MR_NO_CHANGE;
    if (isDefaultRange && isDefaultResolution)
        resetRangingDefaults(true);
    else if (isDefaultResolution)
        result = configureRange(range);
    else if (isDefaultRange)
        result = configureResolution(resolution);
    else
        result = configureRangeAndResolution(range, resolution);
    if (result < 0)
        return result;
    if (!keepChosenRange(m_pVoltageRanges.get(), voltageBefore)) {
        *m_pDisplayRanges = displayBefore;
        return MR_SAVE_FAILED;
    }
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->resetNonPrimaryComponents(true);
    m_corrections = CORRECTIONS_ON;
    resetConfiguredSettings();
    if (isEnabled())
        restart();
    return result;
}

void ShuntOperation::setEnabled()
{
    PrimaryOperation::setEnabled();
    if (m_pShuntList != nullptr)
        emit shuntDataChanged(m_pShuntList->selectedProperties());
    // Both processors start without corrections: they learn the setting here.
    emit correctionsTypeChanged(m_corrections);
    emit shuntCorrectionsChanged(isCorrecting());
}

uint8_t ShuntOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_RESET_ALL | FrontPanelControl::TI_INPUT_HI_TERMINAL
            | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

void ShuntOperation::resetRangingDefaults(bool enableAutoRanging)
{
    m_pVoltageRanges->initialize(enableAutoRanging);
    m_pDisplayRanges->initialize(false);
    setShuntDisplayRange();
    updateSecondaryType();
}

void ShuntOperation::refreshLanguageDependentText()
{
    if (m_pShuntList != nullptr)
        emit m_pShuntList->shuntSortTypeChanged(ShuntPropertyList::convertToStringEnum(m_pShuntList->shuntSortType()));
}

QList<INTERNATIONAL_STRING> const& ShuntOperation::resolutionLabelsList() const
{
    return UiRangeHelpers::normalResolutionDigitsList();
}

void ShuntOperation::onResolutionMenuItemSelected(int index)
{
    const uint8_t digits = uint8_t(m_pDisplayRanges->lowestResolutionAsDigits() + index);
    if (m_pDisplayRanges->setResolutionAsDigits(digits) >= 0)
        refreshResolutionParameters();
}

void ShuntOperation::showSecondaryOver(DevorizeRanges* pRanges, bool isOwnSet)
{
    m_pSecondaryReading->setRanges(pRanges);
    if (isOwnSet)
        m_pSecondaryReading->reset(false);
}

void ShuntOperation::refreshResolutionParameters()
{
    setSecondaryResolution();
    if (!isEnabled())
        return;
    checkForUnitOverride();
    handShuntRangesToIoManager();
    emit resolutionMenuItemChanged(m_pDisplayRanges->resolutionAsIndex());
    const bool isSecondaryShown = isSecondaryReadingShown();
    if (isSecondaryShown && isSecondaryRedisplayedFirst())
        m_pSecondaryReading->redisplayMeasurement();
    m_pPrimaryReading->redisplayMeasurement();
    if (isSecondaryShown && !isSecondaryRedisplayedFirst())
        m_pSecondaryReading->redisplayMeasurement();
}

void ShuntOperation::onShuntDataChanged()
{
    if (!isEnabled())
        return;
    if (m_pShuntList != nullptr)
        emit shuntDataChanged(m_pShuntList->selectedProperties());
    setShuntDisplayRange();
    updateSecondaryType();
    if (m_pFunctionManager != nullptr)
        emit m_pFunctionManager->resynchInguard();
}

void ShuntOperation::updateInGuardHardware()
{
    if (m_pInputsOperation != nullptr) {
        // A shunt is never scanned.
        m_pInputsOperation->selectTerminalsWithoutScan();
        m_pInputsOperation->updateInGuardHardware();
    }
    m_pActiveRanges = m_pVoltageRanges.get();
    const uint8_t inguardIndex
        = m_pVoltageRanges->isInguardAutoRangingActive() ? 0 : inGuardIndexFromRanges(m_pVoltageRanges.get());
    handShuntRangesToIoManager();
    emit inguardRangesChangeRequested(inguardIndex);
    if (AcquisitionSettings* pAcquisition = acquisitionSettings())
        pAcquisition->updateHardware(resolutionAsIndex());
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        emit highSpeed(pHighSpeed->isHighSpeedActivated(), pHighSpeed->is16Bit(), pHighSpeed->isLittleEndian());
}

void ShuntOperation::updateUserInterface()
{
    emit primaryOperationChanged(functionAsEnumeration());
    if (AcquisitionSettings* pAcquisition = acquisitionSettings())
        pAcquisition->updateUserInterface();
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    if (m_pMathOperation != nullptr && m_pMathOperation->isSupported())
        m_pMathOperation->updateUserInterface();
    setShuntDisplayRange();
    updateSecondaryType();
    updateRangeLists(m_pVoltageRanges.get());
}

void ShuntOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges != nullptr)
        emit labelsListChanged(rangeLabelsList(), UiRangeHelpers::widgetListIndex(pRanges));
}

void ShuntOperation::updateMeasurementRanges(DevorizeRanges* pRanges)
{
    pRanges->setDevorizeIndex(pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()));
    setSecondaryResolution();
    handShuntRangesToIoManager();
}

SelectShuntAdapter* ShuntOperation::selectShuntDataSettings()
{
    return makeOnFirstUse(m_pSelectShuntAdapter, SettingAdapterMakers::installed().selectShunt, m_pShuntList);
}

ManageShuntsAdapter* ShuntOperation::editShuntSettings()
{
    return makeOnFirstUse(m_pManageShuntsAdapter, SettingAdapterMakers::installed().manageShunts);
}

} // namespace Kestrune
