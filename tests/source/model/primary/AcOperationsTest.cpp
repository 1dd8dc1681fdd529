#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "InputsOperation.h"
#include "UiManager.h"
#include "UiRangeHelpers.h"
#include "adapters/AciSettingsAdapter.h"
#include "adapters/AcvSettingsAdapter.h"
#include "language/Language.h"
#include "primary/AciOperation.h"
#include "primary/AcvOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/RemotePorts.h"
#include "support/RemoteEmulation.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

// AC volts rows 13 (10 mV) to 18 (1 kV); AC current rows 10 (10 µA) to 17
// (30 A) on the 6170A.
constexpr uint8_t ACI_2_A = 15;
constexpr uint8_t ACI_30_A = 17;

class AcOperationsTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        // The AC functions relay the secondary reading's visibility through it.
        UiManager::m_pInstance = &m_uiManager;
        FunctionManagerTest::SetUp();
        QObject::connect(inputs(), &InputsOperation::inputsChanged, &m_uiManager, &UiManager::onInputsChanged);
    }

    AcvOperation* acv() const { return AcvOperation::instance(); }
    AciOperation* aci() const { return AciOperation::instance(); }
    InputsOperation* inputs() const { return InputsOperation::instance(); }
    DevorizeRanges* secondaryRanges(AcOperation* pOperation) const { return pOperation->secondaryReading()->ranges(); }

    void enableAcv()
    {
        changeAndConfirm([this] { return m_pManager->setAcv(); }, FunctionManager::FN_ACV);
        m_pInguard->takeEvents();
    }

    void TearDown() override
    {
        FunctionManagerTest::TearDown();
        UiManager::m_pInstance = nullptr;
    }

    UiManager m_uiManager;
};

} // namespace

TEST_F(AcOperationsTest, IdentityListsAndAdapters)
{
    EXPECT_EQ(acv(), m_pManager->primaryOperation(FunctionManager::FN_ACV));
    EXPECT_EQ(aci(), m_pManager->primaryOperation(FunctionManager::FN_ACI));
    EXPECT_EQ(acv()->remoteFunctionName(), "VOLT:AC");
    EXPECT_EQ(aci()->remoteFunctionName(), "CURR:AC");
    EXPECT_EQ(acv()->rangeLabelsList(), UiRangeHelpers::acvRangeList());
    EXPECT_EQ(aci()->rangeLabelsList(), UiRangeHelpers::autoCurrentRangeList());
    EXPECT_EQ(acv()->resolutionLabelsList(), UiRangeHelpers::normalResolutionDigitsList());
    EXPECT_EQ(acv()->settings(), acv()->acSettings());
    EXPECT_EQ(acv()->acquisitionSettings(), nullptr);
    EXPECT_EQ(acv()->impedanceSettings()->zIn(), InputImpedanceSettings::ONE_MEGAOHM);

    // Created on first use, then kept.
    auto* pAdapter = qobject_cast<AcvSettingsAdapter*>(acv()->settingsAdapter());
    ASSERT_NE(pAdapter, nullptr);
    EXPECT_EQ(pAdapter->settings(), acv()->acSettings());
    EXPECT_EQ(acv()->settingsAdapter(), pAdapter);
    EXPECT_NE(qobject_cast<AciSettingsAdapter*>(aci()->settingsAdapter()), nullptr);
}

