/*
 * Checks how a formatter turns a raw value and a range-row index into a status, a grouped number
 * text and a prefixed unit. The first fixture catches what the formatter sends out through signal
 * spies on the UI manager, or reads the returned texts directly. The second runs on a function
 * manager, because the math settings live there, and looks at returned readings. In both, the
 * formatter works on a range table that the test also changes directly, so the row and resolution
 * in force carry over from one call to the next.
 */
#include "FormattedReading.h"

#include "FunctionManagerFixture.h"
#include "MathOperation.h"
#include "UiManager.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/LookAndFeel.h"

#include <QSignalSpy>

#include <memory>

using namespace Kestrune;

namespace {

const QString DASH = QString(QChar(0x2013));

QString dashes(int count)
{
    return QString(count, QChar(0x2013));
}

// The signals the main screen receives through the UI manager's relay.
class FormattedReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both instance pointers refer to fixture members and are set before the formatter is
        // created; TearDown clears them only once the formatter is gone.
        LookAndFeel::m_pInstance = &m_lookAndFeel;
        UiManager::m_pInstance = &m_uiManager;
        m_pRanges.reset(dcvRangeFactory());
        m_pReading.reset(FormattedReading::createPrimary(m_pRanges.get()));
    }

    void TearDown() override
    {
        m_pReading.reset();
        UiManager::m_pInstance = nullptr;
        LookAndFeel::m_pInstance = nullptr;
    }

    struct Shown {
        MeasurementStatus::MEASUREMENT_STATUS status;
        QString text;
        QString unit;
    };

    // Takes the newest emission out of the spy and unpacks its arguments in the order status,
    // text, unit. The spy must hold at least one emission, since takeLast() on an empty list is
    // invalid. With one emission waiting, count() is back at 0 afterwards, which later count
    // checks rely on.
    static Shown shown(QSignalSpy& spy)
    {
        QList<QVariant> const arguments = spy.takeLast();
        return {arguments.at(0).value<MeasurementStatus::MEASUREMENT_STATUS>(), arguments.at(1).toString(),
            arguments.at(2).value<NumericUnit>().asPrefixedString()};
    }

    LookAndFeel m_lookAndFeel;
    UiManager m_uiManager;
    // Declared before m_pReading, so it is destroyed after it: the formatter is given only a raw
    // pointer to this table.
    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<FormattedReading> m_pReading;
};

} // namespace

TEST_F(FormattedReadingTest, ShowsDashesUntilTheFirstReading)
{
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);
    QSignalSpy secondary(&m_uiManager, &UiManager::secondaryFormattedReadingChanged);
    m_pReading->redisplayMeasurement();
    ASSERT_EQ(relayed.count(), 1);
    // The default 1 kV range shows four decimals.
    Shown const first = shown(relayed);
    EXPECT_EQ(first.status, MeasurementStatus::INFINITE);
    // One dash, the point, then 3 + 1 dashes: the dashes are grouped by three like the digits of a
    // number.
    EXPECT_EQ(first.text, DASH + "." + dashes(3) + " " + dashes(1));
    EXPECT_EQ(first.unit, "V");
    EXPECT_EQ(secondary.count(), 0);

    std::unique_ptr<FormattedReading> pSecondary(FormattedReading::createSecondary(m_pRanges.get()));
    // A secondary reading goes out on its own signal. The primary spy stays at 0 because shown()
    // already took its one emission.
    pSecondary->displayMeasurement(1.0, 15);
    EXPECT_EQ(secondary.count(), 1);
    EXPECT_EQ(relayed.count(), 0);
}

