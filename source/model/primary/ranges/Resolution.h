#pragma once

#include "NumericUnit.h"

namespace Kestrune {

// How a formatter prints a reading: decimal places, prefix and the full-scale
// limit of the row it belongs to.
class Resolution
{
public:
    Resolution();
    explicit Resolution(unsigned char decimalPlaces);
    Resolution(unsigned char decimalPlaces, NumericUnit::UNIT_PREFIX unitPrefix);
    Resolution(unsigned char decimalPlaces, NumericUnit::UNIT_PREFIX unitPrefix, double fullScaleLimit);

    unsigned char decimalPlaces() const { return m_decimalPlaces; }
    NumericUnit::UNIT_PREFIX unitPrefix() const { return m_unitPrefix; }
    double fullScaleLimit() const { return m_fullScaleLimit; }

    void setDecimalPlaces(unsigned char decimalPlaces) { m_decimalPlaces = decimalPlaces; }
    void setUnitPrefix(NumericUnit::UNIT_PREFIX unitPrefix) { m_unitPrefix = unitPrefix; }
    void setFullScaleLimit(double fullScaleLimit) { m_fullScaleLimit = fullScaleLimit; }

private:
    unsigned char m_decimalPlaces;
    NumericUnit::UNIT_PREFIX m_unitPrefix;
    double m_fullScaleLimit;
};

} // namespace Kestrune