TEST_F(AcOperationsTest, FrequencyDigitsFollowTheGateTimeOrTheFilter)
{
    enableAcv();
    AcSettings* pSettings = acv()->acSettings();
    struct Case
    {
        AcSettings::FREQUENCY_MONITOR_GATE_TIME gate;
        AcSettings::RMS_FILTER filter;
        uint8_t digits;
    };
    const Case cases[] = {
        {AcSettings::GATE_AUTO, AcSettings::FILTER_0_1_HZ, 8},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_1_HZ, 8},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_10_HZ, 7},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_40_HZ, 6},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_100_HZ, 6},
        {AcSettings::GATE_AUTO, AcSettings::FILTER_1_KHZ, 5},
        {AcSettings::GATE_1_MS, AcSettings::FILTER_0_1_HZ, 5},
        {AcSettings::GATE_1_MS, AcSettings::FILTER_10_HZ, 5},
        {AcSettings::GATE_10_MS, AcSettings::FILTER_10_HZ, 6},
        {AcSettings::GATE_100_MS, AcSettings::FILTER_1_KHZ, 7},
        {AcSettings::GATE_1_S, AcSettings::FILTER_1_KHZ, 8},
    };
    for (auto type : {AcSettings::SECONDARY_FREQUENCY, AcSettings::SECONDARY_PERIOD}) {
        ASSERT_EQ(pSettings->setSecondaryType(type), MR_OK);
        for (Case const& c : cases) {
            SCOPED_TRACE(QStringLiteral("type %1 gate %2 filter %3").arg(type).arg(c.gate).arg(c.filter).toStdString());
            pSettings->setRmsFilter(c.filter);
            pSettings->setGateTime(c.gate);
            EXPECT_EQ(secondaryRanges(acv())->resolutionAsDigits(), c.digits);
        }
    }
}

TEST_F(AcOperationsTest, PeakReadingsFollowThePrimaryRangeAndDigits)
{
    enableAcv();
    DevorizeRanges* pPrimary = acv()->rangingTables();
    ASSERT_GE(pPrimary->setRangeFromDevorizeIndex(15), 0);
    acv()->onResolutionMenuItemSelected(0);
    ASSERT_EQ(pPrimary->resolutionAsDigits(), 4);

    ASSERT_EQ(acv()->acSettings()->setSecondaryType(AcSettings::SECONDARY_POSITIVE_PEAK), MR_OK);
    EXPECT_EQ(secondaryRanges(acv())->devorizeIndex(), 15);
    EXPECT_EQ(secondaryRanges(acv())->resolutionAsDigits(), 4);
    EXPECT_EQ(secondaryRanges(acv())->unit().type(), NumericUnit::VOLTS_RMS);

    // Any other primary resolution gives peaks five digits.
    acv()->onResolutionMenuItemSelected(2);
    EXPECT_EQ(secondaryRanges(acv())->resolutionAsDigits(), 5);

    // The crest factor keeps a range of its own.
    ASSERT_EQ(acv()->acSettings()->setSecondaryType(AcSettings::SECONDARY_CREST_FACTOR), MR_OK);
    EXPECT_EQ(secondaryRanges(acv())->unit().type(), NumericUnit::NONE);
    EXPECT_EQ(secondaryRanges(acv())->devorizeIndex(), secondaryRanges(acv())->defaultDevorizeIndex());
}

