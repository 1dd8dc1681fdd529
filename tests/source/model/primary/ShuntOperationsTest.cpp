#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "StoredFiles.h"
#include "UiRangeHelpers.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "primary/AciShuntOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/ShuntAdapters.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/ShuntPropertyList.h"

#include <QSignalSpy>

#include <cerrno>

using namespace Kestrune;

namespace {

ShuntData shunt(QString const& asset, double maximumCurrent)
{
    ShuntData data;
    data.AssetNumber = asset;
    data.Manufacturer = QStringLiteral("Maker");
    data.Model = QStringLiteral("M");
    data.SerialNumber = asset;
    data.ResistanceValue = 0.01;
    data.MaximumCurrent = maximumCurrent;
    return data;
}

class ShuntOperationsTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        // The list exists before the manager, as in the program.
        ShuntPropertyList::m_pInstance = new ShuntPropertyList;
        FunctionManagerTest::SetUp();
    }

    void TearDown() override
    {
        FunctionManagerTest::TearDown();
        delete ShuntPropertyList::m_pInstance;
        ShuntPropertyList::m_pInstance = nullptr;
    }

    static DciShuntOperation* dci() { return DciShuntOperation::instance(); }
    static AciShuntOperation* aci() { return AciShuntOperation::instance(); }
    static ShuntPropertyList* shunts() { return ShuntPropertyList::m_pInstance; }

    void enable(FunctionManager::FUNCTION fn)
    {
        changeAndConfirm([this, fn] { return fn == FunctionManager::FN_DCI_SHUNT ? m_pManager->setDciShunt()
                                                                                 : m_pManager->setAciShunt(); },
                         fn);
        m_pInguard->takeEvents();
    }

    static DevorizeRanges* secondaryRanges(ShuntOperation* pOperation)
    {
        return pOperation->secondaryReading()->ranges();
    }
};

} // namespace

TEST_F(ShuntOperationsTest, IdentityListsAndAdapters)
{
    ASSERT_NE(dci(), nullptr);
    ASSERT_NE(aci(), nullptr);
    EXPECT_EQ(dci()->remoteFunctionName(), "XCUR");
    EXPECT_EQ(aci()->remoteFunctionName(), "XCUR:AC");
    EXPECT_EQ(dci()->rangeLabelsList(), UiRangeHelpers::dciShuntVoltageRangeList());
    EXPECT_EQ(aci()->rangeLabelsList(), UiRangeHelpers::aciShuntVoltageRangeList());
    EXPECT_NE(dci()->acquisitionSettings(), nullptr);
    EXPECT_EQ(aci()->acquisitionSettings(), nullptr);
    EXPECT_EQ(aci()->settings()->secondaryType(), AcSettings::SECONDARY_VOLTAGE);
    EXPECT_EQ(aci()->settings()->secondaryReadingAsList().first(), STR_SK_SHUNT_VOLTAGE);
    EXPECT_EQ(AciShuntSettings::convertToStringEnum(AcSettings::SECONDARY_VOLTAGE), STR_SK_SHUNT_VOLTAGE);
    EXPECT_EQ(AciShuntSettings::convertToStringEnum(AcSettings::SECONDARY_TYPE(9)), STR_NULL);
    EXPECT_TRUE(dci()->isOnlyImmediateShunt());

    SelectShuntAdapter* pSelect = dci()->selectShuntDataSettings();
    ASSERT_NE(pSelect, nullptr);
    EXPECT_EQ(dci()->selectShuntDataSettings(), pSelect);
    QSignalSpy reset(pSelect, &QAbstractItemModel::modelReset);
    ASSERT_EQ(shunts()->validateAndAddProperties(shunt("A", 5.0)), MR_OK);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(dci()->isOnlyImmediateShunt());

    QSignalSpy pointsReset(aci()->shuntAcDcDifferenceModel(), &QAbstractItemModel::modelReset);
    ASSERT_EQ(shunts()->validateAndAddAcDcDifference({1e3, 5.0}), MR_OK);
    EXPECT_EQ(pointsReset.count(), 1);
    EXPECT_EQ(aci()->settingsAdapter()->settings(), aci()->settings());
    EXPECT_NE(aci()->editAcDcDifferenceModel(), nullptr);
    EXPECT_NE(aci()->insertNewAcDcDifferencesModel(), nullptr);
    EXPECT_NE(dci()->dciShuntSettings(), nullptr);
    EXPECT_NE(dci()->editShuntSettings(), nullptr);
}

