// The reading queries meet a configuration change in the whole instrument:
// whatever the timing, no reading taken under the configuration before is
// answered once a query can name the new one.
#include "NativeInstrumentFixture.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "IoManager.h"
#include "MainScreen.h"
#include "RemoteManager.h"
#include "RemoteStatus.h"
#include "ThreadHandOver.h"
#include "TriggerModel.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/MessageTypes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <memory>
#include <string>

using namespace Kestrune;
using Kestrune::simulation::InguardSimulator;
using Kestrune::simulation::TriggerModel;

namespace {

const std::string NO_READING = "+9.91E+37\n";

// What each function key reads when the simulated inguard measures by
// function with no signal applied: half the full scale of the range the
// function starts on.
struct FUNCTION_KEY
{
    const char* key;
    std::string name;
    double reading;
};

const FUNCTION_KEY FUNCTION_KEYS[] = {
    {"OHMS", "\"RES\"", 10.1e3},
    {"DCI", "\"CURR\"", 15.1},
    {"DCV", "\"VOLT\"", 525.0},
};

// The trigger settings the inguard has, as the commands it received set
// them: continuous initiation, and the source and count per layer (trigger,
// arm 1, arm 2).
struct InguardTriggers
{
    bool isContinuous = true;
    std::array<quint32, 3> sources{TriggerModel::IMMEDIATE, TriggerModel::IMMEDIATE, TriggerModel::IMMEDIATE};
    std::array<quint32, 3> counts{1, 1, 1};

    bool operator==(InguardTriggers const& other) const
    {
        return isContinuous == other.isContinuous && sources == other.sources && counts == other.counts;
    }
};

InguardTriggers inguardTriggers(QVector<InGuardMessage> const& received)
{
    // The inguard's selector word for continuous initiation on.
    constexpr quint32 CONTINUOUS_ON = 2;
    InguardTriggers triggers;
    std::size_t layer = 0;
    for (InGuardMessage const& command : received) {
        const quint32 payload = command.payloadAsLong();
        switch (command.type()) {
        case TRIGGER_LAYER_SELECT:
            layer = std::min<std::size_t>(payload, triggers.counts.size() - 1);
            break;
        case TRIGGER_EVENT_SOURCE:
            triggers.sources[layer] = payload;
            break;
        case TRIGGER_LAYER_COUNT:
            triggers.counts[layer] = payload;
            break;
        case INITIATE_CONTINUOUS:
            triggers.isContinuous = payload == CONTINUOUS_ON;
            break;
        // INITiate:CONTinuous alone goes as a live event.
        case LIVE_TRIGGER:
            if (payload == TriggerModel::CONTINUOUS_ON || payload == TriggerModel::CONTINUOUS_OFF)
                triggers.isContinuous = payload == TriggerModel::CONTINUOUS_ON;
            break;
        default:
            break;
        }
    }
    return triggers;
}

// Set once, from whichever thread the event happens on.
struct Occurrence
{
    std::atomic<bool> isSeen{false};
    std::promise<void> seen;

    void note()
    {
        if (!isSeen.exchange(true))
            seen.set_value();
    }
};

class ReadingsOfTheConfigurationInForce : public Testing::NativeInstrumentFixture
{
protected:
    void SetUp() override
    {
        NativeInstrumentFixture::SetUp();
        inguard.setReadingKind(InguardSimulator::BY_FUNCTION);
        inguard.setReadingInterval(std::chrono::milliseconds(1));
        inguard.setStreaming(true);
        powerOn();
        connectClient();
    }

    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        NativeInstrumentFixture::TearDown();
    }

    // The first reading FETC? answers, once one is there.
    std::string fetchedReading()
    {
        std::string reading;
        EXPECT_TRUE(waitFor([&] { return (reading = ask("FETC?\n")) != NO_READING; }));
        return reading;
    }

