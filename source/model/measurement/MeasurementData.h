#pragma once

#include "MeasurementStatus.h"

#include <array>
#include <cstdint>

namespace Kestrune {

// One value of a processed reading, and whether a processor set it.
class MeasurementValue
{
public:
    void setValue(double value)
    {
        m_value = value;
        m_isSet = true;
    }
    double value() const { return m_value; }
    bool isSet() const { return m_isSet; }

private:
    double m_value = MeasurementStatus::scpiNan();
    bool m_isSet = false;
};

// The time word of a reading as the inguard sent it; the queue decodes it.
class MeasurementTimestamp
{
public:
    void setTimestamp(unsigned long long timestamp)
    {
        m_timestamp = timestamp;
        m_isSet = true;
    }
    unsigned long long timestamp() const { return m_timestamp; }
    bool isSet() const { return m_isSet; }

private:
    unsigned long long m_timestamp = 0;
    bool m_isSet = false;
};

// A reading after its function's processing: the raw values as received,
// the primary value after conversion and math, an optional secondary value
// and the time word. A default record is the answer to a message kind that
// the function does not take.
struct MeasurementData
{
    enum VALUE_INDEX {
        PRIMARY = 0,
        SECONDARY = 1,
    };

    double rawPrimary = 0.0;
    double rawSecondary = 0.0;
    std::array<MeasurementValue, 4> values;
    MeasurementTimestamp timestamp;
};

} // namespace Kestrune
