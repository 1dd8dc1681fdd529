/*
 * Adapts the AC settings to shunt current: the shunt voltage is the default secondary reading,
 * with its own list entry and label, while other labels come from the base class.
 */
#include "primary/AciShuntSettings.h"

namespace Kestrune {

AciShuntSettings::AciShuntSettings(PrimaryOperation* pOwner)
    : AcSettings(pOwner)
{
    m_secondaryType = SECONDARY_VOLTAGE;
}

void AciShuntSettings::setPowerCycleDefaults()
{
    AcSettings::setPowerCycleDefaults();
    // Set after the base defaults, so that the shunt voltage is what stays in force whatever the
    // base has chosen.
    m_secondaryType = SECONDARY_VOLTAGE;
}

void AciShuntSettings::updateUserInterface()
{
    emit secondaryReadingVisible(isSecondaryReadingEnabled());
    emit secondaryReadingTypeChanged(secondaryType(), peakToPeakMethod());
    emit rmsFilterIndexChanged(rmsFilterAsIndex());
}

QList<INTERNATIONAL_STRING> const& AciShuntSettings::secondaryReadingAsList() const
{
    // Built once on the first call, so the returned reference stays valid afterwards.
    static const QList<INTERNATIONAL_STRING> labels{STR_SK_SHUNT_VOLTAGE, STR_SK_FREQUENCY, STR_SK_PERIOD,
        STR_SK_POWER_UNCERTAINTY, STR_SK_PEAK_TO_PEAK, STR_SK_POSITIVE_PEAK, STR_SK_NEGATIVE_PEAK, STR_SK_CREST_FACTOR,
        STR_SK_OFF};
    return labels;
}

INTERNATIONAL_STRING AciShuntSettings::convertToStringEnum(SECONDARY_TYPE type)
{
    // The shunt voltage has its own label; the others are those of the AC settings.
    return type == SECONDARY_VOLTAGE ? STR_SK_SHUNT_VOLTAGE : AcSettings::convertToStringEnum(type);
}

} // namespace Kestrune
