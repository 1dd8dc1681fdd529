#include "Clock.h"
#include "FunctionManager.h"
#include "../FunctionManagerFixture.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerSetupOperation.h"
#include "support/RegisterFiles.h"
#include "support/TemporaryRoot.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Kestrune;
using Testing::RegisterFiles;

constexpr auto bytes = &RegisterFiles::bytes;

namespace {

class FakeClock : public Quarl::Clock
{
public:
    QDateTime now() const override { return m_now; }
    QDateTime m_now = QDateTime(QDate(2030, 6, 1), QTime(12, 0));
};

constexpr int TRIGGER_INPUT = 7;

class TriggerSetupOperationTest : public ::testing::Test
{
protected:
    TriggerSetupOperationTest()
    {
        FunctionManager::m_pInstance = &m_manager;
        RemotePorts::m_pInstance = &m_ports;
        m_registers.recordAll({2, 3, 4, 12, TRIGGER_INPUT});
        m_pSetup = std::make_unique<TriggerSetupOperation>();
        m_pSetup->setClock(&m_clock);
        m_pSetup->initialize();
        for (int node : {2, 3, 4, 12})
            m_registers.take(node);

        TriggerSetupOperation* p = m_pSetup.get();
        QObject::connect(&m_manager, &FunctionManager::beginHardwareUpdate, [this] { m_events << "begin"; });
        QObject::connect(&m_manager, &FunctionManager::endHardwareUpdate, [this] { m_events << "end"; });
        QObject::connect(p, &TriggerSetupOperation::initiateContinuousModeChanged, [this](int mode) { record("continuous", mode); });
        QObject::connect(p, &TriggerSetupOperation::triggerModelChanged, [this](int model) { record("model", model); });
        QObject::connect(p, &TriggerSetupOperation::initiateModeChanged, [this](int mode) { record("initiate", mode); });
        QObject::connect(p, &TriggerSetupOperation::couplingModeChanged, [this](int coupling) { record("coupling", coupling); });
        QObject::connect(p, &TriggerSetupOperation::slopeSettingChanged, [this](int slope) { record("slope", slope); });
        QObject::connect(p, &TriggerSetupOperation::filterSettingChanged, [this](int filter) { record("filter", filter); });
        QObject::connect(p, &TriggerSetupOperation::signalLevelChanged, [this](double level) { record("level", level); });
        QObject::connect(p, &TriggerSetupOperation::triggerExternalEdgeChanged, [this](int edge) { record("edge", edge); });
        QObject::connect(p, &TriggerSetupOperation::externalEdgeIndexChanged, [this](int edge) { record("edge index", edge); });
        QObject::connect(p, &TriggerSetupOperation::sendLiveTriggerEvent, [this](int event) { record("live", event); });
        QObject::connect(p, &TriggerSetupOperation::measurementCountChanged, [this](uint32_t count) { record("expected", count); });
        QObject::connect(p, &TriggerSetupOperation::continuousTriggerOn, [this] { m_events << "trigger on"; });
        QObject::connect(p, &TriggerSetupOperation::continuousTriggerOff, [this] { m_events << "trigger off"; });
        QObject::connect(p, &TriggerSetupOperation::intiateModeRefresh, [this] { m_events << "refresh"; });
        for (auto layer : {TriggerSettings::TRIGGER_EVENT_LAYER, TriggerSettings::ARM_1_LAYER, TriggerSettings::ARM_2_LAYER}) {
            TriggerSettings* pLayer = p->layerSettings(layer);
            QObject::connect(pLayer, &TriggerSettings::triggerLayerChanged, [this](int value) { record("layer", value); });
            QObject::connect(pLayer, &TriggerSettings::eventSourceChanged, [this](int value) { record("source", value); });
            QObject::connect(pLayer, &TriggerSettings::countChanged, [this](unsigned value) { record("count", value); });
            QObject::connect(pLayer, &TriggerSettings::eventCountChanged, [this](unsigned value) { record("events", value); });
            QObject::connect(pLayer, &TriggerSettings::timerChanged, [this](double value) { record("timer", value); });
            QObject::connect(pLayer, &TriggerSettings::delayChanged, [this](double value) { record("delay", value); });
            QObject::connect(pLayer, &TriggerSettings::triggerHoldoffValueChanged, [this](double value) { record("holdoff", value); });
        }
    }
    ~TriggerSetupOperationTest() override
    {
        m_pSetup.reset();
        RemotePorts::m_pInstance = nullptr;
        FunctionManager::m_pInstance = nullptr;
    }

