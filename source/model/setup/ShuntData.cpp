#include "setup/ShuntData.h"

#include "MathHelpers.h"

namespace Kestrune {

bool ShuntData::exactMatch(ShuntData const& other) const
{
    return Id == other.Id && IsImmediate == other.IsImmediate && AssetNumber == other.AssetNumber
        && Manufacturer == other.Manufacturer && Model == other.Model && SerialNumber == other.SerialNumber
        && MathHelpers::approximatelyEqual(ResistanceValue, other.ResistanceValue)
        && MathHelpers::approximatelyEqual(MaximumCurrent, other.MaximumCurrent)
        && MathHelpers::approximatelyEqual(PowerCoefficient, other.PowerCoefficient);
}

} // namespace Kestrune
