// The RF power function's settings without a sensor: units and their
// reference-level limits, averaging, the reference frequency and the remote
// configure request.
#include "source/model/FunctionManagerFixture.h"

#include "PromptEvent.h"
#include "language/Language.h"
#include "primary/RfPowerOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "support/RecordingScreen.h"
#include "support/FunctionManagerSingletons.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace Kestrune;
using RF = Kestrune::RfPowerOperation;

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

class RfPowerOperationTest : public Testing::FunctionManagerTest
{
protected:
    RF* rf() const { return RF::instance(); }

    void selectRfPower()
    {
        changeAndConfirm([this] { return m_pManager->setRfSensor(); }, FunctionManager::FN_RF_POWER);
    }
};

TEST_F(RfPowerOperationTest, StartsInDbmAbsoluteAtTheLowestLevel)
{
    ASSERT_NE(rf(), nullptr);
    EXPECT_EQ(rf()->primaryUnit(), RF::RF_DBM);
    EXPECT_EQ(rf()->measurementMode(), RF::READING_ABSOLUTE);
    EXPECT_DOUBLE_EQ(rf()->referenceLevel(), -99.0);
    EXPECT_EQ(rf()->remoteFunctionName(), "POW");
    EXPECT_EQ(rf()->rangingTables()->unit().type(), NumericUnit::DBM);
    // Without a sensor the sensor's frequency is not asked for.
    EXPECT_DOUBLE_EQ(rf()->referenceFrequency(), 5e7);
}

TEST_F(RfPowerOperationTest, AUnitChangeKeepsTheLevelsPowerWithinTheNewUnitsLimits)
{
    selectRfPower();
    ASSERT_EQ(rf()->setReferenceLevel(0.0), MR_PENDING);
    QSignalSpy levels(rf(), &RF::rfPowerReferenceLevelChanged);
    QSignalSpy units(rf(), &RF::primaryUnitChanged);

    EXPECT_EQ(rf()->setPrimaryUnit(RF::RF_WATTS), MR_PENDING);
    EXPECT_NEAR(rf()->referenceLevel(), 0.001, 1e-12);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_NEAR(levels.at(0).at(1).toDouble(), 0.001, 1e-12);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units.at(0).at(0).value<NumericUnit::UNIT_TYPE>(), NumericUnit::WATTS);
    EXPECT_EQ(rf()->rangingTables()->unit().type(), NumericUnit::WATTS);
    EXPECT_EQ(rf()->setPrimaryUnit(RF::RF_WATTS), MR_NO_CHANGE);

    // 9,999,700 W is 99.99987 dBm: the level becomes the highest in dBm.
    ASSERT_EQ(rf()->setReferenceLevel(9999700.0), MR_PENDING);
    EXPECT_EQ(rf()->setPrimaryUnit(RF::RF_DBM), MR_PENDING);
    EXPECT_DOUBLE_EQ(rf()->referenceLevel(), 99.0);

    // The lowest dBµV level is about -100 dBm.
    ASSERT_EQ(rf()->setPrimaryUnit(RF::RF_DBUV), MR_PENDING);
    ASSERT_EQ(rf()->setReferenceLevel(6.991), MR_PENDING);
    EXPECT_EQ(rf()->setPrimaryUnit(RF::RF_DBM), MR_PENDING);
    EXPECT_DOUBLE_EQ(rf()->referenceLevel(), -99.0);

    EXPECT_EQ(rf()->setPrimaryUnit(static_cast<RF::RF_POWER_UNITS>(5)), MR_INV_PARAM);
    EXPECT_EQ(rf()->primaryUnit(), RF::RF_DBM);
}

TEST_F(RfPowerOperationTest, AnInactiveUnitChangeIsStoredWithoutSignals)
{
    QSignalSpy units(rf(), &RF::primaryUnitChanged);
    EXPECT_EQ(rf()->setPrimaryUnit(RF::RF_VRMS), MR_OK);
    EXPECT_EQ(rf()->primaryUnit(), RF::RF_VRMS);
    EXPECT_TRUE(units.isEmpty());
}