    void record(char const* name, double value) { m_events << QStringLiteral("%1 %2").arg(name).arg(value); }
    QStringList takeEvents()
    {
        QStringList events;
        events.swap(m_events);
        return events;
    }
    void setCounts(unsigned trigger, unsigned arm1, unsigned arm2)
    {
        m_pSetup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->setMeasurementCount(trigger);
        m_pSetup->layerSettings(TriggerSettings::ARM_1_LAYER)->setMeasurementCount(arm1);
        m_pSetup->layerSettings(TriggerSettings::ARM_2_LAYER)->setMeasurementCount(arm2);
    }

    Testing::TemporaryRoot m_root;
    RegisterFiles m_registers{m_root};
    FunctionManager m_manager;
    RemotePorts m_ports;
    FakeClock m_clock;
    std::unique_ptr<TriggerSetupOperation> m_pSetup;
    QStringList m_events;
};

TEST_F(TriggerSetupOperationTest, ExpectedReadings)
{
    setCounts(10, 20, 30);
    EXPECT_EQ(m_pSetup->expectedMeasurements(), 6000u);
    EXPECT_TRUE(takeEvents().contains("expected 6000"));

    struct Case {
        bool isAveraging;
        MathOperation::MATH_AVERAGE_TYPE type;
        unsigned blockSize;
        uint32_t expected;
    };
    const Case cases[] = {{true, MathOperation::BLOCK, 16, 375}, {true, MathOperation::ROLLING, 16, 6000},
        {false, MathOperation::BLOCK, 16, 6000}, {true, MathOperation::BLOCK, 0, 6000}};
    for (Case const& c : cases) {
        m_pSetup->onMathAveragingChanged(c.isAveraging, c.type, c.blockSize, 0);
        EXPECT_EQ(m_pSetup->expectedMeasurements(), c.expected);
    }
    EXPECT_TRUE(takeEvents().isEmpty());

    setCounts(10000000, 10000000, 10000000);
    EXPECT_EQ(m_pSetup->expectedMeasurements(), 4294967295u);
}

TEST_F(TriggerSetupOperationTest, LevelTrigger)
{
    EXPECT_EQ(m_pSetup->setSignalLevel(200.5), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(m_pSetup->setSignalLevel(-200), MR_PENDING);
    EXPECT_EQ(m_pSetup->signalLevel(), -200);
    EXPECT_EQ(m_pSetup->setSignalLevel(-200), MR_NO_CHANGE);
    EXPECT_EQ(m_pSetup->setSlopeSetting(TriggerSetupOperation::SLOPE_NEGATIVE), MR_PENDING);
    EXPECT_EQ(m_pSetup->setCouplingMode(OperationBase::AC_COUPLING), MR_PENDING);
    EXPECT_EQ(m_pSetup->setFilterSetting(TriggerSetupOperation::FILTER_ON), MR_PENDING);
    EXPECT_EQ(m_pSetup->setTriggerModel(TriggerSetupOperation::TRIGGER_MODEL(3)), MR_INV_PARAM);
    EXPECT_EQ(m_pSetup->setInitiateMode(TriggerSetupOperation::INITIATE_MODE(2)), MR_INV_PARAM);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "level -200", "end", "begin", "slope 0", "end", "begin",
                                "coupling 0", "end", "begin", "filter 0", "end"}));
}

