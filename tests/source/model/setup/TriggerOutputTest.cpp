#include "FunctionManager.h"
#include "KeyIndexes.h"
#include "language/Language.h"
#include "setup/TriggerOutput.h"
#include "support/RegisterFiles.h"
#include "support/TemporaryRoot.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Kestrune;
using Testing::RegisterFiles;

constexpr auto bytes = &RegisterFiles::bytes;

namespace {

constexpr int CONTROL = 9;
constexpr int LEVEL = 10;

class TriggerOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FunctionManager::m_pInstance = &m_manager;
        m_registers.recordAll({CONTROL, LEVEL});
        QObject::connect(&m_manager, &FunctionManager::beginHardwareUpdate, [this] { m_events << "begin"; });
        QObject::connect(&m_manager, &FunctionManager::endHardwareUpdate, [this] { m_events << "end"; });
        QObject::connect(&m_output, &TriggerOutput::triggerOutputChanged,
            [this](TriggerOutput::TRIGGER_OUTPUT output) { m_events << QStringLiteral("output %1").arg(output); });
        QObject::connect(&m_output, &TriggerOutput::polarityStringChanged,
            [this](INTERNATIONAL_STRING label) { m_events << language::translateToString(label); });
        m_output.initialize();
    }
    void TearDown() override { FunctionManager::m_pInstance = nullptr; }

    QStringList takeEvents()
    {
        QStringList events;
        events.swap(m_events);
        return events;
    }

    Testing::TemporaryRoot m_root;
    RegisterFiles m_registers{m_root};
    FunctionManager m_manager;
    TriggerOutput m_output;
    QStringList m_events;
};