    static double value(std::string const& reading) { return std::stod(reading); }

    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    // Remote control taken while the change's list waits for the inguard's
    // end. The end either comes once the model is in remote, or it comes
    // just as remote is taken: the remote change's action is handed to this
    // (GUI) thread, then the end, before this thread serves either, so that
    // the end is served in local and the remote change before the panel
    // hears that the change is through.
    void takeRemoteControl(bool isEndServedInLocal)
    {
        if (!isEndServedInLocal) {
            m_client.send("SYST:REM\n");
            ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->isInRemote(); }));
            inguard.holdEndAcknowledgement(false);
            return;
        }
        auto const remoteAction = std::make_shared<Occurrence>();
        auto const listEnd = std::make_shared<Occurrence>();
        QObject observer;
        // Each observer is connected on the thread that emits, so that what
        // it holds was made before on that thread or handed over to it.
        invokeBlocking(RemoteManager::instance(), [&] {
            QObject::connect(RemoteManager::instance(), &RemoteManager::remoteAction, &observer,
                             [remoteAction](CMD_ACTION_PTR) { remoteAction->note(); }, Qt::DirectConnection);
        });
        GuardCrossingPort* pPort = IoManager::instance()->port();
        invokeBlocking(pPort, [&] {
            QObject::connect(pPort, &GuardCrossingPort::transactionComplete, &observer, [listEnd] { listEnd->note(); },
                             Qt::DirectConnection);
        });
        const auto limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS);
        m_client.send("SYST:REM\n");
        ASSERT_EQ(remoteAction->seen.get_future().wait_for(limit), std::future_status::ready);
        inguard.holdEndAcknowledgement(false);
        ASSERT_EQ(listEnd->seen.get_future().wait_for(limit), std::future_status::ready);
    }
};

// The panel's function change: FUNC? names the new function as soon as it is
// enabled, while its settings still wait for the inguard, which measures the
// function before until they reach it.
TEST_F(ReadingsOfTheConfigurationInForce, NoReadingOfTheFunctionLeftWhileTheInguardTakesTheNewOne)
{
    ASSERT_EQ(ask("FUNC?\n"), "\"VOLT\"\n");
    m_client.send("INIT:CONT ON\n");
    EXPECT_DOUBLE_EQ(value(fetchedReading()), 525.0);

    inguard.holdEndAcknowledgement(true);
    ASSERT_TRUE(pressKey(QStringLiteral("OHMS")));
    ASSERT_TRUE(waitFor([&] { return ask("FUNC?\n") == "\"RES\"\n"; }));
    EXPECT_EQ(ask("FETC?\n"), NO_READING);
    EXPECT_EQ(ask("FNOW? 1\n"), NO_READING);
    EXPECT_EQ(ask("FETC?\n"), NO_READING);

    inguard.holdEndAcknowledgement(false);
    EXPECT_DOUBLE_EQ(value(fetchedReading()), 10.1e3);
}

// A function key pressed while another list is on its way to the inguard:
// the change's list waits behind it. The end of the list before leaves the
// change locked; only the end of the change's own list lets keys and
// queries act.
TEST_F(ReadingsOfTheConfigurationInForce, OnlyTheFunctionChangesOwnListLiftsItsLock)
{
    FunctionManager const* pFunctions = FunctionManager::instance();
    const auto ends = [this] { return inguardCommands().count(SEND_END_TOKEN); };
    ASSERT_EQ(ask("*OPC?\n"), "1\n");
    ASSERT_TRUE(waitFor([] { return !FrontPanelManager::areFrontPanelKeysLocked(); }));

    inguard.holdEndAcknowledgement(true);
    const int endsBefore = ends();
    m_client.send("VOLT:DC:RANG 1\n");
    ASSERT_TRUE(waitFor([&] { return ends() > endsBefore; }));
    ASSERT_TRUE(pressKey(QStringLiteral("OHMS")));
    ASSERT_TRUE(waitFor([&] { return pFunctions->activePrimaryFunction() == FunctionManager::FN_OHMS; }));
    ASSERT_TRUE(pFunctions->isFunctionInterfaceLocked());

    // The list before ends; the port hands its end to this (GUI) thread
    // before it sends the next list, whose end the inguard then holds.
    const int endsHeld = ends();
    inguard.releaseHeldEndAcknowledgement();
    ASSERT_TRUE(waitFor([&] { return ends() > endsHeld; }));
    // What that end sets off on this thread takes two turns of its loop.
    bool isServed = false;
    QMetaObject::invokeMethod(
        qApp, [&] { QMetaObject::invokeMethod(qApp, [&] { isServed = true; }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return isServed; }));
    EXPECT_TRUE(pFunctions->isFunctionInterfaceLocked());
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());

    inguard.holdEndAcknowledgement(false);
    EXPECT_TRUE(waitFor([&] {
        return !pFunctions->isFunctionInterfaceLocked() && !FrontPanelManager::areFrontPanelKeysLocked();
    }));
    EXPECT_EQ(ask("FUNC?\n"), "\"RES\"\n");
}

