#pragma once

#include "primary/AcSettings.h"

namespace Kestrune {

// The AC settings of AC current through a shunt: the secondary reading
// starts as the shunt voltage and may also be the power uncertainty.
class AciShuntSettings : public AcSettings
{
    Q_OBJECT
public:
    explicit AciShuntSettings(PrimaryOperation* pOwner);

    void setPowerCycleDefaults() override;
    void updateUserInterface() override;
    QList<INTERNATIONAL_STRING> const& secondaryReadingAsList() const override;

    using AcSettings::convertToStringEnum;
    static INTERNATIONAL_STRING convertToStringEnum(SECONDARY_TYPE type);
};

} // namespace Kestrune