TEST_F(TriggerSetupOperationTest, EpochTexts)
{
    EXPECT_EQ(m_pSetup->epochStopDateTime(), "yyyy:MM:dd:hh:mm:ss");
    struct Case {
        QString text;
        MRESULT date;
        MRESULT time;
    };
    const Case cases[] = {{"2038-01-01", MR_OUTSIDE_LIMITS, TriggerSetupOperation::MR_INVALID_EPOCH_TIME},
        {"1969-12-31", MR_OUTSIDE_LIMITS, TriggerSetupOperation::MR_INVALID_EPOCH_TIME},
        {"2037-13-01", TriggerSetupOperation::MR_INVALID_EPOCH_DATE, TriggerSetupOperation::MR_INVALID_EPOCH_TIME},
        {"25:00:00", TriggerSetupOperation::MR_INVALID_EPOCH_DATE, TriggerSetupOperation::MR_INVALID_EPOCH_TIME},
        {"12:30:45", TriggerSetupOperation::MR_INVALID_EPOCH_DATE, MR_OK},
        {"2037-12-31", MR_OK, TriggerSetupOperation::MR_INVALID_EPOCH_TIME}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(m_pSetup->setEpochStartDate(c.text), c.date);
        EXPECT_EQ(m_pSetup->setEpochStopTime(c.text), c.time);
    }
    // The time set before the date is kept.
    EXPECT_EQ(m_pSetup->setEpochStopDate("2031-02-03"), MR_OK);
    EXPECT_EQ(m_pSetup->epochStopDateTime(), "2031:02:03:12:30:45");
    EXPECT_EQ(m_pSetup->epochStartDateTime(), "2037:12:31:00:00:00");
    EXPECT_EQ(m_pSetup->epochStartDate(), "2037-12-31");
    EXPECT_EQ(m_pSetup->epochStopTime(), "12:30:45");

    EXPECT_EQ(m_pSetup->setEpochStartDateAndTime(QDate(), QTime()), TriggerSetupOperation::MR_INVALID_EPOCH_TIME);
    EXPECT_EQ(m_pSetup->setEpochStartDateAndTime(QDate(), QTime(1, 2, 3)), TriggerSetupOperation::MR_INVALID_EPOCH_DATE);
    EXPECT_EQ(m_pSetup->setEpochStartDateAndTime(QDate(2040, 1, 1), QTime(1, 2, 3)), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(m_pSetup->setEpochStartDateAndTime(QDate(2036, 1, 1), QTime(1, 2, 3)), MR_OK);
    EXPECT_EQ(m_pSetup->epochStartDateTime(), "2036:01:01:01:02:03");
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerSetupOperationTest, EpochWindowTurnsContinuousInitiationOnAndOffOnce)
{
    ASSERT_EQ(m_pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_OFF), MR_PENDING);
    const QDateTime now = m_clock.now();
    ASSERT_EQ(m_pSetup->setEpochStartDateAndTime(now.addSecs(-60).date(), now.addSecs(-60).time()), MR_OK);
    ASSERT_EQ(m_pSetup->setEpochStopDateAndTime(now.addSecs(60).date(), now.addSecs(60).time()), MR_OK);
    takeEvents();

    // Not in epoch mode: nothing happens.
    m_pSetup->onCheckEpoch();
    EXPECT_TRUE(takeEvents().isEmpty());

    ASSERT_EQ(m_pSetup->setInitiateMode(TriggerSetupOperation::INITIATE_EPOCH), MR_PENDING);
    takeEvents();
    m_pSetup->onCheckEpoch();
    m_pSetup->onCheckEpoch();
    EXPECT_EQ(takeEvents(), QStringList({"begin", "continuous 0", "end"}));

    m_clock.m_now = now.addSecs(61);
    m_pSetup->onCheckEpoch();
    m_pSetup->onCheckEpoch();
    EXPECT_EQ(takeEvents(), QStringList({"begin", "continuous 1", "end"}));
    EXPECT_EQ(m_pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);
}

