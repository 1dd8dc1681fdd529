/*
 * Runs the capacitance function with a normal and a low current drive, where the drive decides
 * which ranges can be selected and how the inguard numbers them. A drive change or reset sets
 * m_areLimitsDue; whichever of refreshRangingLimits() and updateMeasurementRanges() runs next
 * clears it and applies the new window. The drive reaches the inguard side by signal, either alone
 * or just ahead of a range request.
 */
#include "primary/CapacitanceOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

// The reading is built from m_pRanges.get(), so m_pRanges must stay declared before
// m_pPrimaryReading in the class; members are initialized in declaration order.
CapacitanceOperation::CapacitanceOperation()
    : PrimaryOperation(FunctionManager::FN_CAPACITANCE)
    , m_pRanges(capacitanceRangeFactory())
    , m_pPrimaryReading(FormattedReading::createPrimary(m_pRanges.get()))
{
}

CapacitanceOperation::~CapacitanceOperation() = default;

CapacitanceOperation* CapacitanceOperation::instance()
{
    return fromManager<CapacitanceOperation>(FunctionManager::FN_CAPACITANCE);
}

QString CapacitanceOperation::remoteFunctionName() const
{
    return QStringLiteral("CAP");
}

uint8_t CapacitanceOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    // With neither front nor scan inputs selected, no terminal is lit.
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_HI_TERMINAL | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

QList<INTERNATIONAL_STRING> const& CapacitanceOperation::resolutionLabelsList() const
{
    // Only the first two resolution entries are offered. The list is built once, on the first
    // call, and shared by reference afterwards.
    static const QList<INTERNATIONAL_STRING> s_list = UiRangeHelpers::normalResolutionDigitsList().mid(0, 2);
    return s_list;
}

QList<INTERNATIONAL_STRING> const& CapacitanceOperation::rangeLabelsList() const
{
    return rangeLabelsFromDriveCurrent(m_isLowCurrentDrive);
}

QList<INTERNATIONAL_STRING> const& CapacitanceOperation::rangeLabelsFromDriveCurrent(bool isLowCurrentDrive)
{
    return isLowCurrentDrive ? UiRangeHelpers::capacitanceLoiRangeList() : UiRangeHelpers::capacitanceRangeList();
}

bool CapacitanceOperation::isLoIRangeSelectable(int index)
{
    return index >= 1 && index <= 6;
}

MRESULT CapacitanceOperation::setLowCurrentDrive(bool isLowCurrentDrive)
{
    // Leaves before the flag is raised, so a repeated request causes no limit refresh and no
    // signals.
    if (isLowCurrentDrive == m_isLowCurrentDrive)
        return MR_NO_CHANGE;
    // Must be set before the calls below, because refreshRangingLimits() skips the window when it
    // is clear.
    m_areLimitsDue = true;
    m_isLowCurrentDrive = isLowCurrentDrive;
    DevorizeRanges* pRanges = rangingTables();
    // While disabled only the table is adjusted, so the result is final. The inguard learns the
    // drive later, through updateInGuardHardware().
    if (!isEnabled()) {
        refreshRangingLimits(pRanges);
        return MR_OK;
    }
    updateRangeLists(pRanges);
    // Under autoranging no particular range is requested, so the drive is sent by itself.
    if (pRanges->isInguardAutoRangingActive()) {
        HardwareUpdate bracket(m_pFunctionManager);
        emit capacitanceCurrentDriveChanged(m_isLowCurrentDrive);
    } else {
        // The range request carries the drive.
        createAndPostRangeChangeRequest(pRanges);
    }
    return MR_PENDING;
}

void CapacitanceOperation::onToggleCurrentDrive(KeyIndexes const&)
{
    setLowCurrentDrive(!m_isLowCurrentDrive);
}

void CapacitanceOperation::onRangeSelected(int index)
{
    if (!selectListedRange(m_pRanges.get(), index))
        return;
    refreshCurrentDriveLabel();
    refreshLoISoftkey(index);
}

void CapacitanceOperation::refreshLoISoftkey(int listIndex)
{
    // Normal drive on a range that low drive does not offer keeps LoI off.
    emit disableLoISoftkey(!m_isLowCurrentDrive && isLoIRangeSelectable(listIndex));
}

void CapacitanceOperation::refreshCurrentDriveLabel()
{
    emit capacitanceCurrentDriveLabelChanged(m_isLowCurrentDrive ? STR_SK_ON : STR_SK_OFF);
}

void CapacitanceOperation::refreshLanguageDependentText()
{
    refreshCurrentDriveLabel();
}

