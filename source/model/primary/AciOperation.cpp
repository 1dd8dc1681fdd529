/*
 * Runs AC current on top of AcOperation and adds what depends on the terminals. Where
 * m_isRangeLimited is set, the range limits and the label list differ between front and rear
 * input. A terminal change therefore goes through updateTerminals, which fetches the re-evaluated
 * ranges and hands them to updateRangeLists for the readings, the I/O side and the display.
 */
#include "primary/AciOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "SettingAdapterMakers.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/Capabilities.h"

namespace Kestrune {

AciOperation::AciOperation()
    : AcOperation(FunctionManager::FN_ACI, aciRangeFactory(), aciCrestFactorRangeFactory())
    , m_isRangeLimited(Capabilities::m_pInstance != nullptr && Capabilities::m_pInstance->is6170A())
{
}

AciOperation::~AciOperation() = default;

AciOperation* AciOperation::instance()
{
    return fromManager<AciOperation>(FunctionManager::FN_ACI);
}

void AciOperation::initialize()
{
    // Saved before setPowerCycleDefaults can replace it. Naming the base getter avoids evaluating
    // the range limits here.
    m_defaultDevorizeIndex = AcOperation::rangingTables()->defaultDevorizeIndex();
    AcOperation::initialize();
}

void AciOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // The index is written in both cases, so a reset outside the remote mode brings back the saved
    // default.
    AcOperation::rangingTables()->setDefaultDevorizeIndex(
        isIn4470Remote() ? REAR_MAXIMUM_INDEX : m_defaultDevorizeIndex);
    AcOperation::setPowerCycleDefaults(enableAutoRanging);
}

QString AciOperation::remoteFunctionName() const
{
    return QStringLiteral("CURR:AC");
}

uint8_t AciOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_LO_TERMINAL | FrontPanelControl::TI_CURRENT_HI_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

DevorizeRanges* AciOperation::rangingTables() const
{
    DevorizeRanges* pRanges = AcOperation::rangingTables();
    // This getter has an effect: on a limited model each call evaluates the limits again for the
    // terminals selected at that moment.
    if (m_isRangeLimited)
        pRanges->evaluateRangeLimits(isRearInputSelected(), REAR_MAXIMUM_INDEX, FRONT_MAXIMUM_INDEX);
    return pRanges;
}

QList<INTERNATIONAL_STRING> const& AciOperation::rangeLabelsList() const
{
    return rangeLabelsListFromInputSource(isRearInputSelected());
}

QList<INTERNATIONAL_STRING> const& AciOperation::rangeLabelsListFromInputSource(bool isRear) const
{
    // A model without the limit gets the rear list on either input.
    return !isRear && m_isRangeLimited ? UiRangeHelpers::autoCurrentRangeList()
                                       : UiRangeHelpers::autoCurrentRearRangeList();
}

void AciOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    const bool isRear = isRearInputSelected();
    primaryReading()->setRanges(pRanges);
    setSecondaryResolution();
    handDisplayRangesToIoManager(pRanges);
    const int8_t listIndex = UiRangeHelpers::widgetListIndex(pRanges);
    // The labels go out before the separate selection signal, whose index counts into that list.
    emit labelsListChanged(rangeLabelsListFromInputSource(isRear), listIndex);
    emit selectedRangeChanged(listIndex);
    emit aciInputRangeChanged(isRear);
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
}

void AciOperation::updateInGuardHardware()
{
    // Current is not scanned: a scan selection becomes the front terminals.
    if (m_pInputsOperation != nullptr)
        m_pInputsOperation->selectTerminalsWithoutScan();
    AcOperation::updateInGuardHardware();
}

void AciOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
    // The argument is not used; the ranges and labels ask isRearInputSelected instead.
    updateRangeLists(rangingTables());
    updateUserInterface();
}

ModelAdapterBase* AciOperation::settingsAdapter()
{
    return makeOnFirstUse(m_pSettingsAdapter, SettingAdapterMakers::installed().aciSettings, acSettings());
}

} // namespace Kestrune