TEST_F(FormattedReadingTest, FixedRangeShowsTheReportedRange)
{
    struct Case {
        double value;
        uint8_t devorizeIndex;
        MeasurementStatus::MEASUREMENT_STATUS status;
        QString text;
        QString unit;
    };
    // The rows share one formatter, so their order matters. With the default resolution, row 15
    // shows seven decimals and each row above it one fewer, down to four on row 18. Row 14 shows
    // millivolts: 0.12345678 V becomes 123.456 78 mV. The reserved values at the end pass index 14
    // but still expect V, which tells a kept range from a switched one.
    const Case cases[] = {
        {0.12345678, 14, MeasurementStatus::VALID, "123.456 78", "mV"},
        {1.2345678, 15, MeasurementStatus::VALID, "1.234 567 8", "V"},
        {1.2345678, 16, MeasurementStatus::VALID, "1.234 568", "V"},
        {-12.345678, 16, MeasurementStatus::VALID, "-12.345 678", "V"},
        {0.1, 16, MeasurementStatus::VALID, "0.100 000", "V"},
        {123.45678, 17, MeasurementStatus::VALID, "123.456 78", "V"},
        {1000.0, 18, MeasurementStatus::VALID, "1000.000 0", "V"},
        // Reserved values keep the range in force (the 1 kV range of the row before).
        {9.9e37, 14, MeasurementStatus::POSITIVE_OVER_RANGE, "+ Over Range", "V"},
        {-9.9e37, 14, MeasurementStatus::NEGATIVE_OVER_RANGE, "- Over Range", "V"},
        {MeasurementStatus::underRange(), 14, MeasurementStatus::UNDER_RANGE, "Under Range", "V"},
        {MeasurementStatus::measurementError(), 14, MeasurementStatus::MEASUREMENT_ERROR, "Meas. Error", "V"},
        {MeasurementStatus::scpiNan(), 14, MeasurementStatus::INFINITE, DASH + "." + dashes(3) + " " + dashes(1), "V"},
    };
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_pReading->displayMeasurement(c.value, c.devorizeIndex);
        // One call gives exactly one emission, reserved values included; shown() then empties the
        // spy for the next row.
        ASSERT_EQ(relayed.count(), 1);
        Shown const s = shown(relayed);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.unit, c.unit);
        // The raw value is kept even when a message is shown. The comparison also requires
        // scpiNan() to be an ordinary number, as a real NaN never equals itself.
        EXPECT_DOUBLE_EQ(m_pReading->measurement(), c.value);
    }
}

TEST_F(FormattedReadingTest, EveryRangeAtEveryResolution)
{
    // Decimal places = digits + the row's offset (0, -1, -2, -3 above the 200 mV row's -2).
    struct Row {
        uint8_t index;
        double value;
        int offset;
    };
    // Row 18 at 4 digits gives 4 - 3 = 1 decimal, "1000.0"; row 14 at 8 digits gives 8 - 2 = 6,
    // "100.000000".
    const Row rows[] = {{14, 0.1, -2}, {15, 1.0, 0}, {16, 10.0, -1}, {17, 100.0, -2}, {18, 1000.0, -3}};
    for (uint8_t digits = 4; digits <= 8; ++digits) {
        m_pRanges->setResolutionAsDigits(digits);
        for (Row const& row : rows) {
            Reading const reading = m_pReading->asFormattedReading(row.value, row.index);
            int const decimals = digits + row.offset;
            // Row 14 is written in millivolts, so 0.1 V is expected as 100.
            QString const number = QString::number(row.index == 14 ? 100.0 : row.value, 'f', decimals);
            // The grouping spaces are removed from a copy, because remove() edits the string in
            // place. The casts to int make the message print numbers instead of characters.
            EXPECT_EQ(QString(reading.text).remove(QLatin1Char(' ')), number) << int(digits) << " digits, row " << int(row.index);
            EXPECT_TRUE(reading.status.isValid());
        }
    }
}

TEST_F(FormattedReadingTest, RangeAndResolutionChangesReformat)
{
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);
    m_pReading->displayMeasurement(1.2345678, 16);
    EXPECT_EQ(shown(relayed).text, "1.234 568");

    // One digit more turns six decimals into seven. The new text ends in 567 8, not 568 0, so it
    // is formatted from the stored value and not from the rounded text.
    m_pRanges->setResolutionAsDigits(8);
    m_pReading->redisplayMeasurement();
    Shown const finer = shown(relayed);
    EXPECT_EQ(finer.status, MeasurementStatus::VALID);
    EXPECT_EQ(finer.text, "1.234 567 8");

    // New ranges start again from dashes.
    std::unique_ptr<DevorizeRanges> pOther(dcvRangeFactory());
    m_pReading->setRanges(pOther.get());
    EXPECT_EQ(shown(relayed).status, MeasurementStatus::INFINITE);
    EXPECT_EQ(m_pReading->ranges(), pOther.get());
    // The new table has its own resolution: the 8 digits set on the first one would give eight
    // decimals here, not seven.
    m_pReading->displayMeasurement(1.2345678, 15);
    EXPECT_EQ(shown(relayed).text, "1.234 567 8");
    // pOther is destroyed at the end of this test, before the fixture's formatter, so the
    // formatter must be pointed back at the fixture's table.
    m_pReading->setRanges(m_pRanges.get());
}

