#include "DevorizeRange.h"

#include "MathHelpers.h"
#include "MeasurementStatus.h"

namespace Kestrune {

DevorizeRange::DevorizeRange()
    : m_decimalPlaceOffset(0)
    , m_unitPrefix(NumericUnit::UNIT_PREFIX(0))
    , m_limit(MeasurementStatus::scpiNan())
{
}

DevorizeRange::DevorizeRange(signed char decimalPlaceOffset, NumericUnit::UNIT_PREFIX unitPrefix, double limit)
    : m_decimalPlaceOffset(decimalPlaceOffset)
    , m_unitPrefix(unitPrefix)
    , m_limit(limit)
{
}

int DevorizeRange::unitPrefixAsExponent() const
{
    return NumericUnit::asExponent(m_unitPrefix);
}

double DevorizeRange::fullScaleLimit() const
{
    return MathHelpers::powerOfTen(int8_t(unitPrefixAsExponent())) * m_limit;
}

double DevorizeRange::rangeAsFactor() const
{
    // Byte arithmetic, as the row values are small.
    return MathHelpers::powerOfTen(int8_t(unitPrefixAsExponent() - m_decimalPlaceOffset));
}

} // namespace Kestrune