TEST_F(TriggerOutputTest, PowerCycleDefaultsProgramNothing)
{
    EXPECT_EQ(m_output.triggerOutput(), TriggerOutput::SIGNAL_ACQUIRED);
    EXPECT_EQ(m_output.polarity(), TriggerOutput::NEGATIVE);
    EXPECT_TRUE(m_registers.take(CONTROL).isEmpty());
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerOutputTest, EventSelectsItsSourceAndIsSentInOneTransaction)
{
    struct Case {
        TriggerOutput::TRIGGER_OUTPUT output;
        int source;
    };
    const Case cases[] = {{TriggerOutput::ON_EVENT, 2}, {TriggerOutput::APERTURE_OPEN, 0}, {TriggerOutput::OFF, 2},
        {TriggerOutput::READING_COUNTS_COMPLETE, 0}, {TriggerOutput::READING_COMPLETE, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(m_output.setTriggerOutput(c.output), MR_PENDING);
        EXPECT_EQ(m_registers.take(CONTROL), bytes({c.source}));
        EXPECT_EQ(takeEvents(), QStringList({"begin", QStringLiteral("output %1").arg(c.output), "end"}));
    }
    EXPECT_EQ(m_output.setTriggerOutput(TriggerOutput::READING_COMPLETE), MR_NO_CHANGE);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerOutputTest, UnknownEventIsRefused)
{
    for (int value : {6, -2}) {
        EXPECT_EQ(m_output.setTriggerOutput(TriggerOutput::TRIGGER_OUTPUT(value)), MR_INV_PARAM);
        EXPECT_EQ(m_output.triggerOutput(), TriggerOutput::SIGNAL_ACQUIRED);
    }
    EXPECT_TRUE(m_registers.take(CONTROL).isEmpty());
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerOutputTest, RegisterFailureKeepsTheSetting)
{
    m_registers.remove(CONTROL);
    EXPECT_EQ(m_output.setTriggerOutput(TriggerOutput::ON_EVENT), MR_PENDING);
    EXPECT_EQ(m_output.triggerOutput(), TriggerOutput::ON_EVENT);
    EXPECT_EQ(m_output.setPolarity(TriggerOutput::POSITIVE), MR_PENDING);
    EXPECT_EQ(m_output.polarity(), TriggerOutput::POSITIVE);
    EXPECT_EQ(m_output.updateDevOrizeHardware(), MR_FAILED);
}

TEST_F(TriggerOutputTest, PolarityLabelAndBit)
{
    EXPECT_EQ(m_output.setPolarity(TriggerOutput::POSITIVE), MR_PENDING);
    EXPECT_EQ(m_output.setPolarity(TriggerOutput::POSITIVE), MR_NO_CHANGE);
    EXPECT_EQ(takeEvents(), QStringList({"POS"}));
    EXPECT_EQ(m_registers.take(CONTROL), bytes({8}));

    m_output.onTogglePolarity(KeyIndexes());
    EXPECT_EQ(m_output.polarity(), TriggerOutput::NEGATIVE);
    EXPECT_EQ(takeEvents(), QStringList({"NEG"}));
    EXPECT_EQ(m_registers.take(CONTROL), bytes({0}));

    EXPECT_EQ(m_output.setPolarity(TriggerOutput::POLARITY(2)), MR_INV_PARAM);
    EXPECT_EQ(m_output.polarity(), TriggerOutput::NEGATIVE);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(TriggerOutputTest, HardwareRefreshes)
{
    m_output.setTriggerOutput(TriggerOutput::ON_EVENT);
    m_output.setPolarity(TriggerOutput::POSITIVE);
    m_registers.take(CONTROL);
    takeEvents();

    EXPECT_EQ(m_output.updateDevOrizeHardware(), MR_OK);
    EXPECT_EQ(m_registers.take(CONTROL), bytes({10, 10}));
    m_output.updateInGuardHardware();
    m_output.updateUserInterface();
    EXPECT_EQ(takeEvents(), QStringList({"output 4", "POS"}));
}

TEST_F(TriggerOutputTest, PulseBorrowsTheOutputFromTheInguardSignal)
{
    m_output.setTriggerOutput(TriggerOutput::READING_COMPLETE);
    m_registers.take(CONTROL);
    EXPECT_EQ(m_output.generatePulse(), MR_OK);
    EXPECT_EQ(m_registers.take(CONTROL), bytes({2, 0}));
    EXPECT_EQ(m_registers.take(LEVEL), bytes({0, 1}));

    m_output.setTriggerOutput(TriggerOutput::OFF);
    m_registers.take(CONTROL);
    EXPECT_EQ(m_output.generatePulse(), MR_OK);
    EXPECT_TRUE(m_registers.take(CONTROL).isEmpty());
    EXPECT_EQ(m_registers.take(LEVEL), bytes({0, 1}));
}

TEST_F(TriggerOutputTest, FailedPulseLeavesTheSourceAndReportsTheError)
{
    m_registers.remove(LEVEL);
    EXPECT_EQ(m_output.generatePulse(), MR_FAILED);
    EXPECT_EQ(m_registers.take(CONTROL), bytes({2}));

    m_registers.remove(CONTROL);
    EXPECT_EQ(m_output.generatePulse(), MR_FAILED);
}

TEST_F(TriggerOutputTest, LimitEventPulsesOnlyOnEvent)
{
    EXPECT_EQ(m_output.generateEvent(), MR_NO_CHANGE);
    EXPECT_TRUE(m_registers.take(LEVEL).isEmpty());
    m_output.setTriggerOutput(TriggerOutput::ON_EVENT);
    EXPECT_EQ(m_output.generateEvent(), MR_OK);
    EXPECT_EQ(m_registers.take(LEVEL), bytes({0, 1}));
}

TEST_F(TriggerOutputTest, Labels)
{
    EXPECT_EQ(TriggerOutput::triggerOutputAsList(),
        QList<QString>({"OFF", "Signal Acquired", "Aperture open", "Reading counts complete", "On Event",
            "Reading complete"}));
    EXPECT_EQ(TriggerOutput::convertToStringEnum(TriggerOutput::TRIGGER_OUTPUT(6)), STR_NULL);
    EXPECT_EQ(TriggerOutput::convertToStringEnum(TriggerOutput::POSITIVE), STR_TRIGGER_OUT_POLARITY_POS);
    EXPECT_EQ(TriggerOutput::convertToStringEnum(TriggerOutput::NEGATIVE), STR_TRIGGER_OUT_POLARITY_NEG);
}

} // namespace
