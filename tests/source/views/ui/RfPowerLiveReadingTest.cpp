// RF power on the main screen, over the whole program as it starts with a
// sensor already plugged in: the sensor's description as the title and its
// 1 mW on the meter in dBm, then in watts.
#include "support/ui/InstrumentFixture.h"

#include "FormattedReading.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "overlays/MeasurementOverlay.h"
#include "primary/RfPowerOperation.h"
#include "rsnrpz_fake.h"
#include "widgets/DigitalMeter.h"

#include <QLabel>

#include <functional>

using namespace Kestrune;
namespace fake = rfsensor::fake;

namespace {

class RfPowerLiveReading : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        fake::reset();
        fake::plug(fake::defaultSensor());
        InstrumentFixture::SetUp();
    }

    QString meterText() const
    {
        auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
        return meter != nullptr ? meter->text() : QString();
    }

    QString unitText() const
    {
        auto* label = shownChild<QLabel>("m_pPrimaryReadingUnits");
        return label != nullptr ? label->text() : QString();
    }

    // The unit beside the reading, on the plain or the math page.
    QString shownUnit() const
    {
        auto* overlay = screen()->findChild<MeasurementOverlay*>();
        return overlay != nullptr ? overlay->primaryReadingUnitAsText().trimmed() : QString();
    }

    static bool unlocked()
    {
        return waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); });
    }

    // RF power with the sensor's 1 mW (0 dBm) on the meter.
    void showRfPower()
    {
        powerOn();
        ASSERT_EQ(FunctionManager::instance()->setRfSensor(), MR_PENDING);
        ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("0.000 0"); })) << meterText().toStdString();
        ASSERT_TRUE(unlocked());
    }
};

} // namespace

TEST_F(RfPowerLiveReading, TheSensorsMilliwattIsShownInDbmAndWatts)
{
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setRfSensor(), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("0.000 0"); })) << meterText().toStdString();
    EXPECT_EQ(unitText(), QStringLiteral("dBm"));
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("PSZ-51, S/N: 100123"));

    ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
    ASSERT_EQ(RfPowerOperation::instance()->setPrimaryUnit(RfPowerOperation::RF_WATTS), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("1.000 0"); })) << meterText().toStdString();
    EXPECT_EQ(unitText(), QStringLiteral("mW"));
}

TEST_F(RfPowerLiveReading, TheSensorsWattsAreShownInDbmOfOneMilliwatt)
{
    const struct
    {
        double watts;
        const char* dbm;
    } readings[] = {{1e-3, "0.000 0"}, {1e-2, "10.000"}, {1e-6, "-30.000"}};
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setRfSensor(), MR_PENDING);
    for (auto const& reading : readings) {
        SCOPED_TRACE(reading.dbm);
        fake::setReading(reading.watts);
        EXPECT_TRUE(waitFor([&] { return meterText() == QLatin1String(reading.dbm); })) << meterText().toStdString();
    }
}

// Relative to a level in decibels the reading is a ratio, shown in dB on the
// meter and in the statistics' texts; the reference level stays a level in
// its unit. A relative reading in watts stays a difference in watts.
TEST_F(RfPowerLiveReading, ARelativeReadingOfALevelIsShownInDecibels)
{
    const struct
    {
        RfPowerOperation::RF_POWER_UNITS unit;
        const char* meter;
        const char* readingUnit;
        const char* referenceUnit;
    } cases[] = {
        {RfPowerOperation::RF_DBM, "99.000", "dB", "dBm"},
        {RfPowerOperation::RF_DBUV, "99.000", "dB", "dB\u03bcV"},
        {RfPowerOperation::RF_WATTS, "1.000 0", "mW", "W"},
    };
    const auto unlocked = [] { return waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }); };
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setRfSensor(), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("0.000 0"); })) << meterText().toStdString();
    RfPowerOperation* rf = RfPowerOperation::instance();
    ASSERT_TRUE(unlocked());
    ASSERT_EQ(rf->setMeasurementMode(RfPowerOperation::READING_RELATIVE), MR_PENDING);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.referenceUnit);
        ASSERT_TRUE(unlocked());
        rf->setPrimaryUnit(c.unit);
        ASSERT_TRUE(waitFor([&] { return meterText() == QLatin1String(c.meter); })) << meterText().toStdString();
        EXPECT_EQ(unitText(), QString::fromUtf8(c.readingUnit));
        const QString statistic = rf->primaryReading()->asFormattedStringWithUnits(rf->primaryReading()->measurement());
        EXPECT_TRUE(statistic.endsWith(QLatin1Char(' ') + QString::fromUtf8(c.readingUnit))) << statistic.toStdString();
        const QString reference = rf->referenceLevelAsFormattedString();
        EXPECT_TRUE(reference.endsWith(QString::fromUtf8(c.referenceUnit))) << reference.toStdString();
    }

    // Absolute again: a level.
    ASSERT_TRUE(unlocked());
    rf->setPrimaryUnit(RfPowerOperation::RF_DBM);
    ASSERT_TRUE(unlocked());
    ASSERT_EQ(rf->setMeasurementMode(RfPowerOperation::READING_ABSOLUTE), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("0.000 0"); })) << meterText().toStdString();
    EXPECT_EQ(unitText(), QStringLiteral("dBm"));
}