TEST_F(TriggerSetupOperationTest, WindowThatStopsBeforeItStartsNeverStarts)
{
    m_pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_OFF);
    m_pSetup->setInitiateMode(TriggerSetupOperation::INITIATE_EPOCH);
    const QDateTime now = m_clock.now();
    m_pSetup->setEpochStartDateAndTime(now.addSecs(60).date(), now.addSecs(60).time());
    m_pSetup->setEpochStopDateAndTime(now.addSecs(-60).date(), now.addSecs(-60).time());
    takeEvents();
    m_pSetup->onCheckEpoch();
    m_clock.m_now = now.addSecs(120);
    m_pSetup->onCheckEpoch();
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerSetupOperationTest, ExternalEdgeProgramsTheThreshold)
{
    EXPECT_EQ(m_pSetup->setTriggerExternalEdge(TriggerSetupOperation::BIPOLAR_POSITIVE), MR_PENDING);
    EXPECT_EQ(m_registers.take(TRIGGER_INPUT), bytes({1}));
    EXPECT_EQ(takeEvents(), QStringList({"begin", "edge 3", "end", "edge index 3"}));
    EXPECT_TRUE(m_pSetup->isExternalTriggerBipolar());

    EXPECT_EQ(m_pSetup->setTriggerExternalEdge(TriggerSetupOperation::BIPOLAR_POSITIVE), MR_NO_CHANGE);
    EXPECT_EQ(m_pSetup->setTriggerExternalEdge(TriggerSetupOperation::EXTERNAL_EDGE(4)), MR_INV_PARAM);
    EXPECT_EQ(m_pSetup->setTriggerExternalEdge(TriggerSetupOperation::TTL_POSITIVE), MR_PENDING);
    EXPECT_EQ(m_registers.take(TRIGGER_INPUT), bytes({0}));
    takeEvents();

    m_registers.remove(TRIGGER_INPUT);
    EXPECT_EQ(m_pSetup->setTriggerExternalEdge(TriggerSetupOperation::BIPOLAR_NEGATIVE), MR_FAILED);
    EXPECT_EQ(m_pSetup->triggerExternalEdge(), TriggerSetupOperation::TTL_POSITIVE);
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(TriggerSetupOperation::translateString(TriggerSetupOperation::BIPOLAR_NEGATIVE), "Bipolar Negative");
    EXPECT_EQ(TriggerSetupOperation::translateString(TriggerSetupOperation::EXTERNAL_EDGE(4)), QString());
}

TEST_F(TriggerSetupOperationTest, SyncOutputCount)
{
    EXPECT_EQ(m_pSetup->setupSyncMode(4, false), MR_FAILED);
    m_pSetup->layerSettings(TriggerSettings::ARM_2_LAYER)->setEventSource(TriggerSettings::EVENT_SYNCHRONOUS);
    setCounts(3, 5, 1);
    EXPECT_EQ(m_pSetup->setupSyncMode(4, false), MR_OK);
    EXPECT_EQ(m_registers.take(2), bytes({60}));
    EXPECT_EQ(m_registers.take(3), bytes({0}));
    EXPECT_EQ(m_registers.take(4), bytes({0}));
    EXPECT_EQ(m_registers.take(12), bytes({0x00, 0x00}));

    m_pSetup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->setEventSource(TriggerSettings::EVENT_SYNCHRONOUS);
    EXPECT_EQ(m_pSetup->setupSyncMode(4, true), MR_OK);
    EXPECT_EQ(m_registers.take(2), bytes({1}));
    EXPECT_EQ(m_pSetup->activateSyncMode(true), MR_OK);
    EXPECT_EQ(m_registers.take(12), bytes({0x20, 0x20, 0x30}));
}

TEST_F(TriggerSetupOperationTest, SyncCountTheRegistersCannotHoldIsRefused)
{
    m_pSetup->layerSettings(TriggerSettings::ARM_2_LAYER)->setEventSource(TriggerSettings::EVENT_SYNCHRONOUS);
    setCounts(10000000, 10000000, 1);
    EXPECT_EQ(m_pSetup->setupSyncMode(1, true), MR_FAILED);
    EXPECT_TRUE(m_registers.take(2).isEmpty());
}

TEST_F(TriggerSetupOperationTest, HardwareRefreshSendsEverythingInOneTransaction)
{
    m_pSetup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL);
    m_pSetup->layerSettings(TriggerSettings::ARM_1_LAYER)->setDelay(2.0);
    takeEvents();
    m_pSetup->refreshHardware();
    const QStringList layerValues = {"source 3", "count 1", "events 1", "timer 2e-07"};
    QStringList expected = {"begin", "model 0", "initiate 0", "continuous 0", "coupling 1", "slope 1", "filter 1", "level 0"};
    expected << "layer 2" << layerValues << "delay -1";
    expected << "layer 1" << layerValues << "delay 2";
    expected << "layer 0" << layerValues << "delay -1" << "holdoff 0";
    expected << "edge 0" << "end";
    EXPECT_EQ(takeEvents(), expected);
}