TEST_F(AcOperationsTest, WithTheSecondaryReadingOffItsValuesAreDropped)
{
    enableAcv();
    QSignalSpy visible(&m_uiManager, &UiManager::secondaryReadingVisible);
    ASSERT_EQ(acv()->acSettings()->setSecondaryType(AcSettings::SECONDARY_OFF), MR_OK);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible.first().at(0).toBool());
    // The peak range set stands behind it.
    EXPECT_EQ(secondaryRanges(acv())->unit().type(), NumericUnit::VOLTS_RMS);

    QSignalSpy shown(acv()->secondaryReading(), &FormattedReading::formattedReadingChanged);
    m_pManager->onSecondaryReadingChanged(50.0, 15);
    EXPECT_EQ(shown.count(), 0);

    ASSERT_EQ(acv()->acSettings()->setSecondaryType(AcSettings::SECONDARY_FREQUENCY), MR_OK);
    EXPECT_TRUE(visible.last().at(0).toBool());
    shown.clear();
    m_pManager->onSecondaryReadingChanged(50.0, 15);
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(AcOperationsTest, ImpedanceAndCouplingGoTogether)
{
    struct Case
    {
        OperationBase::IMPEDANCE_AND_COUPLING value;
        int coupling;
        int impedance;
    };
    const Case cases[] = {
        {OperationBase::DC_AUTO_IMPEDANCE, OperationBase::DC_COUPLING, InputImpedanceSettings::AUTO_IMPEDANCE},
        {OperationBase::DC_1_MEGAOHM, OperationBase::DC_COUPLING, InputImpedanceSettings::ONE_MEGAOHM},
        {OperationBase::DC_10_MEGAOHM, OperationBase::DC_COUPLING, InputImpedanceSettings::TEN_MEGAOHM},
        {OperationBase::AC_1_MEGAOHM, OperationBase::AC_COUPLING, InputImpedanceSettings::ONE_MEGAOHM},
        {OperationBase::AC_10_MEGAOHM, OperationBase::AC_COUPLING, InputImpedanceSettings::TEN_MEGAOHM},
        {OperationBase::IMPEDANCE_AND_COUPLING(5), -1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AcvOperation::splitImpedanceAndCoupling(c.value), std::make_pair(c.coupling, c.impedance));
        if (c.coupling < 0)
            continue;
        // Inactive: stored only.
        EXPECT_EQ(acv()->setImpedanceAndCoupling(c.value), MR_OK);
        EXPECT_EQ(acv()->impedanceAndCoupling(), c.value);
    }
    EXPECT_EQ(AcvOperation::translateToString(OperationBase::AC_1_MEGAOHM),
        QStringLiteral("AC, ") + language::translateToString(STR_SK_OHMS_1_MEGA));
    // Auto impedance reads as such whatever the coupling.
    acv()->acSettings()->setSignalCoupling(OperationBase::AC_COUPLING, false);
    acv()->impedanceSettings()->setZin(InputImpedanceSettings::AUTO_IMPEDANCE, false);
    EXPECT_EQ(acv()->impedanceAndCoupling(), OperationBase::DC_AUTO_IMPEDANCE);

    enableAcv();
    QSignalSpy combined(acv(), &AcvOperation::inputImpedanceAndCouplingChanged);
    QSignalSpy impedance(acv()->impedanceSettings(), &InputImpedanceSettings::inputImpedanceChanged);
    QSignalSpy coupling(acv()->acSettings(), &AcSettings::signalCouplingChanged);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        // Sent as one combined signal, also the second time when nothing changed.
        EXPECT_EQ(acv()->setImpedanceAndCoupling(OperationBase::AC_1_MEGAOHM), MR_PENDING);
        EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "end"}));
    }
    EXPECT_EQ(combined.count(), 2);
    EXPECT_EQ(impedance.count(), 0);
    EXPECT_EQ(coupling.count(), 0);
    EXPECT_EQ(acv()->impedanceSettings()->zIn(), InputImpedanceSettings::ONE_MEGAOHM);
    EXPECT_TRUE(acv()->acSettings()->isSignalAcCoupled());

    // A value without a row is refused and changes nothing.
    EXPECT_EQ(acv()->setImpedanceAndCoupling(OperationBase::IMPEDANCE_AND_COUPLING(5)), MR_INV_PARAM);
    EXPECT_EQ(combined.count(), 2);
    EXPECT_EQ(acv()->impedanceAndCoupling(), OperationBase::AC_1_MEGAOHM);
}

TEST_F(AcOperationsTest, RearAciStopsAt2AOnThe6170A)
{
    changeAndConfirm([this] { return m_pManager->setAci(); }, FunctionManager::FN_ACI);
    DevorizeRanges* pRanges = aci()->rangingTables();
    ASSERT_GE(pRanges->setRangeFromDevorizeIndex(ACI_30_A), 0);
    QSignalSpy rear(aci(), &AciOperation::aciInputRangeChanged);

    ASSERT_EQ(inputs()->setRear(), MR_PENDING);
    EXPECT_EQ(aci()->rangingTables()->devorizeIndex(), ACI_2_A);
    EXPECT_EQ(pRanges->maximumDevorizeIndex(), ACI_2_A);
    EXPECT_EQ(aci()->rangeLabelsList(), UiRangeHelpers::autoCurrentRearRangeList());
    ASSERT_FALSE(rear.isEmpty());
    EXPECT_TRUE(rear.last().at(0).toBool());

    ASSERT_EQ(inputs()->setFront(), MR_PENDING);
    EXPECT_EQ(aci()->rangingTables()->maximumDevorizeIndex(), ACI_30_A);
    EXPECT_FALSE(rear.last().at(0).toBool());
}

