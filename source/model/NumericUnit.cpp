/*
 * Gives the text of a unit, with an SI prefix or an exponent, and converts temperatures from
 * Celsius and RF levels to and from watts. Power conversions assume a 50 ohm load and go through
 * the RMS voltage where the unit is a voltage or dBuV. Units that a power conversion does not know
 * yield the SCPI not-a-number value.
 */
#include "NumericUnit.h"

#include "MeasurementStatus.h"

#include <QStringList>

#include <cmath>

namespace Kestrune {

namespace {

constexpr double LOAD_OHMS = 50.0;
// Twice the square root of two, which holds for a sine wave.
constexpr double PEAK_TO_PEAK_PER_RMS = 2.8284271247461903;
constexpr double MICROVOLT = 1e-6;
constexpr double MILLIWATT = 0.001;
// ln(10) / 20 to six digits, as the instrument has always used it; the
// dBuV round trip is therefore not exact.
constexpr double DBUV_TO_NEPER = 0.115129;

// This is the Greek letter mu, not U+00B5, so text using the other character does not compare
// equal.
const QChar MICRO_SIGN(0x03BC);

} // namespace

const QString NumericUnit::EXPONENT_STRINGS[] = {
    QStringLiteral("-15"), QStringLiteral("-12"), QStringLiteral("-9"), QStringLiteral("-6"),
    QStringLiteral("-3"), QStringLiteral("+0"), QStringLiteral("+3"), QStringLiteral("+6"),
    QStringLiteral("+9"), QStringLiteral("+12"), QStringLiteral("+15"),
};

// Runs parallel to EXPONENT_STRINGS: "m" and "-3" share an index, and the empty prefix stands
// beside "+0".
const QString NumericUnit::PREFIX_STRINGS[] = {
    QStringLiteral("f"), QStringLiteral("p"), QStringLiteral("n"), QString(MICRO_SIGN),
    QStringLiteral("m"), QString(), QStringLiteral("k"), QStringLiteral("M"),
    QStringLiteral("G"), QStringLiteral("T"), QStringLiteral("P"),
};

const QString NumericUnit::ENGINEERING_UNIT = QStringLiteral("E");

NumericUnit::NumericUnit(UNIT_TYPE type, bool engineering)
    : m_type(type)
    , m_engineering(engineering)
{
}

NumericUnit& NumericUnit::operator=(UNIT_TYPE type)
{
    m_type = type;
    // A prefix left from the earlier unit would otherwise turn V into kV.
    m_prefix = NO_PREFIX;
    m_engineering = false;
    return *this;
}

QString NumericUnit::asString() const
{
    static const QStringList s_unitStrings = {
        QString(),
        QStringLiteral("Hz"),
        QStringLiteral("V"),
        QStringLiteral("V"),
        QStringLiteral("V"),
        QStringLiteral("A"),
        QStringLiteral("A"),
        QStringLiteral("A"),
        QStringLiteral("W"),
        QStringLiteral("dBm"),
        QStringLiteral("dB"),
        QStringLiteral("dB (Rel)"),
        QStringLiteral("dB") + MICRO_SIGN + QStringLiteral("V"),
        QString(QChar(0x2126)),
        QStringLiteral("F"),
        QString(QChar(0x2103)),
        QString(QChar(0x2109)),
        QStringLiteral("K"),
        QStringLiteral("s"),
        QStringLiteral("ppm"),
        QStringLiteral("%"),
        MICRO_SIGN + QStringLiteral("A/A"),
    };
    // The list follows the order of UNIT_TYPE; value() returns an empty string for an index
    // outside it.
    return s_unitStrings.value(m_type);
}

QString NumericUnit::asPrefixedString() const
{
    return PREFIX_STRINGS[tableIndex(m_prefix)] + asString();
}

QString NumericUnit::asPrefixedExponentString() const
{
    return ENGINEERING_UNIT + EXPONENT_STRINGS[tableIndex(m_prefix)];
}

std::size_t NumericUnit::tableIndex(UNIT_PREFIX prefix)
{
    // A prefix from outside the enumeration reads as none.
    return prefix <= PETA ? prefix : NO_PREFIX;
}

int NumericUnit::asExponent(UNIT_PREFIX prefix)
{
    // Each step is a factor of 1000: one place below NO_PREFIX gives -3, two above give 6.
    return 3 * (int(prefix) - int(NO_PREFIX));
}

double NumericUnit::convertFromCelsius(double celsius, UNIT_TYPE type)
{
    switch (type) {
    case FAHRENHEIT:
        return 32.0 + 1.8 * celsius;
    case KELVIN:
        return celsius + 273.15;
    default:
        // Any other type gets the Celsius value back unchanged.
        return celsius;
    }
}

double NumericUnit::convertFromWatts(double watts, UNIT_TYPE type)
{
    // From P = V * V / R: 0.001 W gives about 0.2236 V RMS, which is 0.632 V peak to peak, 0 dBm
    // and about 107 dBuV. Zero watts gives minus infinity in both decibel units.
    const double rmsVolts = std::sqrt(LOAD_OHMS * watts);
    switch (type) {
    case VOLTS_PEAK_TO_PEAK:
        return rmsVolts * PEAK_TO_PEAK_PER_RMS;
    case VOLTS_RMS:
        return rmsVolts;
    case WATTS:
        return watts;
    case DBM:
        return 10.0 * std::log10(watts / MILLIWATT);
    case DBUV:
        return 20.0 * std::log10(rmsVolts / MICROVOLT);
    default:
        return MeasurementStatus::scpiNan();
    }
}

double NumericUnit::convertToWatts(double value, UNIT_TYPE type)
{
    switch (type) {
    case VOLTS_PEAK_TO_PEAK: {
        const double rmsVolts = value / PEAK_TO_PEAK_PER_RMS;
        return rmsVolts * rmsVolts / LOAD_OHMS;
    }
    case VOLTS_RMS:
        // Squaring drops the sign, so 1 V and -1 V both give 0.02 W.
        return value * value / LOAD_OHMS;
    case WATTS:
        return value;
    case DBM:
        // Subtracting 30 moves from milliwatts to watts: 0 dBm gives 10^-3 = 0.001 W.
        return std::pow(10.0, (value - 30.0) / 10.0);
    case DBUV: {
        const double rmsVolts = std::exp(DBUV_TO_NEPER * value) * MICROVOLT;
        return rmsVolts * rmsVolts / LOAD_OHMS;
    }
    default:
        return MeasurementStatus::scpiNan();
    }
}

} // namespace Kestrune