// Function keys pressed one after another, each followed at once by FUNC?
// and FETC?, then FUNC? again: the reading, when there is one, is of the
// function named on both sides of it. The panel's key may act between the
// two commands of the line; then the reading is of one of the two named.
TEST_F(ReadingsOfTheConfigurationInForce, EveryReadingAfterAFunctionKeyIsOfTheFunctionNamed)
{
    m_client.send("INIT:CONT ON\n");
    const auto functionNamed = [](std::string const& name) {
        return std::find_if(std::begin(FUNCTION_KEYS), std::end(FUNCTION_KEYS),
                            [&](FUNCTION_KEY const& function) { return function.name == name; });
    };
    for (int change = 0; change < 200; ++change) {
        FUNCTION_KEY const& pressed = FUNCTION_KEYS[change % std::size(FUNCTION_KEYS)];
        SCOPED_TRACE(testing::Message() << "change " << change << " to " << pressed.name);
        ASSERT_TRUE(waitFor([] { return !FrontPanelManager::areFrontPanelKeysLocked(); }));
        ASSERT_TRUE(pressKey(QString::fromLatin1(pressed.key)));
        const std::string answer = ask("FUNC?;:FETC?\n");
        const std::string nameAfter = ask("FUNC?\n");
        const std::size_t separator = answer.find(';');
        ASSERT_NE(separator, std::string::npos) << answer;
        const auto before = functionNamed(answer.substr(0, separator));
        const std::string reading = answer.substr(separator + 1);
        const auto after = functionNamed(nameAfter.substr(0, nameAfter.size() - 1));
        ASSERT_NE(before, std::end(FUNCTION_KEYS)) << answer;
        ASSERT_NE(after, std::end(FUNCTION_KEYS)) << nameAfter;
        if (reading != NO_READING) {
            EXPECT_TRUE(value(reading) == before->reading || value(reading) == after->reading)
                << answer << nameAfter;
        }
        ASSERT_TRUE(waitFor([&] { return ask("FUNC?\n") == pressed.name + '\n'; }));
    }
}

// READ?, then another configuration: FETC? sent with the change, while the
// inguard takes it, or once it is in force, answers at once as after ABOR,
// with no reading of the configuration before.
TEST_F(ReadingsOfTheConfigurationInForce, FetchAfterReadAndAConfigurationChangeAnswersNoReading)
{
    const struct
    {
        const char* change;
        bool isAwaited;
    } rows[] = {
        {"CONF:RES 1", false},
        {"CONF:RES 1", true},
        {"CONF:VOLT 1", false},
        {"CALC:MATH:CFAC:STAT ON", true},
    };
    m_client.send("SYST:REM\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.change << (row.isAwaited ? ", in force" : ", at once"));
        const std::string reading = ask("CONF:VOLT:DC 10;:READ?\n");
        ASSERT_NE(reading, NO_READING);
        EXPECT_DOUBLE_EQ(value(reading), 10.1) << reading;
        if (row.isAwaited) {
            ASSERT_EQ(ask(std::string(row.change) + ";*OPC?\n"), "1\n");
            ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
            EXPECT_EQ(ask("FETC?\n"), NO_READING);
        } else {
            EXPECT_EQ(ask(std::string(row.change) + ";:FETC?\n"), NO_READING);
        }
        EXPECT_EQ(ask("SYST:ERR?\n"), "-230,\"Data corrupt or stale\"\n");
        m_client.send("CALC:MATH:CFAC:STAT OFF\n");
    }
}

