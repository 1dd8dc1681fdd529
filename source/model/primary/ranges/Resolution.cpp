#include "Resolution.h"

#include "MeasurementStatus.h"

namespace Kestrune {

Resolution::Resolution()
    : Resolution(5)
{
}

Resolution::Resolution(unsigned char decimalPlaces)
    : Resolution(decimalPlaces, NumericUnit::NO_PREFIX)
{
}

Resolution::Resolution(unsigned char decimalPlaces, NumericUnit::UNIT_PREFIX unitPrefix)
    : Resolution(decimalPlaces, unitPrefix, MeasurementStatus::scpiNan())
{
}

Resolution::Resolution(unsigned char decimalPlaces, NumericUnit::UNIT_PREFIX unitPrefix, double fullScaleLimit)
    : m_decimalPlaces(decimalPlaces)
    , m_unitPrefix(unitPrefix)
    , m_fullScaleLimit(fullScaleLimit)
{
}

} // namespace Kestrune