TEST_F(AcOperationsTest, AciReplacesAScanByTheFrontTerminals)
{
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    changeAndConfirm([this] { return m_pManager->setAci(); }, FunctionManager::FN_ACI);
    EXPECT_EQ(inputs()->terminals(), InputsOperation::TERMINALS_FRONT);
}

TEST_F(AcOperationsTest, TerminalLamps)
{
    constexpr uint8_t VOLTS = FrontPanelManager::TI_INPUT_HI_TERMINAL | FrontPanelManager::TI_INPUT_LO_TERMINAL;
    constexpr uint8_t AMPS = FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_CURRENT_HI_TERMINAL;
    struct Case
    {
        InputsOperation::INPUT_TYPE terminals;
        uint8_t acv;
        uint8_t aci;
    };
    const Case cases[] = {
        {InputsOperation::TERMINALS_FRONT, VOLTS, AMPS},
        {InputsOperation::TERMINALS_SCAN_DEVIATION, VOLTS, AMPS},
        {InputsOperation::TERMINALS_REAR, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.terminals);
        ASSERT_GE(inputs()->setTerminals(c.terminals), 0);
        EXPECT_EQ(acv()->terminalsToIlluminate(inputs()), c.acv);
        EXPECT_EQ(aci()->terminalsToIlluminate(inputs()), c.aci);
    }
}

TEST_F(AcOperationsTest, The4470CommandSetDefaultsAciTo2A)
{
    Testing::RemoteEmulation emulation(RemotePorts::EMULATION_4470);
    m_pManager->performRemoteChange(true, false);

    aci()->remoteReset();
    EXPECT_EQ(aci()->rangingTables()->defaultDevorizeIndex(), ACI_2_A);
    EXPECT_EQ(aci()->rangingTables()->devorizeIndex(), ACI_2_A);
    EXPECT_EQ(aci()->acSettings()->gateTime(), AcSettings::GATE_10_MS);

    m_pManager->performRemoteChange(false, false);
    aci()->setPowerCycleDefaults(false);
    EXPECT_EQ(aci()->rangingTables()->defaultDevorizeIndex(), ACI_30_A);
}

TEST_F(AcOperationsTest, ReconfigureRestoresTheAcDefaultsUnlessRefused)
{
    AcSettings* pSettings = acv()->acSettings();
    auto changeSettings = [&] {
        pSettings->setRmsFilter(AcSettings::FILTER_1_HZ);
        pSettings->setSecondaryType(AcSettings::SECONDARY_PERIOD);
        acv()->impedanceSettings()->setZin(InputImpedanceSettings::TEN_MEGAOHM, false);
    };
    changeSettings();
    // A resolution finer than any row is refused, and nothing is reset.
    EXPECT_LT(acv()->reconfigure(-1.0, 1e-12), 0);
    EXPECT_EQ(pSettings->rmsFilter(), AcSettings::FILTER_1_HZ);
    EXPECT_EQ(acv()->impedanceSettings()->zIn(), InputImpedanceSettings::TEN_MEGAOHM);

    EXPECT_EQ(acv()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_EQ(pSettings->rmsFilter(), AcSettings::FILTER_40_HZ);
    EXPECT_EQ(pSettings->secondaryType(), AcSettings::SECONDARY_FREQUENCY);
    EXPECT_EQ(acv()->impedanceSettings()->zIn(), InputImpedanceSettings::ONE_MEGAOHM);

    // Active, the whole configuration goes to the inguard again.
    enableAcv();
    changeSettings();
    m_pInguard->takeEvents();
    // The result is that of the resolution step: the default digits stand.
    EXPECT_EQ(acv()->reconfigure(10.0, -1.0), MR_NO_CHANGE);
    EXPECT_EQ(pSettings->rmsFilter(), AcSettings::FILTER_40_HZ);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 4", "end"}));
}
