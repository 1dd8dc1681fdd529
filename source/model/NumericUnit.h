#pragma once

#include "QueuedType.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace Kestrune {

// The unit of a displayed or reported value: a type, a decimal prefix and
// whether the value is shown with an exponent instead of a prefixed unit.
class NumericUnit
{
public:
    // The value is also the index into the unit text table.
    enum UNIT_TYPE : int8_t {
        NONE = 0,
        HERTZ = 1,
        VOLTS_DC = 2,
        VOLTS_PEAK_TO_PEAK = 3,
        VOLTS_RMS = 4,
        AMPS_DC = 5,
        AMPS_PEAK_TO_PEAK = 6,
        AMPS_RMS = 7,
        WATTS = 8,
        DBM = 9,
        DECIBEL = 10,
        DECIBEL_RELATIVE = 11,
        DBUV = 12,
        OHMS = 13,
        FARADS = 14,
        CELSIUS = 15,
        FAHRENHEIT = 16,
        KELVIN = 17,
        SECONDS = 18,
        PPM = 19,
        PERCENT = 20,
        MICROAMPS_PER_AMP = 21,
    };

    enum UNIT_PREFIX : uint8_t {
        FEMTO = 0,
        PICO = 1,
        NANO = 2,
        MICRO = 3,
        MILLI = 4,
        NO_PREFIX = 5,
        KILO = 6,
        MEGA = 7,
        GIGA = 8,
        TERA = 9,
        PETA = 10,
    };

    static const QString EXPONENT_STRINGS[];
    static const QString PREFIX_STRINGS[];
    static const QString ENGINEERING_UNIT;

    NumericUnit() = default;
    NumericUnit(UNIT_TYPE type, bool engineering);
    NumericUnit(NumericUnit const&) = default;
    NumericUnit& operator=(NumericUnit const&) = default;
    // A bare type: no prefix, no engineering form.
    NumericUnit& operator=(UNIT_TYPE type);

    UNIT_TYPE type() const { return m_type; }
    UNIT_PREFIX prefix() const { return m_prefix; }
    int asIndex() const { return m_type; }
    bool isEngineering() const { return m_engineering; }
    void setType(UNIT_TYPE type) { m_type = type; }
    void setPrefix(UNIT_PREFIX prefix) { m_prefix = prefix; }

    // -1 also counts as no unit.
    bool isNone() const { return m_type == -1 || m_type == NONE; }
    bool isHertz() const { return m_type == HERTZ; }
    bool isVpp() const { return m_type == VOLTS_PEAK_TO_PEAK; }
    bool isVrms() const { return m_type == VOLTS_RMS; }
    bool isDc() const { return m_type == VOLTS_DC || m_type == AMPS_DC; }
    bool isWatts() const { return m_type == WATTS; }
    bool isDbm() const { return m_type == DBM; }
    bool isPower() const { return isWatts() || isDbm(); }
    bool isDecibel() const { return m_type == DECIBEL; }
    bool isTemperature() const { return m_type == CELSIUS || m_type == FAHRENHEIT || m_type == KELVIN; }
    bool isPpm() const { return m_type == PPM; }
    bool isRatio() const { return m_type == PPM || m_type == PERCENT; }

    QString asString() const;
    QString asPrefixedString() const;
    QString asPrefixedExponentString() const;
    static int asExponent(UNIT_PREFIX prefix);
    int prefixAsExponent() const { return asExponent(m_prefix); }

    static double convertFromCelsius(double celsius, UNIT_TYPE type);
    // Power into a 50 ohm load; a type that is not a power gives the
    // "no reading" value.
    static double convertFromWatts(double watts, UNIT_TYPE type);
    static double convertToWatts(double value, UNIT_TYPE type);
    double convertFromCelsius(double celsius) const { return convertFromCelsius(celsius, m_type); }
    double convertFromWatts(double watts) const { return convertFromWatts(watts, m_type); }
    double convertToWatts(double value) const { return convertToWatts(value, m_type); }

private:
    static std::size_t tableIndex(UNIT_PREFIX prefix);

    UNIT_TYPE m_type = NONE;
    UNIT_PREFIX m_prefix = NO_PREFIX;
    bool m_engineering = false;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::NumericUnit)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::NumericUnit::UNIT_TYPE)