// Last Reading takes the power present as the new reference, in relative
// mode too: the reading then is 0 dB against it, and stays so when taken again.
TEST_F(RfPowerLiveReading, LastReadingInRelativeModeTakesThePresentPower)
{
    showRfPower();
    RfPowerOperation* rf = RfPowerOperation::instance();
    ASSERT_EQ(rf->setMeasurementMode(RfPowerOperation::READING_RELATIVE), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("99.000"); })) << meterText().toStdString();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(unlocked());
        ASSERT_EQ(rf->setReferenceLevelFromReading(), MR_PENDING);
        EXPECT_NEAR(rf->referenceLevel(), 0.0, 1e-9);
        EXPECT_EQ(rf->referenceLevelAsFormattedString(), QStringLiteral("0.0000 dBm"));
        ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("0.000 0"); })) << meterText().toStdString();
        EXPECT_EQ(unitText(), QStringLiteral("dB"));
    }
}

// Last Reading right after a change of unit, mode or reference, while the
// reading shown is still one made before it, takes the power present (the
// sensor's 1 mW) and not that reading read under the new settings.
TEST_F(RfPowerLiveReading, LastReadingRightAfterAChangeTakesThePresentPower)
{
    showRfPower();
    RfPowerOperation* rf = RfPowerOperation::instance();
    const struct
    {
        const char* change;
        std::function<MRESULT()> make;
        // Shown once the change is in force; null: not waited for.
        const char* meter;
    } changes[] = {
        {"to watts", [rf] { return rf->setPrimaryUnit(RfPowerOperation::RF_WATTS); }, "1.000 0"},
        {"to relative", [rf] { return rf->setMeasurementMode(RfPowerOperation::READING_RELATIVE); }, nullptr},
        {"to another reference", [rf] { return rf->setReferenceLevel(2e-3); }, nullptr},
    };
    for (auto const& change : changes) {
        SCOPED_TRACE(change.change);
        ASSERT_TRUE(unlocked());
        ASSERT_EQ(change.make(), MR_PENDING);
        EXPECT_EQ(rf->setReferenceLevelFromReading(), MR_PENDING);
        EXPECT_NEAR(rf->referenceLevel(), 1e-3, 1e-9);
        if (change.meter != nullptr) {
            ASSERT_TRUE(waitFor([&] { return meterText() == QLatin1String(change.meter); }))
                << meterText().toStdString();
        }
    }
}

// Math goes on applying in RF power, but its result keeps the reading's unit
// (dB when relative) without a prefix, and the reference level is a level in
// its own unit, never in exponent form.
TEST_F(RfPowerLiveReading, AMathResultKeepsTheDecibelUnitWithoutPrefixOrExponent)
{
    showRfPower();
    MathOperation* math = MathOperation::instance();
    math->setParameterCValue(0.0);
    math->setParameterCActivation(true);
    math->setActivation(true);
    RfPowerOperation* rf = RfPowerOperation::instance();
    // The unit shows before the first reading of the mode; the reading is
    // 99 dB above the default reference of -99 dBm.
    const struct
    {
        RfPowerOperation::RF_POWER_READING_MODE mode;
        const char* unit;
        const char* reading;
    } modes[] = {
        {RfPowerOperation::READING_RELATIVE, "dB", "99.000"},
        {RfPowerOperation::READING_ABSOLUTE, "dBm", "0.000"},
        {RfPowerOperation::READING_RELATIVE, "dB", "99.000"},
    };
    for (auto const& mode : modes) {
        SCOPED_TRACE(mode.unit);
        ASSERT_TRUE(unlocked());
        ASSERT_EQ(rf->setMeasurementMode(mode.mode), MR_PENDING);
        ASSERT_TRUE(waitFor([&] { return shownUnit() == QLatin1String(mode.unit); })) << shownUnit().toStdString();
        ASSERT_TRUE(waitFor([&] { return meterText().startsWith(QLatin1String(mode.reading)); }))
            << meterText().toStdString();
        EXPECT_FALSE(meterText().contains(QLatin1Char('E'))) << meterText().toStdString();
        const QString reference = rf->referenceLevelAsFormattedString();
        EXPECT_FALSE(reference.contains(QLatin1Char('E'))) << reference.toStdString();
        EXPECT_TRUE(reference.endsWith(QStringLiteral(" dBm"))) << reference.toStdString();
    }
    ASSERT_TRUE(unlocked());
    ASSERT_EQ(rf->setReferenceLevelFromReading(), MR_PENDING);
    EXPECT_EQ(rf->referenceLevelAsFormattedString(), QStringLiteral("0.0000 dBm"));
    ASSERT_TRUE(waitFor([&] { return meterText().startsWith(QStringLiteral("0.000")); })) << meterText().toStdString();
    EXPECT_EQ(shownUnit(), QStringLiteral("dB"));
    math->setActivation(false);
}