TEST_F(ShuntOperationsTest, TheDisplayedCurrentRangeFollowsTheSelectedShunt)
{
    ASSERT_EQ(shunts()->validateAndAddProperties(shunt("A", 1.0)), MR_OK);
    ASSERT_EQ(shunts()->validateAndAddProperties(shunt("B", 150.0)), MR_OK);
    for (auto* pOperation : {static_cast<ShuntOperation*>(dci()), static_cast<ShuntOperation*>(aci())}) {
        DevorizeRanges* pDisplay = pOperation->primaryDisplayRanges();
        DevorizeRanges* pVoltage = pOperation->rangingTables();
        const uint8_t voltageRow = pVoltage->devorizeIndex();
        for (int index : {1, 2, 0}) {
            ASSERT_EQ(shunts()->setSelectedShuntIndex(index), MR_OK);
            pOperation->setShuntDisplayRange();
            const double maximum = shunts()->selectedProperties().MaximumCurrent;
            const uint8_t row = pDisplay->devorizeIndex();
            if (row < pDisplay->maximumDevorizeIndex()) {
                EXPECT_GE(pDisplay->fullScaleLimit(row), maximum) << index;
            }
            if (row > pDisplay->minimumDevorizeIndex()) {
                EXPECT_LT(pDisplay->fullScaleLimit(row - 1), maximum) << index;
            }
            EXPECT_EQ(pVoltage->devorizeIndex(), voltageRow);
        }
    }
}