// Sets the inguard offset and the lowest index for the present drive, leaving the upper limit as
// it was. The returned index is what selectWithinWindow() needs.
uint8_t CapacitanceOperation::applyDriveWindow(DevorizeRanges* pRanges) const
{
    const uint8_t lowest = m_isLowCurrentDrive ? LOW_DRIVE_LOWEST_INDEX : NORMAL_DRIVE_LOWEST_INDEX;
    pRanges->setInguardRangeOffset(m_isLowCurrentDrive ? LOW_DRIVE_INGUARD_OFFSET : 0);
    pRanges->setLimits(lowest, pRanges->maximumDevorizeIndex());
    return lowest;
}

void CapacitanceOperation::selectWithinWindow(DevorizeRanges* pRanges, uint8_t devorizeIndex, uint8_t lowest)
{
    // With a lowest index of 2, for example, a fixed range at 1 moves up to 2, while 3 is kept.
    // Under autoranging the index is taken as given. The inguard index depends on the offset, so
    // applyDriveWindow() has to run first.
    if (devorizeIndex < lowest && !pRanges->isInguardAutoRangingActive()) {
        pRanges->setRangeFromDevorizeIndex(lowest);
        pRanges->setInguardIndex(pRanges->devorizeIndexToInguardIndex(lowest));
    } else {
        pRanges->setDevorizeIndex(devorizeIndex);
    }
}

void CapacitanceOperation::refreshRangingLimits(DevorizeRanges* pRanges)
{
    if (m_areLimitsDue) {
        // Cleared before any signal goes out, so a nested call does not apply the window again.
        m_areLimitsDue = false;
        selectWithinWindow(pRanges, pRanges->devorizeIndex(), applyDriveWindow(pRanges));
        // An inactive function has nothing at the inguard to bring in step.
        if (isEnabled())
            emit m_pFunctionManager->resynchInguard();
    }
    if (isEnabled())
        handDisplayRangeToIoManager(pRanges);
}

void CapacitanceOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    refreshRangingLimits(pRanges);
    // Read only after the limits are refreshed, since that may move the selected range.
    const int8_t listIndex = UiRangeHelpers::widgetListIndex(pRanges);
    // The labels go out before the selection, so the index refers to the new list.
    emit labelsListChanged(rangeLabelsList(), listIndex);
    emit selectedRangeChanged(listIndex);
    refreshCurrentDriveLabel();
    refreshLoISoftkey(listIndex);
    emit capacitanceMenuChanged(m_isLowCurrentDrive);
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
}

void CapacitanceOperation::updateMeasurementHardwareRange(uint8_t inguardIndex)
{
    // The bracket spans both signals and ends with the scope. It needs a name, as an unnamed
    // temporary would be gone before the first one.
    HardwareUpdate bracket(m_pFunctionManager);
    emit capacitanceCurrentDriveChanged(m_isLowCurrentDrive);
    emit inguardRangesChangeRequested(inguardIndex);
}

void CapacitanceOperation::updateMeasurementRanges(DevorizeRanges* pRanges)
{
    if (m_areLimitsDue) {
        m_areLimitsDue = false;
        // The window first: its offset decides how the inguard numbers the range.
        const uint8_t lowest = applyDriveWindow(pRanges);
        selectWithinWindow(pRanges, pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()), lowest);
    } else {
        // The window is unchanged here, so the inguard's index converts with the offset already in
        // place.
        pRanges->setDevorizeIndex(pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()));
    }
    handDisplayRangeToIoManager(pRanges);
    m_pActiveRanges = pRanges;
}

void CapacitanceOperation::updateInGuardHardware()
{
    // The drive is announced before the base class sends its own settings.
    emit capacitanceCurrentDriveChanged(m_isLowCurrentDrive);
    PrimaryOperation::updateInGuardHardware();
}

void CapacitanceOperation::resetDrive()
{
    // Raised even if the drive is already normal, so a reset always reapplies offset 0 and the
    // normal lower limit.
    m_areLimitsDue = true;
    m_isLowCurrentDrive = false;
    refreshRangingLimits(m_pRanges.get());
}

void CapacitanceOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // Comes first so that the base class sets its defaults within the normal drive window.
    resetDrive();
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT CapacitanceOperation::reconfigure(double range, double resolution)
{
    // Low drive is switched off before the range is examined, so it stays off even if the
    // configuration is then refused.
    resetDrive();
    return configureRangeAndResolution(range, resolution);
}

} // namespace Kestrune
