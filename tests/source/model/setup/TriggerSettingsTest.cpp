#include "FunctionManager.h"
#include "setup/TriggerSettings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;

namespace {

class TriggerSettingsTest : public ::testing::Test
{
protected:
    TriggerSettingsTest()
    {
        FunctionManager::m_pInstance = &m_manager;
        m_pLayer = std::make_unique<TriggerSettings>(nullptr, TriggerSettings::EVENT_IMMEDIATE,
            TriggerSettings::TRIGGER_EVENT_LAYER);
        TriggerSettings* p = m_pLayer.get();
        QObject::connect(&m_manager, &FunctionManager::beginHardwareUpdate, [this] { m_events << "begin"; });
        QObject::connect(&m_manager, &FunctionManager::endHardwareUpdate, [this] { m_events << "end"; });
        QObject::connect(p, &TriggerSettings::triggerLayerChanged, [this](int layer) { record("layer", layer); });
        QObject::connect(p, &TriggerSettings::eventSourceChanged, [this](int source) { record("source", source); });
        QObject::connect(p, &TriggerSettings::eventMenuItemSelected, [this](int index) { record("menu", index); });
        QObject::connect(p, &TriggerSettings::setActiveIndex, [this](int index) { record("active", index); });
        QObject::connect(p, &TriggerSettings::countChanged, [this](unsigned count) { record("count", count); });
        QObject::connect(p, &TriggerSettings::eventCountChanged, [this](unsigned count) { record("events", count); });
        QObject::connect(p, &TriggerSettings::timerChanged, [this](double value) { record("timer", value); });
        QObject::connect(p, &TriggerSettings::delayChanged, [this](double value) { record("delay", value); });
        QObject::connect(p, &TriggerSettings::delayTypeChanged, [this](int type) { record("delay type", type); });
        QObject::connect(p, &TriggerSettings::holdoffTypeChanged, [this](int type) { record("holdoff type", type); });
        QObject::connect(p, &TriggerSettings::triggerHoldoffValueChanged, [this](double value) { record("holdoff", value); });
    }
    ~TriggerSettingsTest() override { FunctionManager::m_pInstance = nullptr; }

    void record(char const* name, double value) { m_events << QStringLiteral("%1 %2").arg(name).arg(value); }
    QStringList takeEvents()
    {
        QStringList events;
        events.swap(m_events);
        return events;
    }
    // What one accepted change sends: the layer first, the value after it.
    static QStringList sent(QString const& value) { return {"begin", "layer 0", value, "end"}; }

