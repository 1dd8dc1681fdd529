/*
 * Implements the measurement of DC current through a shunt and controls what its secondary reading
 * shows. A choice comes in as a type or as a pick-list index and ends in
 * onSecondaryReadingTypeChanged(), which stores it, tells the screen if the function is enabled
 * and lets updateSecondaryType() put the matching range table under the secondary reading. The
 * stored type then decides whether incoming secondary values are passed on and whether the
 * secondary resolution follows the primary one.
 */
#include "primary/DciShuntOperation.h"

#include "FormattedReading.h"
#include "SettingAdapterMakers.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include <iterator>

namespace Kestrune {

namespace {

constexpr double PLC = AcquisitionSettings::ONE_POWER_LINE_CYCLE;

// Pick-list index and secondary type.
constexpr AcSettings::SECONDARY_TYPE SECONDARY_BY_INDEX[] = {
    AcSettings::SECONDARY_OFF,
    AcSettings::SECONDARY_VOLTAGE,
    AcSettings::SECONDARY_POWER_UNCERTAINTY,
};

} // namespace

// Same times as DC volts except in the third pair, which is already {0.2, 1.0} like the fourth,
// where DC volts has {PLC, 0.1}.
const AcquisitionSettings::APERTURE_SETTINGS DciShuntOperation::APERTURE_DEFAULTS(
    0.0, 10.0, 1.0, {{0.0002, 0.002}, {0.002, PLC}, {0.2, 1.0}, {0.2, 1.0}, {2.0, 10.0}});

DciShuntOperation::DciShuntOperation()
    : ShuntOperation(FunctionManager::FN_DCI_SHUNT, dciShuntRangeFactory(), dciShuntVoltageRangeFactory(),
          APERTURE_DEFAULTS)
    , m_pPowerUncertaintyRanges(powerUncertaintyRangeFactory())
{
}

DciShuntOperation::~DciShuntOperation() = default;

DciShuntOperation* DciShuntOperation::instance()
{
    return fromManager<DciShuntOperation>(FunctionManager::FN_DCI_SHUNT);
}

QString DciShuntOperation::remoteFunctionName() const
{
    return QStringLiteral("XCUR");
}

QList<INTERNATIONAL_STRING> const& DciShuntOperation::rangeLabelsList() const
{
    return UiRangeHelpers::dciShuntVoltageRangeList();
}

QList<INTERNATIONAL_STRING> const& DciShuntOperation::secondaryReadingLabelsList()
{
    static const QList<INTERNATIONAL_STRING> labels{STR_SK_OFF, STR_SK_VOLTAGE, STR_SK_POWER_UNCERTAINTY};
    return labels;
}

void DciShuntOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // Set before the base call, so that isSecondaryReadingShown() already answers false while the
    // base restores its own defaults.
    m_secondaryType = AcSettings::SECONDARY_OFF;
    ShuntOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT DciShuntOperation::setSecondaryType(AcSettings::SECONDARY_TYPE type)
{
    if (type == m_secondaryType)
        return MR_OK;
    // Any other type would leave the secondary reading without ranges.
    if (type != AcSettings::SECONDARY_OFF && type != AcSettings::SECONDARY_VOLTAGE
        && type != AcSettings::SECONDARY_POWER_UNCERTAINTY)
        return MR_INV_PARAM;
    onSecondaryReadingTypeChanged(type);
    return MR_OK;
}

int8_t DciShuntOperation::secondReadingAsIndex() const
{
    // The numbers must match the order of SECONDARY_BY_INDEX and of secondaryReadingLabelsList(),
    // since the pick list uses all three.
    switch (m_secondaryType) {
    case AcSettings::SECONDARY_OFF:
        return 0;
    case AcSettings::SECONDARY_VOLTAGE:
        return 1;
    default:
        return 2;
    }
}

void DciShuntOperation::onSecondaryReadingIndexChanged(int index)
{
    // Index 1 gives the voltage and 2 the power uncertainty; 0, a negative index or 3 and above
    // give off, so the array is never read outside its bounds.
    const bool isListed = index >= 1 && index < int(std::size(SECONDARY_BY_INDEX));
    onSecondaryReadingTypeChanged(isListed ? SECONDARY_BY_INDEX[index] : AcSettings::SECONDARY_OFF);
}

void DciShuntOperation::onSecondaryReadingTypeChanged(AcSettings::SECONDARY_TYPE type)
{
    // Stored before the signals because secondReadingAsIndex() reads it. An unchanged type is not
    // filtered out, which lets updateUserInterface() send the current state again.
    m_secondaryType = type;
    if (isEnabled()) {
        emit secondaryReadingTypeChanged(type, AcSettings::PEAK_TO_PEAK_METHOD(-1));
        emit secondReadingIndexChanged(secondReadingAsIndex());
        emit secondaryReadingVisible(type != AcSettings::SECONDARY_OFF);
    }
    updateSecondaryType(type);
}

void DciShuntOperation::updateSecondaryType(AcSettings::SECONDARY_TYPE type)
{
    // Off keeps the voltage table under the reading; performSecondaryReadingUpdate() is what holds
    // the values back.
    switch (type) {
    case AcSettings::SECONDARY_OFF:
    case AcSettings::SECONDARY_VOLTAGE:
        showSecondaryOver(m_pVoltageRanges.get(), false);
        break;
    case AcSettings::SECONDARY_POWER_UNCERTAINTY:
        showSecondaryOver(m_pPowerUncertaintyRanges.get(), true);
        break;
    default:
        showSecondaryOver(nullptr, false);
        break;
    }
    refreshResolutionParameters();
}

void DciShuntOperation::updateSecondaryType()
{
    updateSecondaryType(m_secondaryType);
}

void DciShuntOperation::setSecondaryResolution()
{
    // The power uncertainty keeps the digits of its own table; the other types take over those of
    // the primary display.
    if (m_secondaryType == AcSettings::SECONDARY_POWER_UNCERTAINTY)
        return;
    if (DevorizeRanges* pSecondary = secondaryReading()->ranges())
        pSecondary->setResolutionAsDigits(m_pDisplayRanges->resolutionAsDigits());
}

void DciShuntOperation::performSecondaryReadingUpdate(double value, uint8_t rangeIndex)
{
    if (m_secondaryType != AcSettings::SECONDARY_OFF)
        ShuntOperation::performSecondaryReadingUpdate(value, rangeIndex);
}

void DciShuntOperation::updateUserInterface()
{
    ShuntOperation::updateUserInterface();
    onSecondaryReadingTypeChanged(m_secondaryType);
}

DciShuntSettingsAdapter* DciShuntOperation::dciShuntSettings()
{
    return makeOnFirstUse(m_pSettingsAdapter, SettingAdapterMakers::installed().dciShuntSettings, this);
}

} // namespace Kestrune
