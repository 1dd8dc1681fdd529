#include "DisplayNumbers.h"
#include "UiFormatters.h"

#include "language/Language.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

const QString DASH = QString(QChar(0x2013));

QString dashes(int count)
{
    return QString(count, QChar(0x2013));
}

NumericUnit unitOf(NumericUnit::UNIT_TYPE type, NumericUnit::UNIT_PREFIX prefix, bool engineering = false)
{
    NumericUnit unit(type, engineering);
    unit.setPrefix(prefix);
    return unit;
}

// The number locale and decimal point of a language, as the look-and-feel
// settings apply them; English again afterwards.
class UiFormattersTest : public ::testing::Test
{
protected:
    void TearDown() override { useLanguage(QLocale::English, STR_NULL); }

    static void useLanguage(QLocale::Language language, INTERNATIONAL_STRING name)
    {
        QLocale locale(language);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(locale);
        language::setDictionary(name);
    }

    static void useGerman() { useLanguage(QLocale::German, STR_GERMAN); }
};

} // namespace

TEST_F(UiFormattersTest, Placeholders)
{
    EXPECT_EQ(UiFormatters::formatMeasurementAsUnknown(5, '.'), DASH + "." + dashes(5));
    EXPECT_EQ(UiFormatters::formatMeasurementAsUnknown(0, ','), DASH + ",");
    EXPECT_EQ(UiFormatters::formatMeasurementAsZero(3, ','), "0,000");
    EXPECT_EQ(UiFormatters::formatAsMeasurementPlaceHolder('x', 2, '.'), "x.xx");
}