    FunctionManager m_manager;
    std::unique_ptr<TriggerSettings> m_pLayer;
    QStringList m_events;
};

TEST_F(TriggerSettingsTest, CountLimits)
{
    struct Case {
        unsigned count;
        MRESULT result;
    };
    const Case cases[] = {{0, MR_OUTSIDE_LIMITS}, {10000001, MR_OUTSIDE_LIMITS}, {10000000, MR_PENDING},
        {10000000, MR_NO_CHANGE}, {1, MR_PENDING}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(m_pLayer->setMeasurementCount(c.count), c.result);
        EXPECT_EQ(m_pLayer->setEventCount(c.count), c.result);
    }
    EXPECT_EQ(m_pLayer->measurementCount(), 1u);
    EXPECT_EQ(m_pLayer->eventCount(), 1u);
    m_events.clear();
    EXPECT_EQ(m_pLayer->setMeasurementCount(20), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("count 20"));
    EXPECT_EQ(m_pLayer->setEventCount(30), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("events 30"));
}

TEST_F(TriggerSettingsTest, TimerIsRaisedAndCutToTheLayerStep)
{
    struct Case {
        double value;
        MRESULT result;
        double stored;
    };
    const Case cases[] = {
        {1e-9, MR_PENDING, 2e-8},
        {4000000.002, MR_OUTSIDE_LIMITS, 2e-8},
        {-1.0, MR_OUTSIDE_LIMITS, 2e-8},
        {std::nan(""), MR_OUTSIDE_LIMITS, 2e-8},
        {123.456789012, MR_PENDING, 123.4567890},
        {12.345678912, MR_PENDING, 12.34567891},
        {3999.9999999, MR_PENDING, 3999.999999},
        {4000000.001, MR_PENDING, 4000000.001},
        {500000.12345, MR_PENDING, 500000.123},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(m_pLayer->setTimer(c.value), c.result);
        EXPECT_NEAR(m_pLayer->timer(), c.stored, 1e-9);
    }
}

TEST_F(TriggerSettingsTest, ManualDelayIsClampedAndRounded)
{
    struct Case {
        double value;
        double stored;
    };
    const Case cases[] = {{2e-8, 3e-8}, {5e-9, 0.0}, {1e-8, 3e-8}, {3.5e-8, 3e-8}, {41.23456789, 41.2345678}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(m_pLayer->setDelay(c.value), MR_PENDING);
        EXPECT_NEAR(m_pLayer->delay(), c.stored, 1e-12);
        EXPECT_EQ(m_pLayer->delayType(), TriggerSettings::DELAY_MANUAL);
        EXPECT_EQ(takeEvents(), sent(QStringLiteral("delay %1").arg(m_pLayer->delay())));
    }
    EXPECT_EQ(m_pLayer->setDelay(4000000.01), MR_OUTSIDE_LIMITS);
}

TEST_F(TriggerSettingsTest, AutomaticDelayKeepsTheManualValue)
{
    m_pLayer->setDelay(2.0);
    takeEvents();
    EXPECT_EQ(m_pLayer->setDelay(-1.0), MR_PENDING);
    EXPECT_EQ(m_pLayer->delayType(), TriggerSettings::DELAY_AUTO);
    EXPECT_DOUBLE_EQ(m_pLayer->delay(), 2.0);
    EXPECT_EQ(takeEvents(), sent("delay -1"));
    // Already automatic: sent again all the same.
    EXPECT_EQ(m_pLayer->setDelay(-1.0), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("delay -1"));
    // The stored manual value counts as unchanged and leaves the type.
    EXPECT_EQ(m_pLayer->setDelay(2.0), MR_NO_CHANGE);
    EXPECT_EQ(m_pLayer->delayType(), TriggerSettings::DELAY_AUTO);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerSettingsTest, DirectEntrySendsOnlyWhileManual)
{
    EXPECT_EQ(m_pLayer->setDirectEntryOnlyDelay(5.0), MR_OK);
    EXPECT_DOUBLE_EQ(m_pLayer->delay(), 5.0);
    EXPECT_EQ(m_pLayer->delayType(), TriggerSettings::DELAY_AUTO);
    EXPECT_TRUE(takeEvents().isEmpty());

    EXPECT_EQ(m_pLayer->setDelayType(TriggerSettings::DELAY_MANUAL), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"delay type 1", "begin", "layer 0", "delay 5", "end"}));
    EXPECT_EQ(m_pLayer->setDirectEntryOnlyDelay(6.0), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("delay 6"));
    EXPECT_EQ(m_pLayer->setDelayType(TriggerSettings::DELAY_AUTO), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"delay type 0", "begin", "layer 0", "delay -1", "end"}));
    EXPECT_EQ(m_pLayer->setDelayType(TriggerSettings::TRIGGER_DELAY(2)), MR_INV_PARAM);
}

TEST_F(TriggerSettingsTest, Holdoff)
{
    EXPECT_EQ(m_pLayer->setTriggerEventHoldoff(100.5), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(m_pLayer->setTriggerEventHoldoff(2e-8), MR_OK);
    EXPECT_NEAR(m_pLayer->triggerEventHoldoff(), 3e-8, 1e-15);
    EXPECT_TRUE(takeEvents().isEmpty());

    EXPECT_EQ(m_pLayer->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL), MR_PENDING);
    EXPECT_FALSE(m_pLayer->isTriggerAutoHoldoffEnabled());
    EXPECT_EQ(takeEvents(), QStringList({"holdoff type 1", "begin", "layer 0", "holdoff 3e-08", "end"}));
    EXPECT_EQ(m_pLayer->setTriggerEventHoldoff(100.0), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("holdoff 100"));
    EXPECT_EQ(m_pLayer->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_AUTO), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"holdoff type 0", "begin", "layer 0", "holdoff -1", "end"}));
    EXPECT_EQ(m_pLayer->setTriggerAutoHoldoff(TriggerSettings::TRIGGER_HOLDOFF(5)), MR_INV_PARAM);
}