TEST_F(TriggerSetupOperationTest, LiveEvents)
{
    for (unsigned layer : {0u, 1u, 2u, 7u})
        m_pSetup->triggerImmediateOverrideEvent(layer);
    for (unsigned layer : {0u, 1u, 2u})
        m_pSetup->triggerSignalOverrideEvent(layer);
    EXPECT_EQ(takeEvents(), QStringList({"live 10", "live 11", "live 12", "live 12", "live 7", "live 8", "live 9"}));

    EXPECT_TRUE(m_pSetup->liveContinuousModeChange(true));
    EXPECT_FALSE(m_pSetup->liveContinuousModeChange(false));
    EXPECT_EQ(m_pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);
    EXPECT_EQ(takeEvents(), QStringList({"trigger off"}));

    m_pSetup->onRunStopStateChange(5);
    EXPECT_EQ(m_pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_ON);
    m_pSetup->onRunStopStateChange(6);
    EXPECT_EQ(m_pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);
    m_pSetup->onRunStopStateChange(2);
    EXPECT_EQ(m_pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);
    EXPECT_EQ(takeEvents(), QStringList({"refresh", "refresh", "refresh"}));
}

TEST_F(TriggerSetupOperationTest, DefaultsFollowTheRemoteState)
{
    struct Case {
        bool isRemote;
        RemotePorts::REMOTE_EMULATION emulation;
        TriggerSetupOperation::TRIGGER_MODEL model;
        TriggerSetupOperation::INITIATE_CONTINUOUS_MODE continuous;
        TriggerSetupOperation::INITIATE_CONTINUOUS_MODE afterRemoteReset;
    };
    const Case cases[] = {
        {false, RemotePorts::EMULATION_NONE, TriggerSetupOperation::MODEL_NORMAL, TriggerSetupOperation::CONTINUOUS_ON, TriggerSetupOperation::CONTINUOUS_OFF},
        {true, RemotePorts::EMULATION_4470, TriggerSetupOperation::MODEL_4470_1, TriggerSetupOperation::CONTINUOUS_OFF, TriggerSetupOperation::CONTINUOUS_ON},
        {true, RemotePorts::EMULATION_3458, TriggerSetupOperation::MODEL_NORMAL, TriggerSetupOperation::CONTINUOUS_ON, TriggerSetupOperation::CONTINUOUS_ON},
        {true, RemotePorts::EMULATION_NONE, TriggerSetupOperation::MODEL_NORMAL, TriggerSetupOperation::CONTINUOUS_OFF, TriggerSetupOperation::CONTINUOUS_OFF},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.emulation);
        m_manager.performRemoteChange(c.isRemote, false);
        m_ports.onEmulationChangeComplete(c.emulation);
        m_pSetup->setPowerCycleDefaults(false);
        EXPECT_EQ(m_pSetup->triggerModel(), c.model);
        EXPECT_EQ(m_pSetup->initiateContinuousMode(), c.continuous);
        m_pSetup->remoteReset();
        EXPECT_EQ(m_pSetup->initiateContinuousMode(), c.afterRemoteReset);
    }
    m_manager.performRemoteChange(false, false);
}

class TriggerSetupInManagerTest : public Testing::FunctionManagerTest
{
};

TEST_F(TriggerSetupInManagerTest, DigitizeLocksContinuousInitiationOff)
{
    TriggerSetupOperation* pSetup = TriggerSetupOperation::instance();
    ASSERT_NE(pSetup, nullptr);
    ASSERT_EQ(pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_OFF), MR_PENDING);
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_TRUE(pSetup->isDigitizeTriggerContinuousInitiationLockoutActive());
    EXPECT_EQ(pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON),
        TriggerSetupOperation::MR_CONTINUOUS_INITIATION_LOCKED);
    pSetup->onRunStopStateChange(5);
    EXPECT_EQ(pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);

    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    EXPECT_EQ(pSetup->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_ON);
}

} // namespace