TEST_F(FormattedReadingTest, InguardAutoRangingFollowsTheReportedRange)
{
    m_pRanges->enableInguardAutoRanging();
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);
    m_pReading->displayMeasurement(1.2345678, 16);
    EXPECT_EQ(shown(relayed).text, "1.234 568");
    // The reported row alone changes the range: 0.0123 V on row 14 becomes 12.3 mV with five
    // decimals.
    m_pReading->displayMeasurement(0.0123, 14);
    Shown const low = shown(relayed);
    EXPECT_EQ(low.text, "12.300 00");
    EXPECT_EQ(low.unit, "mV");
}

// A reading still on its way when the function changed names a row of the
// function before: the new function neither shows it nor takes its row.
TEST_F(FormattedReadingTest, AReadingOnARowTheseRangesDoNotHaveIsNotShown)
{
    std::unique_ptr<DevorizeRanges> pTemperature(temperatureRangeFactory());
    m_pReading->setRanges(pTemperature.get());
    // Created after setRanges(), so the dashes sent by that call are not counted.
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);

    m_pReading->displayMeasurement(525.0, 18);
    EXPECT_EQ(relayed.count(), 0);
    EXPECT_EQ(pTemperature->devorizeIndex(), 0);

    m_pReading->displayMeasurement(24.994, 0);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(shown(relayed).status, MeasurementStatus::VALID);
    EXPECT_DOUBLE_EQ(m_pReading->measurement(), 24.994);
    m_pReading->setRanges(m_pRanges.get());
}

TEST_F(FormattedReadingTest, TextsWithUnits)
{
    // This text has no grouping spaces. The call also moves the table, from the default 1 kV row
    // to row 15, which fits 1.5.
    EXPECT_EQ(m_pReading->asFormattedString(1.5), "1.5000000 V");
    EXPECT_EQ(m_pRanges->devorizeIndex(), 15);
    EXPECT_EQ(m_pReading->asFormattedString(9.9e37), "+ Over Range");

    m_pRanges->setRangeFromDevorizeIndex(17);
    // Here the row set by hand stays in force: 1.5 is written with the five decimals of row 17.
    EXPECT_EQ(m_pReading->asFormattedStringWithUnits(1.5), "1.500 00 V");
    // With inguard auto-ranging the value picks its range first.
    m_pRanges->enableInguardAutoRanging();
    EXPECT_EQ(m_pReading->asFormattedStringWithUnits(0.0015), "1.500 00 mV");
    EXPECT_EQ(m_pRanges->devorizeIndex(), 12 + 2);
}

TEST_F(FormattedReadingTest, ScanRatioShowsAPlainNumber)
{
    QSignalSpy relayed(&m_uiManager, &UiManager::primaryFormattedReadingChanged);
    m_pReading->setScanRatio(true);
    EXPECT_EQ(shown(relayed).status, MeasurementStatus::INFINITE);
    // Shown in engineering form: 500.000 00 E-3, without a unit.
    Reading const ratio = m_pReading->asFormattedReading(0.5, 16);
    EXPECT_EQ(ratio.text, "500.000 00");
    EXPECT_TRUE(ratio.unit.isEngineering());
    EXPECT_EQ(ratio.unit.asPrefixedExponentString(), "E-3");
    EXPECT_TRUE(ratio.unit.isNone());
    // Setting the same state again sends nothing; only a change restarts from dashes.
    m_pReading->setScanRatio(true);
    EXPECT_EQ(relayed.count(), 0);
}

// Math needs the function manager's math operation.
class FormattedReadingMathTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        // The base class creates the function manager, so it runs before the math operation is
        // fetched. TearDown goes the other way round and destroys the formatter before the
        // manager.
        FunctionManagerTest::SetUp();
        LookAndFeel::m_pInstance = &m_lookAndFeel;
        m_pMath = MathOperation::instance();
        m_pRanges.reset(dcvRangeFactory());
        m_pReading = std::make_unique<FormattedReading>(m_pRanges.get());
        m_pRanges->setRangeFromDevorizeIndex(16);
    }

    void TearDown() override
    {
        m_pReading.reset();
        LookAndFeel::m_pInstance = nullptr;
        FunctionManagerTest::TearDown();
    }

    LookAndFeel m_lookAndFeel;
    MathOperation* m_pMath = nullptr;
    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<FormattedReading> m_pReading;
};