// A function key pressed in local whose change is still on its way to the
// inguard as remote control is taken: once the change is through, the panel
// is locked as remote control locks it, whichever control the instrument was
// under when the inguard confirmed the change. A function key then changes
// nothing under a reading query, which is answered, and Go to Local acts.
TEST_F(ReadingsOfTheConfigurationInForce, APanelFunctionChangeAsRemoteIsTakenChangesNothingUnderAReadingQuery)
{
    const struct
    {
        const char* name;
        bool isEndServedInLocal;
    } rows[] = {
        {"the end served in remote", false},
        {"the end served in local, heard in remote", true},
    };
    FunctionManager const* pFunctions = FunctionManager::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // In local on DC volts, nothing else on its way: the change's own
        // list is the one held.
        ASSERT_EQ(ask("SYST:LOC;*OPC?\n"), "1\n");
        ASSERT_TRUE(waitFor([&] { return !pFunctions->isInRemote() && !FrontPanelManager::areFrontPanelKeysLocked(); }));
        ASSERT_TRUE(pressKey(QStringLiteral("DCV")));
        ASSERT_TRUE(waitFor([&] {
            return pFunctions->activePrimaryFunction() == FunctionManager::FN_DCV
                && !FrontPanelManager::areFrontPanelKeysLocked();
        }));
        ASSERT_EQ(ask("*OPC?\n"), "1\n");
        inguard.holdEndAcknowledgement(true);
        ASSERT_TRUE(pressKey(QStringLiteral("OHMS")));
        ASSERT_TRUE(waitFor([&] { return pFunctions->activePrimaryFunction() == FunctionManager::FN_OHMS; }));
        ASSERT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());
        takeRemoteControl(row.isEndServedInLocal);
        ASSERT_EQ(ask("*OPC?\n"), "1\n");

        // A reading query waits for its readings while a function key is
        // pressed: the key changes nothing, and the query is answered.
        inguard.setStreaming(false);
        m_client.send("READ?\n");
        ASSERT_TRUE(waitFor([] { return RemoteManager::measurementConfiguration()->isFetching(); }));
        ASSERT_TRUE(pressKey(QStringLiteral("DCI")));
        EXPECT_TRUE(waitFor([&] {
            return prompt() == QStringLiteral("Operation unavailable when in remote mode")
                || pFunctions->activePrimaryFunction() == FunctionManager::FN_DCI;
        }));
        inguard.setStreaming(true);
        const std::string reading = answerLine();
        ASSERT_FALSE(reading.empty());
        EXPECT_DOUBLE_EQ(value(reading), 10.1e3) << reading;
        EXPECT_EQ(ask("FUNC?\n"), "\"RES\"\n");

        ASSERT_TRUE(pressKey(QStringLiteral("F5")));
        EXPECT_TRUE(waitFor([&] { return !pFunctions->isInRemote() && !RemoteStatus::instance().isRemote(); }));
    }
}

// A reset ends in DC volts without a function change of the panel or of
// CONFigure: once FUNC? names DC volts no reading of the function before is
// answered, also while the I/O side, held here, has not yet taken DC volts.
TEST_F(ReadingsOfTheConfigurationInForce, NoReadingOfTheFunctionLeftByAResetBeforeTheIoSideTakesDcVolts)
{
    m_client.send("CONF:RES 10000;:INIT:CONT ON\n");
    ASSERT_TRUE(waitFor([&] { return ask("FUNC?\n") == "\"RES\"\n"; }));
    EXPECT_DOUBLE_EQ(value(fetchedReading()), 10.1e3);

    // The I/O thread held until the end of the test.
    auto held = std::make_shared<std::promise<void>>();
    std::future<void> isHeld = held->get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    postCall(IoManager::m_pInstance, [held, released] {
        held->set_value();
        released.wait_for(std::chrono::milliseconds(DEADLINE_MS));
    });
    auto releaseIoThread = qScopeGuard([&release] { release.set_value(); });
    ASSERT_EQ(isHeld.wait_for(std::chrono::milliseconds(DEADLINE_MS)), std::future_status::ready);

    // What *RST runs: the remote thread would wait for the inguard, which
    // the held I/O side never reaches.
    ASSERT_EQ(FunctionManager::instance()->reset(true), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return ask("FUNC?\n") == "\"VOLT\"\n"; }));
    EXPECT_EQ(ask("FNOW? 1\n"), NO_READING);
    EXPECT_EQ(ask("FETC?\n"), NO_READING);

    releaseIoThread.dismiss();
    release.set_value();
    m_client.send("INIT:CONT ON\n");
    EXPECT_DOUBLE_EQ(value(fetchedReading()), 525.0);
}

