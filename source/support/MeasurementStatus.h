#pragma once

#include "QueuedType.h"

#include <QMetaType>
#include <QString>

#include <string>

namespace Kestrune {

// Readings travel as plain doubles; the ones that are not ordinary numbers
// (overload, underrange, measurement error, no reading) are carried in band
// as reserved values. This names them, classifies a value and maps it into
// the forms the remote languages report.
class MeasurementStatus
{
public:
    enum MEASUREMENT_STATUS : int {
        VALID = 0,
        POSITIVE_OVER_RANGE = 1,
        NEGATIVE_OVER_RANGE = 2,
        UNDER_RANGE = 3,
        MEASUREMENT_ERROR = 4,
        INFINITE = 5,
    };

    MeasurementStatus() = default;
    explicit MeasurementStatus(double value);
    MeasurementStatus(MeasurementStatus const&) = default;
    MeasurementStatus& operator=(MeasurementStatus const&) = default;

    // The status alone decides; the text takes no part.
    bool operator==(MeasurementStatus const& other) const { return m_status == other.m_status; }
    bool operator!=(MeasurementStatus const& other) const { return !(*this == other); }

    void setValid() { m_status = VALID; }
    void setPositiveOverRange() { m_status = POSITIVE_OVER_RANGE; }
    void setNegativeOverRange() { m_status = NEGATIVE_OVER_RANGE; }
    void setUnderRange() { m_status = UNDER_RANGE; }
    void setMeasurementError() { m_status = MEASUREMENT_ERROR; }
    void setInfinite() { m_status = INFINITE; }

    bool isValid() const { return m_status == VALID; }
    bool isPositiveOverRange() const { return m_status == POSITIVE_OVER_RANGE; }
    bool isNegativeOverRange() const { return m_status == NEGATIVE_OVER_RANGE; }
    bool isOverRange() const { return isPositiveOverRange() || isNegativeOverRange(); }
    bool isUnderRange() const { return m_status == UNDER_RANGE; }
    bool isMeasurementError() const { return m_status == MEASUREMENT_ERROR; }
    bool isInfinite() const { return m_status == INFINITE; }

    MEASUREMENT_STATUS status() const { return m_status; }
    void updateInfiniteErrorText(QString const& text) { m_infiniteErrorText = text; }
    void evaluate(double value);

    // Overload, underrange and measurement error are always shown in English.
    QString translateToString() const;
    std::string translateToRemoteString() const;

    static constexpr double scpiOverRange() { return 9.9e37; }
    static constexpr double scpiNan() { return 9.91e37; }
    static constexpr double underRange() { return 2e100; }
    static constexpr double measurementError() { return 3e100; }

    static bool isNotInfinite(double value);
    static bool isNotInfiniteOrZero(double value);
    static bool isOverRange(double value);
    static bool isUnderRange(double value);
    static bool isMeasurementError(double value);
    static bool isScpiNan(double value);
    static double toScpiDecimal(double value);
    static double toScpiDouble(double value);
    static bool is4470Overload(double value);
    static double to4470Double(double value);
    static bool is3458Overload(double value);
    static double to3458Double(double value);

private:
    MEASUREMENT_STATUS m_status = VALID;
    QString m_infiniteErrorText;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::MeasurementStatus::MEASUREMENT_STATUS)