TEST_F(RfPowerOperationTest, ReferenceLevelsOutsideTheUnitsLimitsAreRefused)
{
    struct Case
    {
        RF::RF_POWER_UNITS unit;
        double level;
        MRESULT result;
    };
    const Case cases[] = {
        {RF::RF_DBM, -100.0, MR_OUTSIDE_LIMITS}, {RF::RF_DBM, 99.0, MR_OK},
        {RF::RF_DBM, NOT_A_NUMBER, MR_OUTSIDE_LIMITS}, {RF::RF_DBUV, 5.0, MR_OUTSIDE_LIMITS},
        {RF::RF_DBUV, 206.988, MR_OK}, {RF::RF_WATTS, 1e-13, MR_OUTSIDE_LIMITS},
        {RF::RF_VRMS, 22358.0, MR_OK}, {RF::RF_VPP, 63241.0, MR_OUTSIDE_LIMITS},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", level " << c.level);
        rf()->setPrimaryUnit(c.unit);
        const double before = rf()->referenceLevel();
        EXPECT_EQ(rf()->setReferenceLevel(c.level), c.result);
        if (c.result < 0) {
            EXPECT_DOUBLE_EQ(rf()->referenceLevel(), before);
        }
    }
}

TEST_F(RfPowerOperationTest, AveragingCountsSelectTheLargestPowerOfTwoNotAbove)
{
    struct Case
    {
        unsigned count;
        uint8_t index;
    };
    const Case cases[] = {{1000, 10}, {40000, 16}, {32768, 16}, {1, 1}, {3, 2}, {0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.count);
        rf()->setMeasurementAverage(c.count);
        EXPECT_EQ(rf()->measurementAverageAsIndex(), c.index);
    }
    EXPECT_EQ(rf()->setMeasurementAverageFromIndex(0), MR_NO_CHANGE);
    ASSERT_EQ(rf()->setMeasurementAverageFromIndex(4), MR_OK);
    EXPECT_EQ(rf()->setMeasurementAverageFromIndex(17), MR_INV_PARAM);
    EXPECT_EQ(rf()->measurementAverageAsIndex(), 4);

    const QList<QString> entries = language::translateList(RF::measurementAverageAsList());
    ASSERT_EQ(entries.size(), 17);
    EXPECT_EQ(entries.first(), "Auto");
    for (int index = 1; index < entries.size(); ++index)
        EXPECT_EQ(entries.at(index), QString::number(RF::convertAverageIndexToCount(uint8_t(index)))) << index;
    EXPECT_EQ(RF::convertCountAverageIndex(512), 10);
    EXPECT_EQ(RF::convertCountAverageIndex(500), 0);
}

