/*
 * Implements the DC current measurement on top of PrimaryOperation, with one range table and a
 * primary reading made over that table. On a 6170A, rangingTables() adjusts the table to the
 * terminals in use before handing it out, and updateRangeLists() passes a table on to the reading,
 * the I/O manager and the screen. The table's default range is saved in initialize(), may be
 * replaced in setPowerCycleDefaults() and is put back by reconfigure(), so initialize() has to
 * come before both.
 */
#include "primary/DciOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "MeasurementIo.h"
#include "UiRangeHelpers.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/Capabilities.h"

namespace Kestrune {

// Members are built in the order the class declares them, so m_pRanges must stay declared ahead of
// m_pPrimaryReading, whose maker takes its pointer.
DciOperation::DciOperation()
    : PrimaryOperation(FunctionManager::FN_DCI, DcvOperation::APERTURE_DEFAULTS)
    , m_pRanges(dciRangeFactory())
    , m_pPrimaryReading(FormattedReading::createPrimary(m_pRanges.get()))
    , m_is6170A(Capabilities::m_pInstance != nullptr && Capabilities::m_pInstance->is6170A())
{
}

DciOperation::~DciOperation() = default;

DciOperation* DciOperation::instance()
{
    return fromManager<DciOperation>(FunctionManager::FN_DCI);
}

void DciOperation::initialize()
{
    // Saved now because setPowerCycleDefaults() can overwrite the table's own value with row 15.
    m_defaultDevorizeIndex = m_pRanges->defaultDevorizeIndex();
    PrimaryOperation::initialize();
}

MRESULT DciOperation::reconfigure(double range, double resolution)
{
    // A configure request undoes the default range of the 4470A command set.
    m_pRanges->setDefaultDevorizeIndex(m_defaultDevorizeIndex);
    return configureRangeAndResolution(range, resolution);
}

QString DciOperation::remoteFunctionName() const
{
    return QStringLiteral("CURR");
}

DevorizeRanges* DciOperation::rangingTables() const
{
    // Although the method is const, it changes the table: the highest row becomes 15 for the rear
    // input and 17 for the front. The terminals can change between calls, so the limits are set
    // anew at each one.
    if (m_is6170A)
        m_pRanges->evaluateRangeLimits(isRearInputSelected(), REAR_MAXIMUM_INDEX, FRONT_MAXIMUM_INDEX);
    return m_pRanges.get();
}

QList<INTERNATIONAL_STRING> const& DciOperation::resolutionLabelsList() const
{
    return UiRangeHelpers::normalResolutionDigitsList();
}

QList<INTERNATIONAL_STRING> const& DciOperation::rangeLabelsList() const
{
    return rangeLabelsListFromInputSource(isRearInputSelected());
}

QList<INTERNATIONAL_STRING> const& DciOperation::rangeLabelsListFromInputSource(bool isRear) const
{
    // Models other than the 6170A get the rear list for both inputs.
    return !isRear && m_is6170A ? UiRangeHelpers::autoCurrentRangeList() : UiRangeHelpers::autoCurrentRearRangeList();
}

uint8_t DciOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_RESET_ALL | FrontPanelControl::TI_INPUT_LO_TERMINAL
            | FrontPanelControl::TI_CURRENT_HI_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

void DciOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_pRanges->setDefaultDevorizeIndex(isIn4470Remote() ? REAR_MAXIMUM_INDEX : m_defaultDevorizeIndex);
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

void DciOperation::updateInGuardHardware()
{
    // Current is not scanned.
    if (m_pInputsOperation != nullptr)
        m_pInputsOperation->selectTerminalsWithoutScan();
    PrimaryOperation::updateInGuardHardware();
}

void DciOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    // updateTerminals() passes m_pActiveRanges as it stands; if that is null, no signal goes out.
    if (pRanges == nullptr)
        return;
    const bool isRear = isRearInputSelected();
    m_pPrimaryReading->setRanges(pRanges);
    handDisplayRangeToIoManager(pRanges);
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
    const int8_t listIndex = UiRangeHelpers::widgetListIndex(pRanges);
    emit labelsListChanged(rangeLabelsList(), listIndex);
    emit selectedRangeChanged(listIndex);
    emit dciInputRangeChanged(isRear);
}

void DciOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
    updateRangeLists(m_pActiveRanges);
    updateUserInterface();
}

} // namespace Kestrune