// AC current on 30 A, configured remotely or chosen on the panel, then
// configured and measured on each of its ranges: every reading is taken on
// the range configured, none on the 30 A range left before.
TEST_F(ReadingsOfTheConfigurationInForce, AcCurrentReadsOnTheRangeConfiguredAfterThe30ARange)
{
    const struct
    {
        const char* range;
        double reading;
    } rows[] = {{"1E-5", 1.01e-5}, {"1E-4", 1.01e-4}, {"1E-3", 1.01e-3}, {"1E-2", 1.01e-2},
                {"0.1", 0.101},    {"1", 1.01},       {"10", 10.1},      {"30", 15.1}};
    const auto onThirtyAmps = [&](bool isPanel) {
        if (!isPanel) {
            EXPECT_DOUBLE_EQ(value(ask("CONF:CURR:AC 30;:READ?\n")), 15.1);
            return;
        }
        m_client.send("SYST:LOC\n");
        ASSERT_TRUE(waitFor([] { return !FrontPanelManager::areFrontPanelKeysLocked(); }));
        ASSERT_TRUE(waitFor([&] { return softkeyTexts().first().startsWith(QStringLiteral("Range")); }));
        ASSERT_TRUE(pressKey(QStringLiteral("F1")));
        // The range list's pages, "More" on the last key, up to the 30 A key.
        int key = -1;
        QStringList page;
        ASSERT_TRUE(waitFor([&] {
            const QStringList texts = softkeyTexts();
            key = int(texts.indexOf(QStringLiteral("30 A")));
            if (key < 0 && texts != page && texts.last() == QStringLiteral("More")) {
                page = texts;
                pressKey(QStringLiteral("F5"));
            }
            return key >= 0;
        })) << softkeyTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(key + 1)));
        ASSERT_TRUE(waitFor([&] { return softkeyTexts().first() == QStringLiteral("Range\n30 A"); }));
        EXPECT_DOUBLE_EQ(value(ask("SYST:REM;:READ?\n")), 15.1);
    };
    m_client.send("SYST:REM;:CONF:CURR:AC\n");
    for (bool isPanel : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << (isPanel ? "panel" : "remote") << " 30 A, then " << row.range);
            onThirtyAmps(isPanel);
            EXPECT_DOUBLE_EQ(value(ask(std::string("CONF:CURR:AC ") + row.range + ";:READ?\n")), row.reading);
            onThirtyAmps(isPanel);
            EXPECT_DOUBLE_EQ(value(ask(std::string("MEAS:CURR:AC? ") + row.range + "\n")), row.reading);
        }
    }
}

// CONFigure returns the trigger system to its defaults (continuous initiation
// off) in local and in remote: the inguard is told with the configuration and
// stops triggering as the model says, also once back in local; READ? answers.
TEST_F(ReadingsOfTheConfigurationInForce, ConfigureSendsTheTriggerSettingsItResetsToTheInguard)
{
    const InguardTriggers set{true, {TriggerModel::BUS, TriggerModel::IMMEDIATE, TriggerModel::IMMEDIATE}, {3, 1, 2}};
    const InguardTriggers reset{false, {TriggerModel::IMMEDIATE, TriggerModel::IMMEDIATE, TriggerModel::IMMEDIATE},
                                {1, 1, 1}};
    // In local and in remote, a configuration that changes the function and
    // one of the function in force, taken in turn.
    const struct
    {
        const char* control;
        const char* configuration;
    } rows[] = {
        {"SYST:LOC", "CONF:VOLT:DC 10"}, // DC volts in force since power-on
        {"SYST:LOC", "CONF:RES"},        // changes to ohms
        {"SYST:REM", "CONF:VOLT:DC 10"}, // changes back to DC volts
        {"SYST:REM", "CONF:VOLT:DC 10"}, // DC volts in force
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.control << ", " << row.configuration);
        ASSERT_EQ(ask(std::string(row.control) + ";:INIT:CONT ON;:TRIG:SOUR BUS;COUN 3;:ARM:LAY2:COUN 2;*OPC?\n"),
                  "1\n");
        ASSERT_TRUE(waitFor([&] { return inguardTriggers(inguard.receivedCommands()) == set; }));
        ASSERT_EQ(ask(std::string(row.configuration) + ";*OPC?\n"), "1\n");
        EXPECT_EQ(ask("INIT:CONT?;:TRIG:SOUR?;COUN?;:ARM:LAY2:COUN?\n"), "0;IMM;1;1\n");
        EXPECT_TRUE(waitFor([&] { return inguardTriggers(inguard.receivedCommands()) == reset; }));
    }
    const std::string reading = ask("READ?\n");
    ASSERT_NE(reading, NO_READING);
    EXPECT_DOUBLE_EQ(value(reading), 10.1);

    // Back in local the settings stay as CONFigure left them, in the model
    // and in the inguard, until the panel's readings are started again.
    ASSERT_EQ(ask("SYST:LOC;*OPC?\n"), "1\n");
    EXPECT_EQ(ask("INIT:CONT?\n"), "0\n");
    EXPECT_TRUE(inguardTriggers(inguard.receivedCommands()) == reset);
    m_client.send("INIT:CONT ON\n");
    EXPECT_DOUBLE_EQ(value(fetchedReading()), 10.1);
}

} // namespace