TEST_F(RfPowerOperationTest, TheReferenceFrequencyNeedsTheActiveFunctionAndASensor)
{
    EXPECT_EQ(rf()->setReferenceFrequency(2e11), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(rf()->setReferenceFrequency(NOT_A_NUMBER), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(rf()->setReferenceFrequency(-1.0), MR_OUTSIDE_LIMITS);
    QSignalSpy changes(rf(), &RF::referenceFrequencyChanged);
    EXPECT_EQ(rf()->setReferenceFrequency(1e9), MR_NO_CHANGE);
    EXPECT_TRUE(changes.isEmpty());

    selectRfPower();
    EXPECT_EQ(rf()->setReferenceFrequency(1e9), RF::MR_RF_SENSOR_FAILED);
}

TEST_F(RfPowerOperationTest, ModesAndUnitsOutsideTheirListsAreInvalid)
{
    selectRfPower();
    EXPECT_EQ(rf()->setMeasurementMode(static_cast<RF::RF_POWER_READING_MODE>(2)), MR_INV_PARAM);
    EXPECT_EQ(rf()->setMeasurementMode(RF::READING_ABSOLUTE), MR_NO_CHANGE);
    QSignalSpy levels(rf(), &RF::rfPowerReferenceLevelChanged);
    rf()->onToggleReadingType(KeyIndexes());
    EXPECT_EQ(rf()->measurementMode(), RF::READING_RELATIVE);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_TRUE(levels.at(0).at(0).toBool());

    EXPECT_EQ(RF::toUnit(5), static_cast<NumericUnit::UNIT_TYPE>(-1));
    EXPECT_EQ(RF::convertToStringEnum(static_cast<RF::RF_POWER_UNITS>(5)), STR_NULL);
    EXPECT_EQ(RF::convertToStringEnum(RF::READING_RELATIVE), STR_RELATIVE);
    EXPECT_EQ(RF::primaryUnitAsList(), (QList<INTERNATIONAL_STRING>{STR_SK_RF_POWER_DBM, STR_SK_RF_POWER_WATTS,
                                           STR_SK_RF_POWER_VRMS, STR_SK_RF_POWER_V_PK_PK, STR_SK_RF_POWER_DBUV}));
}

TEST_F(RfPowerOperationTest, RemoteConfigureRestoresDbmAbsoluteAndTheLowestLevel)
{
    selectRfPower();
    ASSERT_EQ(rf()->setPrimaryUnit(RF::RF_WATTS), MR_PENDING);
    ASSERT_EQ(rf()->setMeasurementMode(RF::READING_RELATIVE), MR_PENDING);
    ASSERT_EQ(rf()->setReferenceLevel(1.0), MR_PENDING);
    ASSERT_EQ(rf()->setMeasurementAverageFromIndex(3), MR_OK);

    EXPECT_EQ(rf()->reconfigure(10.0, 0.001), MR_OK);
    EXPECT_EQ(rf()->primaryUnit(), RF::RF_DBM);
    EXPECT_EQ(rf()->measurementMode(), RF::READING_ABSOLUTE);
    EXPECT_DOUBLE_EQ(rf()->referenceLevel(), -99.0);
    // Averaging is the sensor's own and stays.
    EXPECT_EQ(rf()->measurementAverageAsIndex(), 3);
}

TEST_F(RfPowerOperationTest, WithoutASensorTheFunctionAsksForOne)
{
    QSignalSpy titles(rf(), &RF::updateScreenTitle);
    Testing::RecordingScreen screen;
    PromptEvent::clearPrompt();
    PromptEvent::attach(&screen);
    auto lastPrompt = [&screen] {
        QCoreApplication::sendPostedEvents(&screen);
        return screen.prompts.isEmpty() ? QStringLiteral("(none)") : screen.prompts.last();
    };
    selectRfPower();
    EXPECT_EQ(lastPrompt(), "Please connect RF power sensor");

    // A sensor arrives: its description is the title and the prompt goes.
    rf()->onRfSensorInitializationComplete(QStringLiteral("PSZ-51, S/N: 100123"));
    EXPECT_EQ(lastPrompt(), "");
    EXPECT_EQ(rf()->moduleIdentity(), "PSZ-51, S/N: 100123");
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last().at(0).toString(), "PSZ-51, S/N: 100123");

    // And goes again.
    rf()->onRfSensorInitializationComplete(QString());
    EXPECT_EQ(lastPrompt(), "Please connect RF power sensor");
    EXPECT_EQ(titles.last().at(0).toString(), "");
    PromptEvent::detach();
}

TEST_F(RfPowerOperationTest, FrequencyTextsScaleToTheirUnit)
{
    EXPECT_EQ(rf()->acDcDifferenceFrequencyAsString(), "50.0 MHz");
    EXPECT_EQ(rf()->terminalsToIlluminate(nullptr), FrontPanelManager::TI_EXT_INTERFACE_CABLE);
    EXPECT_NE(rf()->settingsAdapter(), nullptr);
    EXPECT_EQ(rf()->settingsAdapter(), rf()->settingsAdapter());
}

} // namespace