// On a card that takes no more bytes a configured range would be gone at
// the next start: it is refused and the tables stay as they were.
TEST_F(ShuntOperationsTest, AConfiguredRangeTheSettingsFileCannotKeepIsNotTaken)
{
    DevorizeRanges* pVoltage = dci()->rangingTables();
    DevorizeRanges* pDisplay = dci()->primaryDisplayRanges();
    ASSERT_GE(dci()->reconfigure(1.0, -1.0), MR_OK);
    const uint8_t row = pVoltage->devorizeIndex();
    const uint8_t shownRow = pDisplay->devorizeIndex();
    const uint8_t digits = pDisplay->resolutionAsDigits();

    storedfiles::setWriteFunction([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    const MRESULT refused = dci()->reconfigure(10.0, -1.0);
    storedfiles::setWriteFunction(nullptr);
    EXPECT_EQ(refused, MR_SAVE_FAILED);
    EXPECT_EQ(pVoltage->devorizeIndex(), row);
    EXPECT_EQ(pDisplay->devorizeIndex(), shownRow);
    EXPECT_EQ(pDisplay->resolutionAsDigits(), digits);

    EXPECT_GE(dci()->reconfigure(10.0, -1.0), MR_OK);
    EXPECT_EQ(pVoltage->devorizeIndex(), pVoltage->maximumDevorizeIndex());
}

TEST_F(ShuntOperationsTest, RemoteConfigurationOfRangeAndResolution)
{
    DevorizeRanges* pVoltage = dci()->rangingTables();
    DevorizeRanges* pDisplay = dci()->primaryDisplayRanges();

    // A range above the largest changes nothing at all.
    ASSERT_GE(dci()->reconfigure(1.0, -1.0), MR_OK);
    ASSERT_EQ(dci()->setCorrections(ShuntOperation::CORRECTIONS_OFF), MR_OK);
    const uint8_t row = pVoltage->devorizeIndex();
    const auto mode = pVoltage->autoRanging();
    EXPECT_EQ(mode, DevorizeRanges::MANUAL_RANGING);
    for (auto const& [range, resolution] : {std::pair{1000.0, -1.0}, std::pair{1000.0, 1e-6}}) {
        EXPECT_EQ(dci()->reconfigure(range, resolution), MR_OUTSIDE_LIMITS);
        EXPECT_EQ(pVoltage->devorizeIndex(), row);
        EXPECT_EQ(pVoltage->autoRanging(), mode);
        EXPECT_EQ(dci()->corrections(), ShuntOperation::CORRECTIONS_OFF);
    }
    // A resolution that cannot be shown restores the previous voltage range.
    EXPECT_EQ(dci()->reconfigure(10.0, 1e-30), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(pVoltage->devorizeIndex(), row);

    EXPECT_GE(dci()->reconfigure(10.0, -1.0), MR_OK);
    EXPECT_EQ(pVoltage->devorizeIndex(), pVoltage->maximumDevorizeIndex());
    EXPECT_EQ(dci()->corrections(), ShuntOperation::CORRECTIONS_ON);

    // Defaults: the inguard ranges the voltage, the current is shown on the shunt's row.
    EXPECT_EQ(dci()->reconfigure(-1.0, -1.0), MR_NO_CHANGE);
    EXPECT_TRUE(pVoltage->isInguardAutoRangingActive());
    EXPECT_EQ(pDisplay->autoRanging(), DevorizeRanges::MANUAL_RANGING);

    const uint8_t digits = pDisplay->resolutionAsDigits();
    const double finer = pDisplay->resolutionAsFactor(uint8_t(digits + 1));
    EXPECT_GE(dci()->reconfigure(-1.0, finer), MR_OK);
    EXPECT_EQ(pDisplay->resolutionAsDigits(), digits + 1);
    EXPECT_TRUE(pVoltage->isInguardAutoRangingActive());
}

TEST_F(ShuntOperationsTest, DciSecondaryTypesAreOffVoltageOrPowerUncertainty)
{
    enable(FunctionManager::FN_DCI_SHUNT);
    QList<int> sent;
    QObject::connect(dci(), &DciShuntOperation::secondaryReadingTypeChanged,
                     [&](AcSettings::SECONDARY_TYPE type, AcSettings::PEAK_TO_PEAK_METHOD) { sent << type; });
    QSignalSpy visible(dci(), &ShuntOperation::secondaryReadingVisible);

    dci()->onSecondaryReadingIndexChanged(2);
    EXPECT_EQ(dci()->secondaryType(), AcSettings::SECONDARY_POWER_UNCERTAINTY);
    EXPECT_EQ(dci()->secondReadingAsIndex(), 2);
    EXPECT_EQ(secondaryRanges(dci())->unit().type(), NumericUnit::MICROAMPS_PER_AMP);
    dci()->onSecondaryReadingIndexChanged(1);
    EXPECT_EQ(dci()->secondaryType(), AcSettings::SECONDARY_VOLTAGE);
    EXPECT_EQ(secondaryRanges(dci()), dci()->rangingTables());
    dci()->onSecondaryReadingIndexChanged(5);
    EXPECT_EQ(dci()->secondaryType(), AcSettings::SECONDARY_OFF);
    EXPECT_EQ(sent, (QList<int>{8, 7, 0}));
    ASSERT_EQ(visible.count(), 3);
    EXPECT_FALSE(visible.last().at(0).toBool());

    for (int refused : {1, 3, 6, 9}) {
        EXPECT_EQ(dci()->setSecondaryType(AcSettings::SECONDARY_TYPE(refused)), MR_INV_PARAM) << refused;
        EXPECT_EQ(dci()->secondaryType(), AcSettings::SECONDARY_OFF);
    }
    EXPECT_EQ(dci()->setSecondaryType(AcSettings::SECONDARY_OFF), MR_OK);
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(dci()->setSecondaryType(AcSettings::SECONDARY_VOLTAGE), MR_OK);
    EXPECT_EQ(sent.last(), 7);
}

TEST_F(ShuntOperationsTest, AciSecondaryDigitsFollowGateTimeFilterAndPrimaryDigits)
{
    AciShuntSettings* pSettings = aci()->settings();
    ASSERT_EQ(pSettings->setSecondaryType(AcSettings::SECONDARY_FREQUENCY), MR_OK);
    aci()->updateSecondaryType();
    ASSERT_TRUE(pSettings->isAutoGateTimeEnabled());
    ASSERT_EQ(pSettings->rmsFilter(), AcSettings::FILTER_40_HZ);
    EXPECT_EQ(secondaryRanges(aci())->unit().type(), NumericUnit::HERTZ);
    EXPECT_EQ(secondaryRanges(aci())->resolutionAsDigits(), 6);
    ASSERT_GE(pSettings->setGateTime(AcSettings::GATE_1_S), MR_OK);
    aci()->setSecondaryResolution();
    EXPECT_EQ(secondaryRanges(aci())->resolutionAsDigits(), 8);

    ASSERT_EQ(pSettings->setSecondaryType(AcSettings::SECONDARY_VOLTAGE), MR_OK);
    aci()->updateSecondaryType();
    DevorizeRanges* pDisplay = aci()->primaryDisplayRanges();
    ASSERT_GE(pDisplay->setResolutionAsDigits(4), MR_OK);
    aci()->setSecondaryResolution();
    EXPECT_EQ(secondaryRanges(aci())->resolutionAsDigits(), 5);
    ASSERT_GE(pDisplay->setResolutionAsDigits(6), MR_OK);
    aci()->setSecondaryResolution();
    EXPECT_EQ(secondaryRanges(aci())->resolutionAsDigits(), 6);

    // Peak readings never disturb the primary display.
    const uint8_t row = pDisplay->devorizeIndex();
    ASSERT_EQ(pSettings->setSecondaryType(AcSettings::SECONDARY_POSITIVE_PEAK), MR_OK);
    aci()->updateSecondaryType();
    EXPECT_NE(secondaryRanges(aci()), pDisplay);
    EXPECT_EQ(pDisplay->devorizeIndex(), row);
    EXPECT_EQ(pDisplay->resolutionAsDigits(), 6);
    EXPECT_EQ(secondaryRanges(aci())->devorizeIndex(), row);
}

TEST_F(ShuntOperationsTest, EnablingAndCorrectionsReachTheReadings)
{
    for (FunctionManager::FUNCTION fn : {FunctionManager::FN_DCI_SHUNT, FunctionManager::FN_ACI_SHUNT}) {
        auto* pOperation = qobject_cast<ShuntOperation*>(m_pManager->primaryOperation(fn));
        ASSERT_NE(pOperation, nullptr);
        QSignalSpy data(pOperation, &ShuntOperation::shuntDataChanged);
        QSignalSpy corrections(pOperation, &ShuntOperation::shuntCorrectionsChanged);

        EXPECT_EQ(pOperation->setCorrections(ShuntOperation::CORRECTIONS_OFF), MR_OK);
        EXPECT_EQ(corrections.count(), 0);
        enable(fn);
        ASSERT_EQ(data.count(), 1);
        EXPECT_DOUBLE_EQ(data.last().at(0).value<ShuntData>().ResistanceValue, 0.8);
        ASSERT_EQ(corrections.count(), 1);
        EXPECT_FALSE(corrections.last().at(0).toBool());

        EXPECT_EQ(pOperation->setCorrections(ShuntOperation::CORRECTIONS_ON), MR_OK);
        EXPECT_TRUE(corrections.last().at(0).toBool());
        EXPECT_EQ(pOperation->setCorrections(ShuntOperation::CORRECTIONS_ON), MR_OK);
        EXPECT_EQ(pOperation->setCorrections(ShuntOperation::SHUNT_CORRECTIONS(2)), MR_OUTSIDE_LIMITS);
        EXPECT_EQ(corrections.count(), 2);

        // A remote selection of another shunt reaches the readings at once.
        ASSERT_EQ(shunts()->validateAndAddProperties(shunt(QString::number(fn), 2.0)), MR_OK);
        QSignalSpy resynch(m_pManager, &FunctionManager::resynchInguard);
        ASSERT_EQ(shunts()->setSelectedShuntRemotely(shunts()->totalNumberOfShunts() - 1), MR_OK);
        EXPECT_DOUBLE_EQ(data.last().at(0).value<ShuntData>().ResistanceValue, 0.01);
        EXPECT_EQ(resynch.count(), 1);
        shunts()->setPowerCycleDefaults();
    }
}

TEST_F(ShuntOperationsTest, PowerCycleDefaults)
{
    dci()->onSecondaryReadingIndexChanged(2);
    ASSERT_EQ(aci()->settings()->setSecondaryType(AcSettings::SECONDARY_PERIOD), MR_OK);
    ASSERT_EQ(aci()->setCorrections(ShuntOperation::CORRECTIONS_OFF), MR_OK);
    dci()->setPowerCycleDefaults(false);
    aci()->setPowerCycleDefaults(false);
    EXPECT_EQ(dci()->secondaryType(), AcSettings::SECONDARY_OFF);
    EXPECT_EQ(aci()->settings()->secondaryType(), AcSettings::SECONDARY_VOLTAGE);
    EXPECT_EQ(aci()->corrections(), ShuntOperation::CORRECTIONS_ON);

    // The manager's reset of the other components puts the basic shunt back.
    ASSERT_EQ(shunts()->validateAndAddProperties(shunt("A", 5.0)), MR_OK);
    ASSERT_EQ(shunts()->setSelectedShuntIndex(1), MR_OK);
    ShuntData basic = shunts()->properties(0);
    basic.ResistanceValue = 0.3;
    ASSERT_EQ(shunts()->validateAndModifyProperties(basic, 0), MR_OK);
    m_pManager->resetNonPrimaryComponents(true);
    EXPECT_EQ(shunts()->selectedShuntIndex(), 0);
    EXPECT_DOUBLE_EQ(shunts()->properties(0).ResistanceValue, 0.8);
    EXPECT_EQ(shunts()->totalNumberOfShunts(), 2);
}
