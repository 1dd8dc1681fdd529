#include "MeasurementStatus.h"

#include "MathHelpers.h"
#include "language/Language.h"

#include <cmath>

namespace Kestrune {

namespace {

constexpr double EMULATION_4470_OVERLOAD = 2e35;
constexpr double EMULATION_4470_INVALID = 2e37;
constexpr double EMULATION_3458_OVERLOAD = 1e38;

// The overload of an emulation by sign, or its code for any other reserved value.
double toEmulation(double value, double overload, double otherwise)
{
    if (MeasurementStatus::isNotInfinite(value))
        return value;
    if (MeasurementStatus::isOverRange(value))
        return value < 0.0 ? -overload : overload;
    return otherwise;
}

} // namespace

MeasurementStatus::MeasurementStatus(double value)
{
    evaluate(value);
}

void MeasurementStatus::evaluate(double value)
{
    if (isNotInfinite(value))
        m_status = VALID;
    else if (isOverRange(value))
        m_status = value < 0.0 ? NEGATIVE_OVER_RANGE : POSITIVE_OVER_RANGE;
    else if (isUnderRange(value))
        m_status = UNDER_RANGE;
    else if (isMeasurementError(value))
        m_status = MEASUREMENT_ERROR;
    else
        m_status = INFINITE;
}

QString MeasurementStatus::translateToString() const
{
    switch (m_status) {
    case POSITIVE_OVER_RANGE:
        return QStringLiteral("+ ") + language::translateToDefaultString(STR_OVER_RANGE);
    case NEGATIVE_OVER_RANGE:
        return QStringLiteral("- ") + language::translateToDefaultString(STR_OVER_RANGE);
    case UNDER_RANGE:
        return language::translateToDefaultString(STR_UNDER_RANGE);
    case MEASUREMENT_ERROR:
        return language::translateToDefaultString(STR_MEASUREMENT_ERROR);
    case VALID:
    case INFINITE:
        break;
    }
    return m_infiniteErrorText;
}

std::string MeasurementStatus::translateToRemoteString() const
{
    switch (m_status) {
    case POSITIVE_OVER_RANGE:
        return "+9.90E+37";
    case NEGATIVE_OVER_RANGE:
        return "-9.90E+37";
    default:
        return "+9.91E+37";
    }
}

bool MeasurementStatus::isNotInfinite(double value)
{
    // Written so that a NaN, which fails every comparison, is not ordinary.
    return std::fabs(value) < scpiOverRange();
}

bool MeasurementStatus::isNotInfiniteOrZero(double value)
{
    return !MathHelpers::approximatelyZero(value) && isNotInfinite(value);
}

bool MeasurementStatus::isOverRange(double value)
{
    return MathHelpers::approximatelyEqual(std::fabs(value), scpiOverRange());
}

bool MeasurementStatus::isUnderRange(double value)
{
    return MathHelpers::approximatelyEqual(value, underRange());
}

bool MeasurementStatus::isMeasurementError(double value)
{
    return MathHelpers::approximatelyEqual(value, measurementError());
}

bool MeasurementStatus::isScpiNan(double value)
{
    return MathHelpers::approximatelyEqual(value, scpiNan());
}

double MeasurementStatus::toScpiDecimal(double value)
{
    if (isOverRange(value))
        return std::copysign(scpiOverRange(), value);
    return value;
}

double MeasurementStatus::toScpiDouble(double value)
{
    if (isScpiNan(value) || isUnderRange(value) || isMeasurementError(value))
        return value;
    if (std::fabs(value) >= scpiOverRange())
        return value < 0.0 ? -scpiOverRange() : scpiOverRange();
    return value;
}

bool MeasurementStatus::is4470Overload(double value)
{
    return MathHelpers::approximatelyEqual(std::fabs(value), EMULATION_4470_OVERLOAD);
}

double MeasurementStatus::to4470Double(double value)
{
    return toEmulation(value, EMULATION_4470_OVERLOAD, EMULATION_4470_INVALID);
}

bool MeasurementStatus::is3458Overload(double value)
{
    return MathHelpers::approximatelyEqual(std::fabs(value), EMULATION_3458_OVERLOAD);
}

double MeasurementStatus::to3458Double(double value)
{
    return toEmulation(value, EMULATION_3458_OVERLOAD, scpiNan());
}

} // namespace Kestrune
