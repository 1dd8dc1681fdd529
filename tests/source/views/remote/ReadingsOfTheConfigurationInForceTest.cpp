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
#include "guardcrossing/GuardCrossingPort.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <memory>
#include <string>

using namespace Kestrune;
using Kestrune::simulation::InguardSimulator;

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
        QObject::connect(RemoteManager::instance(), &RemoteManager::remoteAction, &observer,
                         [remoteAction](CMD_ACTION_PTR) { remoteAction->note(); }, Qt::DirectConnection);
        QObject::connect(IoManager::instance()->port(), &GuardCrossingPort::transactionComplete, &observer,
                         [listEnd] { listEnd->note(); }, Qt::DirectConnection);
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
// and FETC?: the reading, when there is one, is of the function named.
TEST_F(ReadingsOfTheConfigurationInForce, EveryReadingAfterAFunctionKeyIsOfTheFunctionNamed)
{
    m_client.send("INIT:CONT ON\n");
    for (int change = 0; change < 200; ++change) {
        FUNCTION_KEY const& pressed = FUNCTION_KEYS[change % std::size(FUNCTION_KEYS)];
        SCOPED_TRACE(testing::Message() << "change " << change << " to " << pressed.name);
        ASSERT_TRUE(waitFor([] { return !FrontPanelManager::areFrontPanelKeysLocked(); }));
        ASSERT_TRUE(pressKey(QString::fromLatin1(pressed.key)));
        const std::string answer = ask("FUNC?;:FETC?\n");
        const std::size_t separator = answer.find(';');
        ASSERT_NE(separator, std::string::npos) << answer;
        const std::string name = answer.substr(0, separator);
        const std::string reading = answer.substr(separator + 1);
        const auto named = std::find_if(std::begin(FUNCTION_KEYS), std::end(FUNCTION_KEYS),
                                        [&](FUNCTION_KEY const& function) { return function.name == name; });
        ASSERT_NE(named, std::end(FUNCTION_KEYS)) << answer;
        if (reading != NO_READING) {
            EXPECT_DOUBLE_EQ(value(reading), named->reading) << answer;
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

} // namespace