TEST_F(UiFormattersTest, DecimalsAreGroupedInThrees)
{
    struct Case {
        QString text;
        uint8_t decimals;
        QChar point;
        QString grouped;
    };
    const Case cases[] = {
        {"1.2345678", 7, '.', "1.234 567 8"},
        {"1.234567", 6, '.', "1.234 567"},
        {"1.2345", 4, '.', "1.234 5"},
        {"12.345", 3, '.', "12.345"},
        {"-0.00000012", 8, '.', "-0.000 000 12"},
        {"1000,12345", 5, ',', "1000,123 45"},
        {"1000.12345", 5, ',', "1000.12345"},
        {DASH + "." + dashes(5), 5, '.', DASH + "." + dashes(3) + " " + dashes(2)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(UiFormatters::mergeSpacesIntoFormattedValue(c.text, c.decimals, c.point), c.grouped) << c.text.toStdString();
}

TEST_F(UiFormattersTest, DigitalMeterTextOfEveryStatus)
{
    struct Case {
        double value;
        Resolution resolution;
        NumericUnit unit;
        MeasurementStatus::MEASUREMENT_STATUS status;
        QString english;
        QString german;
    };
    NumericUnit const volts = unitOf(NumericUnit::VOLTS_DC, NumericUnit::NO_PREFIX);
    NumericUnit const millivolts = unitOf(NumericUnit::VOLTS_DC, NumericUnit::MILLI);
    const Case cases[] = {
        {1.2345678, Resolution(7), volts, MeasurementStatus::VALID, "1.234 567 8", "1,234 567 8"},
        {1.2345678, Resolution(6), volts, MeasurementStatus::VALID, "1.234 568", "1,234 568"},
        {-1000.0, Resolution(4), volts, MeasurementStatus::VALID, "-1000.000 0", "-1000,000 0"},
        {0.12345678, Resolution(5), millivolts, MeasurementStatus::VALID, "123.456 78", "123,456 78"},
        {0.5, Resolution(2), volts, MeasurementStatus::VALID, "0.50", "0,50"},
        {9.9e37, Resolution(7), volts, MeasurementStatus::POSITIVE_OVER_RANGE, "+ Over Range", "+ Over Range"},
        {-9.9e37, Resolution(7), volts, MeasurementStatus::NEGATIVE_OVER_RANGE, "- Over Range", "- Over Range"},
        {MeasurementStatus::underRange(), Resolution(7), volts, MeasurementStatus::UNDER_RANGE, "Under Range",
            "Under Range"},
        {MeasurementStatus::measurementError(), Resolution(7), volts, MeasurementStatus::MEASUREMENT_ERROR,
            "Meas. Error", "Meas. Error"},
        {MeasurementStatus::scpiNan(), Resolution(5), volts, MeasurementStatus::INFINITE,
            DASH + "." + dashes(3) + " " + dashes(2), DASH + "," + dashes(3) + " " + dashes(2)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.english.toStdString());
        MeasurementStatus status(c.value);
        ASSERT_EQ(status.status(), c.status);
        EXPECT_EQ(UiFormatters::spacedFormattedMeasurementString(status, c.value, c.resolution, c.unit, '.'), c.english);
        useGerman();
        EXPECT_EQ(UiFormatters::spacedFormattedMeasurementString(status, c.value, c.resolution, c.unit, ','), c.german);
        TearDown();
    }
}

TEST_F(UiFormattersTest, NumberWithUnit)
{
    struct Case {
        double value;
        NumericUnit unit;
        uint8_t extraDecimals;
        uint8_t decimals;
        QString text;
    };
    const Case cases[] = {
        {0.0015, unitOf(NumericUnit::VOLTS_DC, NumericUnit::MILLI), 1, 3, "1,5000 mV"},
        {1500.0, unitOf(NumericUnit::VOLTS_DC, NumericUnit::KILO, true), 0, 3, "1,500E+3 V"},
        {12.0, unitOf(NumericUnit::PERCENT, NumericUnit::NO_PREFIX), 0, 1, "12,0 %"},
        {9.9e37, unitOf(NumericUnit::VOLTS_DC, NumericUnit::NO_PREFIX), 0, 3, "+ Over Range"},
        {MeasurementStatus::scpiNan(), unitOf(NumericUnit::VOLTS_DC, NumericUnit::NO_PREFIX), 2, 3, DASH + "," + dashes(3)},
    };
    // The number takes the user's decimal point, as the placeholder does.
    useGerman();
    for (Case const& c : cases)
        EXPECT_EQ(UiFormatters::formatMeasurementString(c.value, c.unit, c.extraDecimals, Resolution(c.decimals), ','),
            c.text);

    EXPECT_EQ(UiFormatters::formatMeasurementString(12.5, 2, "Hz", ','), "12,50 Hz");
    EXPECT_EQ(UiFormatters::formatMeasurementString(MeasurementStatus::scpiNan(), 2, "Hz", ','), DASH + "," + dashes(2));
    EXPECT_EQ(UiFormatters::formatMeasurementString(MeasurementStatus::underRange(), 2, "Hz", ','), "Under Range");
}

TEST_F(UiFormattersTest, InputDelays)
{
    struct Case {
        double seconds;
        QString text;
    };
    const Case cases[] = {
        {0.0, "0 s"},
        {1e-17, "0 s"},
        {2.5, "2.50 s"},
        {1.999, "2.00 s"},
        {1.0, "1.00 s"},
        {10.999, "11.00 s"},
        {12.25, "12.3 s"},
        {11.96, "12.0 s"},
        {65000.04, "65000.0 s"},
        {100000.26, "100000.3 s"},
        {0.25, "250 ms"},
        {0.0014, "1 ms"},
        {0.0004, ""},
        {-1.0, ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(UiFormatters::inputDelayAsFormattedString(c.seconds), c.text) << c.seconds;
}

TEST_F(UiFormattersTest, Constants)
{
    EXPECT_EQ(UiFormatters::SPACE_SYMBOL, QChar(' '));
    EXPECT_EQ(UiFormatters::SPACE_STR, " ");
    EXPECT_EQ(UiFormatters::SECOND_, "s");
    EXPECT_EQ(UiFormatters::ZERO_SECONDS, "0 s");
}

// Exponents as the instrument writes them, with the mantissa's decimals kept.
TEST_F(UiFormattersTest, ExponentNumbersInTheInstrumentsNotation)
{
    const auto exponent = &DisplayNumbers::exponent;
    const auto general = &DisplayNumbers::significant;
    const struct
    {
        QString (*format)(double, int);
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {exponent, 525.0, 8, "5.25000000E+2"},
        {exponent, 1.99999999e15, 8, "1.99999999E+15"},
        {exponent, -2.5e-7, 3, "-2.500E-7"},
        {exponent, 123456.7, 3, "1.235E+5"},
        {exponent, 0.0, 2, "0.00E+0"},
        {general, 0.25, 6, "0.25"},
        {general, 1e-5, 6, "1E-5"},
        {general, 1234567.0, 6, "1.23457E+6"},
        {general, -2.5e-12, 3, "-2.5E-12"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.format(c.value, c.digits), QString::fromLatin1(c.text)) << c.value;
}
