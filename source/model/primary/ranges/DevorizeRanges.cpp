#include "DevorizeRanges.h"

#include "Errors.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"

#include <QDebug>
#include <cmath>
#include <stdexcept>

namespace Kestrune {

namespace {

constexpr double RANGE_30A_LIMIT = 30.2;
constexpr double RANGE_30A_FACTOR = 30.0;
// A ratio such as 0.1 / 1e-6 may come out a hair below its power of ten.
constexpr double DIGITS_TOLERANCE = 1e-9;

// Decimal digits in a range-to-resolution ratio of at least 1, saturating at 255.
uint8_t digitsOf(double ratio)
{
    double const digits = std::trunc(std::log10(ratio) + DIGITS_TOLERANCE);
    return digits < 255.0 ? uint8_t(digits) : uint8_t(255);
}

} // namespace

DevorizeRanges::DevorizeRanges(Table const* table, bool isInguardAutoRangingSupported,
    RANGE_LIMITS rangeLimits, unsigned char inguardRangeOffset, NumericUnit const& unit,
    RESOLUTION_LIMITS resolutionLimits, RANGING_MODE rangingMode)
    : m_pTable(table)
    , m_isInguardAutoRangingSupported(isInguardAutoRangingSupported)
    , m_inguardRangeOffset(inguardRangeOffset)
    , m_initialRangingMode(rangingMode)
    , m_rangingMode(rangingMode)
    , m_rangeLimits(rangeLimits)
    , m_resolutionLimits(resolutionLimits)
    , m_resolution(resolutionLimits.defaultDigits)
    , m_unit(unit)
{
}

DevorizeRanges::DevorizeRanges(DevorizeRanges const& other)
{
    Lock lock(other.m_mutex);
    copyFields(other);
    m_isDevorizeIndexChangePending = false;
}

DevorizeRanges& DevorizeRanges::operator=(DevorizeRanges const& other)
{
    if (this != &other) {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        copyFields(other);
    }
    return *this;
}

DevorizeRanges::~DevorizeRanges() = default;

DevorizeRanges* DevorizeRanges::clone() const
{
    return new DevorizeRanges(*this);
}

void DevorizeRanges::copyFields(DevorizeRanges const& other)
{
    m_pTable = other.m_pTable;
    m_isInguardAutoRangingSupported = other.m_isInguardAutoRangingSupported;
    m_inguardRangeOffset = other.m_inguardRangeOffset;
    m_initialRangingMode = other.m_initialRangingMode;
    m_rangingMode = other.m_rangingMode;
    m_inguardIndex = other.m_inguardIndex;
    m_devorizeIndex = other.m_devorizeIndex;
    m_isDevorizeIndexChangePending = other.m_isDevorizeIndexChangePending;
    m_rangeLimits = other.m_rangeLimits;
    m_resolutionLimits = other.m_resolutionLimits;
    m_resolution = other.m_resolution;
    m_unit = other.m_unit;
    m_readingReach = other.m_readingReach;
}

DevorizeRange const& DevorizeRanges::row(uint8_t index) const
{
    return m_pTable->at(index);
}

void DevorizeRanges::selectRow(uint8_t index)
{
    m_devorizeIndex = index;
    m_unit.setPrefix(prefix(index));
}

void DevorizeRanges::initialize(bool isInguardAutoRangingEnabled)
{
    Lock lock(m_mutex);
    try {
        m_isDevorizeIndexChangePending = true;
        m_devorizeIndex = m_rangeLimits.defaultIndex;
        m_rangingMode = m_initialRangingMode;
        m_inguardIndex = devorizeIndexToInguardIndex(m_rangeLimits.defaultIndex);
        m_resolution = m_resolutionLimits.defaultDigits;
        m_unit.setPrefix(row(m_rangeLimits.defaultIndex).unitPrefix());
        if (m_isInguardAutoRangingSupported && isInguardAutoRangingEnabled)
            enableInguardAutoRanging();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    }
}

uint8_t DevorizeRanges::devorizeIndex() const
{
    Lock lock(m_mutex);
    return m_devorizeIndex;
}

uint8_t DevorizeRanges::inguardIndex() const
{
    Lock lock(m_mutex);
    return m_inguardIndex;
}

uint8_t DevorizeRanges::inguardRangeOffset() const
{
    Lock lock(m_mutex);
    return m_inguardRangeOffset;
}

uint8_t DevorizeRanges::defaultDevorizeIndex() const
{
    Lock lock(m_mutex);
    return m_rangeLimits.defaultIndex;
}

uint8_t DevorizeRanges::minimumDevorizeIndex() const
{
    Lock lock(m_mutex);
    return m_rangeLimits.minimumIndex;
}

uint8_t DevorizeRanges::maximumDevorizeIndex() const
{
    Lock lock(m_mutex);
    return m_rangeLimits.maximumIndex;
}

DevorizeRanges::RANGING_MODE DevorizeRanges::autoRanging() const
{
    Lock lock(m_mutex);
    return m_rangingMode;
}

bool DevorizeRanges::isInguardAutoRangingSupported() const
{
    Lock lock(m_mutex);
    return m_isInguardAutoRangingSupported;
}

bool DevorizeRanges::isInguardAutoRangingActive() const
{
    Lock lock(m_mutex);
    return m_rangingMode == INGUARD_AUTO_RANGING;
}

bool DevorizeRanges::isDevorizeAutoRangingActive() const
{
    Lock lock(m_mutex);
    return m_rangingMode == DEVORIZE_AUTO_RANGING;
}

uint8_t DevorizeRanges::rangeCount() const
{
    Lock lock(m_mutex);
    return uint8_t(m_pTable->size());
}

uint8_t DevorizeRanges::devorizeIndexToInguardIndex(uint8_t devorizeIndex) const
{
    Lock lock(m_mutex);
    return uint8_t(m_inguardRangeOffset + devorizeIndex + 1 - m_rangeLimits.minimumIndex);
}

uint8_t DevorizeRanges::inguardIndexToDevorizeIndex(uint8_t inguardIndex) const
{
    Lock lock(m_mutex);
    return uint8_t(inguardIndex - m_inguardRangeOffset - 1 + m_rangeLimits.minimumIndex);
}

uint8_t DevorizeRanges::inguardIndexToDevorizeIndex() const
{
    Lock lock(m_mutex);
    return inguardIndexToDevorizeIndex(m_inguardIndex);
}

void DevorizeRanges::setInguardIndex(uint8_t index)
{
    Lock lock(m_mutex);
    m_inguardIndex = index;
}

void DevorizeRanges::setInguardRangeOffset(uint8_t offset)
{
    Lock lock(m_mutex);
    m_inguardRangeOffset = offset;
}

void DevorizeRanges::setDefaultDevorizeIndex(uint8_t index)
{
    Lock lock(m_mutex);
    m_rangeLimits.defaultIndex = index;
}

void DevorizeRanges::setLimits(uint8_t minimum, uint8_t maximum)
{
    Lock lock(m_mutex);
    m_rangeLimits.minimumIndex = minimum;
    m_rangeLimits.maximumIndex = maximum;
}

void DevorizeRanges::setDevorizeIndex(uint8_t index)
{
    Lock lock(m_mutex);
    selectRow(index);
}

void DevorizeRanges::setRangeFromInguardIndex(uint8_t index)
{
    Lock lock(m_mutex);
    m_inguardIndex = index;
    m_isDevorizeIndexChangePending = false;
}

bool DevorizeRanges::checkPendingDevorizeIndexChange()
{
    Lock lock(m_mutex);
    bool const isPending = m_isDevorizeIndexChangePending;
    m_isDevorizeIndexChangePending = false;
    return isPending;
}

MRESULT DevorizeRanges::enableInguardAutoRanging()
{
    Lock lock(m_mutex);
    if (m_rangingMode == INGUARD_AUTO_RANGING)
        return MR_NO_CHANGE;
    m_rangingMode = INGUARD_AUTO_RANGING;
    m_isDevorizeIndexChangePending = true;
    return MR_PENDING;
}

MRESULT DevorizeRanges::disableInguardAutoRanging()
{
    Lock lock(m_mutex);
    if (m_rangingMode != INGUARD_AUTO_RANGING)
        return MR_NO_CHANGE;
    m_rangingMode = MANUAL_RANGING;
    m_isDevorizeIndexChangePending = true;
    return MR_PENDING;
}

MRESULT DevorizeRanges::setInguardAutoRanging(bool isEnabled)
{
    Lock lock(m_mutex);
    if (!m_isInguardAutoRangingSupported)
        return MR_AUTO_RANGING_NOT_SUPPORTED;
    return isEnabled ? enableInguardAutoRanging() : disableInguardAutoRanging();
}

MRESULT DevorizeRanges::setRangeFromDevorizeIndex(uint8_t index)
{
    Lock lock(m_mutex);
    bool isPending = false;
    switch (m_rangingMode) {
    case INGUARD_AUTO_RANGING:
        // Leaving inguard auto-ranging must reach the inguard even for the same row.
        m_rangingMode = MANUAL_RANGING;
        isPending = true;
        break;
    case MANUAL_RANGING:
        isPending = index != m_devorizeIndex;
        break;
    case DEVORIZE_AUTO_RANGING:
        // The readings choose the row.
        break;
    }
    m_isDevorizeIndexChangePending = isPending;
    if (!isPending)
        return MR_NO_CHANGE;
    selectRow(index);
    return MR_PENDING;
}

MRESULT DevorizeRanges::setDefaultRange(bool isInguardAutoRangingEnabled)
{
    Lock lock(m_mutex);
    MRESULT const rangeResult = setRangeFromDevorizeIndex(m_rangeLimits.defaultIndex);
    if (!(m_isInguardAutoRangingSupported && isInguardAutoRangingEnabled))
        return rangeResult;
    MRESULT const autoResult = enableInguardAutoRanging();
    return rangeResult == MR_PENDING ? MR_PENDING : autoResult;
}

MRESULT DevorizeRanges::setMinimumRange()
{
    Lock lock(m_mutex);
    return setRangeFromDevorizeIndex(m_rangeLimits.minimumIndex);
}

MRESULT DevorizeRanges::setMaximumRange()
{
    Lock lock(m_mutex);
    return setRangeFromDevorizeIndex(m_rangeLimits.maximumIndex);
}

uint8_t DevorizeRanges::findDevorizeIndex(double value) const
{
    Lock lock(m_mutex);
    double const magnitude = std::fabs(value);
    uint8_t index = m_rangeLimits.minimumIndex;
    while (index < m_rangeLimits.maximumIndex && magnitude > fullScaleLimit(index))
        ++index;
    return index;
}

MRESULT DevorizeRanges::findDevorizeIndex(uint8_t& index, double value) const
{
    Lock lock(m_mutex);
    index = findDevorizeIndex(value);
    return index == m_devorizeIndex ? MR_NO_CHANGE : MR_PENDING;
}

MRESULT DevorizeRanges::setRangeFromValue(double value)
{
    Lock lock(m_mutex);
    return setRangeFromDevorizeIndex(findDevorizeIndex(value));
}

MRESULT DevorizeRanges::setRangeAndResolution(double range, double resolution)
{
    Lock lock(m_mutex);
    uint8_t const index = findDevorizeIndex(range);
    double const ratio = range / resolution;
    if (!(ratio >= 1.0))
        return MR_OUTSIDE_LIMITS;
    uint8_t const digits = digitsOf(ratio);
    if (digits < m_resolutionLimits.lowestDigits)
        return MR_RESOLUTION_TOO_SMALL;
    if (digits > m_resolutionLimits.highestDigits)
        return MR_RESOLUTION_TOO_LARGE;
    MRESULT const result = setRangeFromDevorizeIndex(index);
    if (result >= 0) {
        m_inguardIndex = devorizeIndexToInguardIndex(index);
        m_resolution = digits;
    }
    return result;
}

void DevorizeRanges::evaluateRangeLimits(bool isFirst, uint8_t firstMaximum, uint8_t secondMaximum)
{
    Lock lock(m_mutex);
    m_rangeLimits.maximumIndex = isFirst ? firstMaximum : secondMaximum;
    if (m_devorizeIndex > m_rangeLimits.maximumIndex && m_rangingMode == MANUAL_RANGING) {
        setRangeFromDevorizeIndex(m_rangeLimits.maximumIndex);
        m_inguardIndex = devorizeIndexToInguardIndex(m_devorizeIndex);
    }
}

void DevorizeRanges::devorizeAutoRange(double value)
{
    Lock lock(m_mutex);
    devorizeAutoRange(value, m_rangeLimits.minimumIndex, m_rangeLimits.maximumIndex);
}

void DevorizeRanges::devorizeAutoRange(double value, uint8_t from)
{
    Lock lock(m_mutex);
    devorizeAutoRange(value, from, m_rangeLimits.maximumIndex);
}

void DevorizeRanges::devorizeAutoRange(double value, uint8_t from, uint8_t to)
{
    if (!MeasurementStatus::isNotInfinite(value))
        return;
    Lock lock(m_mutex);
    double const magnitude = std::fabs(value);
    uint8_t index = from;
    while (index < to && isOverRange(index, magnitude))
        ++index;
    if (index != m_devorizeIndex) {
        selectRow(index);
        m_isDevorizeIndexChangePending = false;
    }
}

bool DevorizeRanges::isOverRange(uint8_t index, double magnitude) const
{
    Lock lock(m_mutex);
    try {
        return magnitude > row(index).fullScaleLimit();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return false;
    }
}

double DevorizeRanges::readingReach() const
{
    Lock lock(m_mutex);
    return m_readingReach;
}

void DevorizeRanges::setReadingReach(double magnitude)
{
    Lock lock(m_mutex);
    m_readingReach = magnitude;
}

double DevorizeRanges::fullScaleLimit(uint8_t index) const
{
    Lock lock(m_mutex);
    try {
        return row(index).fullScaleLimit();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return 0.0;
    }
}

double DevorizeRanges::fullScaleLimit() const
{
    Lock lock(m_mutex);
    return fullScaleLimit(m_devorizeIndex);
}

double DevorizeRanges::rangeUpperLimit() const
{
    Lock lock(m_mutex);
    return fullScaleLimit(m_devorizeIndex);
}

double DevorizeRanges::rangeAsFactor(uint8_t index) const
{
    Lock lock(m_mutex);
    try {
        DevorizeRange const& range = row(index);
        bool const isCurrent = m_unit.type() == NumericUnit::AMPS_DC || m_unit.type() == NumericUnit::AMPS_RMS;
        if (isCurrent && MathHelpers::approximatelyEqual(range.limit(), RANGE_30A_LIMIT))
            return RANGE_30A_FACTOR;
        return range.rangeAsFactor();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return 0.0;
    }
}

double DevorizeRanges::rangeAsFactor() const
{
    Lock lock(m_mutex);
    return rangeAsFactor(m_devorizeIndex);
}

double DevorizeRanges::defaultRangeAsFactor() const
{
    Lock lock(m_mutex);
    return rangeAsFactor(m_rangeLimits.defaultIndex);
}

double DevorizeRanges::minimumRangeAsFactor() const
{
    Lock lock(m_mutex);
    return rangeAsFactor(m_rangeLimits.minimumIndex);
}

double DevorizeRanges::maximumRangeAsFactor() const
{
    Lock lock(m_mutex);
    return rangeAsFactor(m_rangeLimits.maximumIndex);
}

NumericUnit::UNIT_PREFIX DevorizeRanges::prefix(uint8_t index) const
{
    Lock lock(m_mutex);
    try {
        return row(index).unitPrefix();
    } catch (std::exception const& exception) {
        qDebug() << exception.what();
        return NumericUnit::NO_PREFIX;
    }
}

NumericUnit::UNIT_PREFIX DevorizeRanges::prefix() const
{
    Lock lock(m_mutex);
    return prefix(m_devorizeIndex);
}

NumericUnit DevorizeRanges::unit() const
{
    Lock lock(m_mutex);
    return m_unit;
}

void DevorizeRanges::setUnit(NumericUnit const& unit)
{
    Lock lock(m_mutex);
    m_unit = unit;
}

uint8_t DevorizeRanges::resolutionAsDigits() const
{
    Lock lock(m_mutex);
    return m_resolution;
}

uint8_t DevorizeRanges::defaultResolutionAsDigits() const
{
    Lock lock(m_mutex);
    return m_resolutionLimits.defaultDigits;
}

uint8_t DevorizeRanges::lowestResolutionAsDigits() const
{
    Lock lock(m_mutex);
    return m_resolutionLimits.lowestDigits;
}

uint8_t DevorizeRanges::highestResolutionAsDigits() const
{
    Lock lock(m_mutex);
    return m_resolutionLimits.highestDigits;
}

uint8_t DevorizeRanges::resolutionAsIndex() const
{
    Lock lock(m_mutex);
    return uint8_t(m_resolution - m_resolutionLimits.lowestDigits);
}

MRESULT DevorizeRanges::setResolutionAsDigits(uint8_t digits)
{
    Lock lock(m_mutex);
    if (digits == m_resolution)
        return MR_NO_CHANGE;
    if (digits < m_resolutionLimits.lowestDigits || digits > m_resolutionLimits.highestDigits)
        return MR_INV_PARAM;
    m_resolution = digits;
    return MR_OK;
}

MRESULT DevorizeRanges::setDefaultResolution()
{
    Lock lock(m_mutex);
    return setResolutionAsDigits(m_resolutionLimits.defaultDigits);
}

MRESULT DevorizeRanges::setLowestResolution()
{
    Lock lock(m_mutex);
    return setResolutionAsDigits(m_resolutionLimits.lowestDigits);
}

MRESULT DevorizeRanges::setHighestResolution()
{
    Lock lock(m_mutex);
    return setResolutionAsDigits(m_resolutionLimits.highestDigits);
}

double DevorizeRanges::resolutionAsFactor(uint8_t digits) const
{
    Lock lock(m_mutex);
    try {
        return row(m_devorizeIndex).rangeAsFactor() * MathHelpers::powerOfTen(int8_t(-int(digits)));
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return 0.0;
    }
}

double DevorizeRanges::activeResolutionAsFactor() const
{
    Lock lock(m_mutex);
    return resolutionAsFactor(m_resolution);
}

double DevorizeRanges::defaultResolutionAsFactor() const
{
    Lock lock(m_mutex);
    return resolutionAsFactor(m_resolutionLimits.defaultDigits);
}

double DevorizeRanges::lowestResolutionAsFactor() const
{
    Lock lock(m_mutex);
    return resolutionAsFactor(m_resolutionLimits.lowestDigits);
}

double DevorizeRanges::highestResolutionAsFactor() const
{
    Lock lock(m_mutex);
    return resolutionAsFactor(m_resolutionLimits.highestDigits);
}

MRESULT DevorizeRanges::validateResolutionFactor(uint8_t& digits, uint8_t index, double resolution) const
{
    Lock lock(m_mutex);
    double const ratio = rangeAsFactor(index) / resolution;
    if (!(ratio >= 1.0))
        return MR_INV_PARAM;
    digits = digitsOf(ratio);
    if (digits < m_resolutionLimits.lowestDigits)
        return MR_RESOLUTION_TOO_SMALL;
    if (digits > m_resolutionLimits.highestDigits)
        return MR_RESOLUTION_TOO_LARGE;
    return MR_OK;
}

MRESULT DevorizeRanges::validateResolutionFactor(uint8_t& digits, double resolution) const
{
    Lock lock(m_mutex);
    return validateResolutionFactor(digits, m_devorizeIndex, resolution);
}

MRESULT DevorizeRanges::setResolutionFromValue(double resolution)
{
    Lock lock(m_mutex);
    uint8_t digits = 0;
    MRESULT const result = validateResolutionFactor(digits, resolution);
    return result < 0 ? result : setResolutionAsDigits(digits);
}

Resolution DevorizeRanges::resolution() const
{
    Lock lock(m_mutex);
    return resolution(m_devorizeIndex);
}

Resolution DevorizeRanges::resolution(uint8_t index) const
{
    Lock lock(m_mutex);
    try {
        DevorizeRange const& range = row(index);
        return Resolution(uint8_t(m_resolution + range.decimalPlaceOffset()), range.unitPrefix(),
            range.fullScaleLimit());
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return Resolution();
    }
}

} // namespace Kestrune
