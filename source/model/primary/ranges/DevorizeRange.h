#pragma once

#include "NumericUnit.h"

namespace Kestrune {

// One row of a range table: how many decimal places the row drops, its SI
// prefix and the largest magnitude it shows, in units of that prefix.
class DevorizeRange
{
public:
    DevorizeRange();
    DevorizeRange(signed char decimalPlaceOffset, NumericUnit::UNIT_PREFIX unitPrefix, double limit);

    signed char decimalPlaceOffset() const { return m_decimalPlaceOffset; }
    NumericUnit::UNIT_PREFIX unitPrefix() const { return m_unitPrefix; }
    int unitPrefixAsExponent() const;
    double limit() const { return m_limit; }

    // The limit in base units (202 with prefix m gives 0.202).
    double fullScaleLimit() const;
    // 10 to the power of (prefix exponent - decimal place offset).
    double rangeAsFactor() const;

private:
    signed char m_decimalPlaceOffset;
    NumericUnit::UNIT_PREFIX m_unitPrefix;
    double m_limit;
};

} // namespace Kestrune