TEST_F(FormattedReadingMathTest, OffsetAloneScalesFromTheFullScale)
{
    m_pMath->setActivation(true);
    m_pMath->setParameterCValue(0.5);
    m_pMath->setParameterCActivation(true);
    // Called after the math settings are complete; the tests below repeat it after each later
    // change before they format again.
    m_pReading->setMathAndScanRatio(false);

    // 20.2 - 0.5 needs the 99.9 row, whatever the reading; the result keeps
    // the reading's own six decimals and is written in volts, no exponent.
    Reading const reading = m_pReading->asFormattedReading(1.5, 16);
    EXPECT_EQ(reading.text, "1.500 000");
    EXPECT_FALSE(reading.unit.isEngineering());
    EXPECT_EQ(reading.unit.type(), NumericUnit::VOLTS_DC);
}

TEST_F(FormattedReadingMathTest, ScaleFactorFollowsTheReading)
{
    m_pMath->setActivation(true);
    m_pMath->setParameterMValue(2.0);
    m_pMath->setParameterMActivation(true);
    m_pReading->setMathAndScanRatio(false);
    m_pReading->displayMeasurement(1.5, 16);
    // The value is formatted as given, not multiplied by M: 1.5 stays 1.5. What changes is the
    // resolution, seven decimals where row 16 without math shows six.
    EXPECT_EQ(m_pReading->asFormattedReading(1.5, 16).text, "1.500 000 0");
}

TEST_F(FormattedReadingMathTest, PercentConversionShowsPercent)
{
    m_pMath->setActivation(true);
    m_pMath->setMathReference(MathOperation::PERCENT);
    m_pMath->setUnitActivation(true);
    m_pReading->setMathAndScanRatio(false);
    Reading const reading = m_pReading->asFormattedReading(12.5, 16);
    EXPECT_EQ(reading.unit.asPrefixedString(), "%");
    EXPECT_EQ(reading.text, "12.500 000");

    m_pMath->setMathReference(MathOperation::DBM_600_OHM);
    m_pReading->setMathAndScanRatio(false);
    EXPECT_EQ(m_pReading->asFormattedReading(12.5, 16).unit.type(), NumericUnit::DBM);
    m_pMath->setMathReference(MathOperation::DB_UNITY);
    m_pReading->setMathAndScanRatio(false);
    EXPECT_EQ(m_pReading->asFormattedReading(12.5, 16).unit.type(), NumericUnit::DECIBEL);

    // With math off the unit is volts again, although the dB reference is still set.
    m_pMath->setActivation(false);
    m_pReading->setMathAndScanRatio(false);
    EXPECT_EQ(m_pReading->asFormattedReading(12.5, 16).unit.type(), NumericUnit::VOLTS_DC);
}

// A nulled reading on the 1000 V range: the result is written in the prefix
// of its own size with the resolution of its range, not in kilovolts.
TEST_F(FormattedReadingMathTest, NulledResultsKeepTheirOwnPrefix)
{
    m_pRanges->setRangeFromDevorizeIndex(m_pRanges->findDevorizeIndex(1000.0));
    m_pMath->setActivation(true);
    m_pMath->setParameterCValue(1.0);
    m_pMath->setParameterCActivation(true);
    m_pReading->setMathAndScanRatio(false);
    // Four decimals in volts are steps of 0.1 mV, and each prefix keeps that step: -0.0123 V is
    // -12.3 mV with one decimal, 1049 V is 1.049 kV with seven. Zero and 1e-16, far below one
    // step, stay in plain volts.
    const struct {
        double result;
        char const* text;
        NumericUnit::UNIT_PREFIX prefix;
        char const* statistic;
    } rows[] = {
        {1.0, "1.000 0", NumericUnit::NO_PREFIX, "1.000 0 V"},
        {0.0, "0.000 0", NumericUnit::NO_PREFIX, "0.000 0 V"},
        {1e-16, "0.000 0", NumericUnit::NO_PREFIX, "0.000 0 V"},
        {-0.0123, "-12.3", NumericUnit::MILLI, "-12.3 mV"},
        {999.5, "999.500 0", NumericUnit::NO_PREFIX, "999.500 0 V"},
        {1049.0, "1.049 000 0", NumericUnit::KILO, "1.049 000 0 kV"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.result);
        // The index passed is 0, yet the decimals follow the 1000 V range selected at the start.
        const Reading reading = m_pReading->asFormattedReading(row.result, 0);
        EXPECT_EQ(reading.text, QString::fromUtf8(row.text));
        EXPECT_EQ(reading.unit.prefix(), row.prefix);
        EXPECT_EQ(m_pReading->asFormattedStringWithUnits(row.result), QString::fromUtf8(row.statistic));
    }
}