namespace {

// The trigger setup among the other operations, following the math operation.
using TriggerSetupWithMathTest = Testing::FunctionManagerTest;

TEST_F(TriggerSetupWithMathTest, BlockAveragingDividesTheExpectedReadings)
{
    TriggerSetupOperation* pSetup = TriggerSetupOperation::instance();
    MathOperation* pMath = MathOperation::instance();
    ASSERT_NE(pSetup, nullptr);
    ASSERT_EQ(pMath->setMathAverageType(MathOperation::BLOCK), MR_OK);
    ASSERT_EQ(pMath->setBlockAverageCount(100000), MR_NO_CHANGE);
    pMath->setAveragingActivation(true);

    struct Case {
        unsigned trigger;
        unsigned arm1;
        unsigned arm2;
        uint32_t expected;
    };
    const Case cases[] = {
        {10, 20, 30, 0},
        {1000, 1000, 100, 1000},
        // 2^46 readings: the product is kept whole before the division.
        {8388608, 8388608, 1, 703687441},
        {10000000, 10000000, 10000000, 4294967295u},
        // 2^64 readings: a wrapping product would give none.
        {8388608, 8388608, 262144, 4294967295u},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trigger << " " << c.arm1 << " " << c.arm2);
        pSetup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->setMeasurementCount(c.trigger);
        pSetup->layerSettings(TriggerSettings::ARM_1_LAYER)->setMeasurementCount(c.arm1);
        pSetup->layerSettings(TriggerSettings::ARM_2_LAYER)->setMeasurementCount(c.arm2);
        EXPECT_EQ(pSetup->expectedMeasurements(), c.expected);
    }

    // The math changes reach the count through their signal.
    ASSERT_EQ(pMath->setBlockAverageCount(16), MR_PENDING);
    pSetup->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER)->setMeasurementCount(10);
    pSetup->layerSettings(TriggerSettings::ARM_1_LAYER)->setMeasurementCount(20);
    pSetup->layerSettings(TriggerSettings::ARM_2_LAYER)->setMeasurementCount(30);
    EXPECT_EQ(pSetup->expectedMeasurements(), 375u);
    ASSERT_EQ(pMath->setMathAverageType(MathOperation::ROLLING), MR_PENDING);
    EXPECT_EQ(pSetup->expectedMeasurements(), 6000u);
    ASSERT_EQ(pMath->setMathAverageType(MathOperation::BLOCK), MR_PENDING);
    EXPECT_EQ(pSetup->expectedMeasurements(), 375u);
    pMath->setAveragingActivation(false);
    EXPECT_EQ(pSetup->expectedMeasurements(), 6000u);
}

} // namespace

TEST(TriggerSetupCaptions, EachSettingHasOneCaption)
{
    using Trigger = TriggerSetupOperation;
    struct Case {
        INTERNATIONAL_STRING caption;
        INTERNATIONAL_STRING expected;
    };
    const Case cases[] = {
        {Trigger::convertToStringEnum(Trigger::SLOPE_POSITIVE), STR_PLUS},
        {Trigger::convertToStringEnum(Trigger::SLOPE_NEGATIVE), STR_MINUS},
        {Trigger::convertToStringEnum(Trigger::FILTER_ON), STR_CONTINUOUS_ON},
        {Trigger::convertToStringEnum(Trigger::FILTER_OFF), STR_CONTINUOUS_OFF},
        {Trigger::convertToStringEnum(Trigger::INITIATE_CONTINUOUS), STR_CONTINUOUS},
        {Trigger::convertToStringEnum(Trigger::INITIATE_EPOCH), STR_EPOCH},
        {Trigger::convertToStringEnum(Trigger::CONTINUOUS_ON), STR_CONTINUOUS_ON},
        {Trigger::convertToStringEnum(Trigger::CONTINUOUS_OFF), STR_CONTINUOUS_OFF},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].caption, cases[i].expected);
    }
}