TEST_F(TriggerSettingsTest, EventSourceMenus)
{
    EXPECT_EQ(m_pLayer->setEventSource(TriggerSettings::EVENT_SOURCE(9)), MR_INV_PARAM);
    EXPECT_EQ(m_pLayer->setEventSource(TriggerSettings::EVENT_IMMEDIATE), MR_NO_CHANGE);
    EXPECT_EQ(m_pLayer->setEventSource(TriggerSettings::EVENT_BUS), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"active 0", "begin", "layer 0", "source 0", "end"}));
    EXPECT_EQ(m_pLayer->setEventSource(TriggerSettings::EVENT_TIMER), MR_PENDING);
    EXPECT_EQ(takeEvents(), sent("source 8"));
    EXPECT_EQ(m_pLayer->setEventSource(TriggerSettings::EVENT_EXTERNAL), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"menu 1", "begin", "layer 0", "source 1", "end"}));
}

TEST_F(TriggerSettingsTest, OnlyTheTriggerLayerReturnsItsMenuToTheFirstItem)
{
    TriggerSettings arm1(nullptr, TriggerSettings::EVENT_IMMEDIATE, TriggerSettings::ARM_1_LAYER);
    QStringList events;
    QObject::connect(&arm1, &TriggerSettings::setActiveIndex, [&events](int) { events << "active"; });
    QObject::connect(&arm1, &TriggerSettings::triggerLayerChanged, [&events](int layer) { events << QString::number(layer); });
    EXPECT_EQ(arm1.setEventSource(TriggerSettings::EVENT_BUS), MR_PENDING);
    EXPECT_EQ(events, QStringList({"1"}));
}

TEST_F(TriggerSettingsTest, PowerCycleDefaultsEmitNothing)
{
    m_pLayer->setEventSource(TriggerSettings::EVENT_LINE);
    m_pLayer->setMeasurementCount(7);
    m_pLayer->setDelay(3.0);
    m_pLayer->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL);
    takeEvents();
    m_pLayer->setPowerCycleDefaults();
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_EQ(m_pLayer->eventSource(), TriggerSettings::EVENT_IMMEDIATE);
    EXPECT_EQ(m_pLayer->measurementCount(), 1u);
    EXPECT_DOUBLE_EQ(m_pLayer->delay(), 0.0);
    EXPECT_DOUBLE_EQ(m_pLayer->timer(), 2e-7);
    EXPECT_EQ(m_pLayer->delayType(), TriggerSettings::DELAY_AUTO);
    EXPECT_TRUE(m_pLayer->isTriggerAutoHoldoffEnabled());
    EXPECT_EQ(m_pLayer->triggerLayer(), TriggerSettings::TRIGGER_EVENT_LAYER);
}

TEST(TriggerSettingsTexts, DelayTexts)
{
    struct Case {
        double value;
        QString text;
    };
    const Case cases[] = {
        {0.0, "0 s"},
        {1.5, "1.50000000 s"},
        {0.0025, "2.50000 ms"},
        {2.5e-6, QStringLiteral("2.50 %1s").arg(QChar(0x03BC))},
        {5e-8, "50 ns"},
        {500000.25, "500000.250 s"},
        {41.5, "41.5000000 s"},
        {4000001.5, "4000001.50000000 s"},
        {1.999999999, "2.00000000 s"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TriggerSettings::triggerDelayAsformattedString(c.value), c.text) << c.value;
}

TEST(TriggerSettingsTexts, Labels)
{
    EXPECT_EQ(TriggerSettings::convertToStringEnum(TriggerSettings::EVENT_SYNCHRONOUS), STR_SYNCHRONOUS);
    EXPECT_EQ(TriggerSettings::convertToStringEnum(TriggerSettings::EVENT_SOURCE(9)), STR_NULL);
    EXPECT_EQ(TriggerSettings::eventAsCompactString(TriggerSettings::EVENT_LINE), "LIN");
    EXPECT_EQ(TriggerSettings::eventAsCompactString(TriggerSettings::EVENT_BUS), "BUS");
    EXPECT_EQ(TriggerSettings::convertToStringEnum(TriggerSettings::DELAY_AUTO), STR_POST_TRIG_AUTO);
    EXPECT_EQ(TriggerSettings::convertToStringEnum(TriggerSettings::DELAY_MANUAL), STR_POST_TRIG_MANUAL);
}

} // namespace
