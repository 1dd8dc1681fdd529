#include "remote/engine/HubFixture.h"

#include "FakeGpibBoard.h"
#include "FakePort.h"
#include "GpibDirectSend.h"
#include "MeasurementStatus.h"
#include "RemoteActions.h"
#include "RemoteManager.h"
#include "StubLanguage.h"
#include "ThreadHandOver.h"
#include "gpibtask.h"
#include "queue/QueryResponse.h"
#include "setup/RemotePorts.h"

#include <QTest>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>

using namespace Kestrune;

namespace {

// Readings 1, 2, 3, ... as the queue would hold them; the NR3 text of n is
// "+n.0E+0". A reading can be made an overload.
class FakeReadings : public ReadingSource
{
public:
    unsigned expectedMeasurements() const override { return expected; }
    unsigned measurementsQueued() const override { return queued; }
    bool nextMeasurement(std::string& text) override
    {
        double value = 0;
        if (!nextMeasurement(value))
            return false;
        text = MeasurementStatus::isNotInfinite(value) ? "+" + std::to_string(int(value)) + ".0E+0" : "+9.90E+37";
        return true;
    }
    bool nextMeasurement(double& value) override
    {
        ++attempts;
        if (m_cursor >= queued)
            return false;
        ++m_cursor;
        // A later run's readings count on from its number times ten.
        value = m_cursor == overloadAt ? 9.9e37 : double(run * 10 + m_cursor);
        return true;
    }
    bool nextMeasurement(unsigned char* out, unsigned& length) override
    {
        double value = 0;
        return nextMeasurement(value, out, length);
    }
    // The item of the format last configured, over the fake's scale.
    bool nextMeasurement(double& value, unsigned char* out, unsigned& length) override
    {
        if (!nextMeasurement(value))
            return false;
        auto copy = [&](auto const& item) {
            std::memcpy(out, item.data(), item.size());
            length = unsigned(item.size());
        };
        switch (m_format) {
        case RemotePorts::FORMAT_PACKED_16: copy(QueryResponse::to16Bit(value, m_scale, m_swapped)); break;
        case RemotePorts::FORMAT_PACKED_32: copy(QueryResponse::to32Bit(value, m_scale, m_swapped)); break;
        case RemotePorts::FORMAT_REAL_32: copy(QueryResponse::toSReal(value, m_scale, m_swapped)); break;
        default: copy(QueryResponse::toDReal(value, m_scale, m_swapped)); break;
        }
        return true;
    }
    bool nextTimestamp(std::string& text) override
    {
        double value = 0;
        if (!nextMeasurement(value))
            return false;
        text = std::to_string(int(value)) + "s";
        return true;
    }
    unsigned rawMeasurements(unsigned char** data, unsigned) override
    {
        *data = nullptr;
        return 0;
    }
    void resetReadCursor() override { m_cursor = 0; }
    unsigned runNumber() const override { return run; }
    unsigned configurationNumber() const override { return configuration; }
    // The new run holds no readings.
    void restartMeasurements() override
    {
        queued = 0;
        ++restarts;
    }
    void clearMeasurements() override { restartMeasurements(); }
    unsigned latestTriggerRun() const override { return triggerRun; }
    TriggerRun::STATE triggerRunState(unsigned number) const override
    {
        return number == triggerRun ? triggerRunStanding.load() : TriggerRun::ENDED;
    }
    bool hasConfigurationReading() const override { return true; }
    // ASCII leaves the scale as it was.
    RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(unsigned, RemotePorts::DATA_FORMAT format,
                                                                   bool swapped) override
    {
        m_cursor = 0;
        m_format = format;
        m_swapped = swapped;
        if (format != RemotePorts::FORMAT_ASCII)
            m_scale = binaryScale;
        return {m_scale, 0, directTransfer, swapped, {0, 0}};
    }
    // The 4470A's text of the last reading stored.
    void formatPrimaryMeasurementFor4470(std::string& text) override { text = "primary " + std::to_string(queued); }
    void formatSecondaryMeasurementFor4470(std::string& text) override
    {
        text = "secondary " + std::to_string(queued);
    }
    unsigned measurementItemSize() const override { return itemSize; }
    uint64_t unusedMemory() const override { return unused; }
    bool isTriggerTooFast() const override { return tooFast; }
    short setupSyncMode(unsigned char bytesPerReading, bool ascii) override
    {
        syncBytes = bytesPerReading;
        syncAscii = ascii;
        return 0;
    }
    short activateSyncMode(bool active) override
    {
        syncActive = active;
        return 0;
    }

    // A reading arrives in the queue.
    void store()
    {
        ++queued;
        RemoteManager::notifyReadingStored();
    }

    std::atomic<unsigned> attempts{0};
    std::atomic<int> syncBytes{0};
    std::atomic<bool> syncAscii{false};
    std::atomic<bool> syncActive{false};
    std::atomic<unsigned> expected{1};
    std::atomic<unsigned> queued{10};
    std::atomic<unsigned> run{0};
    std::atomic<unsigned> configuration{0};
    std::atomic<unsigned> restarts{0};
    // The trigger run an initiation opens, and how it stands.
    std::atomic<unsigned> triggerRun{1};
    std::atomic<TriggerRun::STATE> triggerRunStanding{TriggerRun::OPEN};
    std::atomic<unsigned> overloadAt{0};
    std::atomic<bool> directTransfer{false};
    std::atomic<unsigned> itemSize{16};
    std::atomic<uint64_t> unused{135000000};
    std::atomic<bool> tooFast{false};
    std::atomic<double> binaryScale{1.0};

private:
    unsigned m_cursor = 0;
    double m_scale = 1.0;
    RemotePorts::DATA_FORMAT m_format = RemotePorts::FORMAT_ASCII;
    bool m_swapped = false;
};

// The fetch commands a test adds to the stub language.
void addFetchCommands()
{
    auto measurement = [] { return RemoteManager::measurementConfiguration(); };
    stub::setExtraCommand("READ?", [measurement](const std::string&) -> short {
        if (short refused = stub::queryPreamble())
            return refused;
        if (!measurement()->initiateRead())
            return RemoteMeasurement::MR_TRIGGER_DEADLOCK;
        return measurement()->fetchMeasurementsAsynchronously(1);
    });
    stub::setExtraCommand("FETC?", [measurement](const std::string& source) -> short {
        if (short refused = stub::queryPreamble())
            return refused;
        return measurement()->fetchMeasurementsAsynchronously(source.empty() ? 1 : unsigned(std::atoi(source.c_str())));
    });
    stub::setExtraCommand("FNOW?", [measurement](const std::string& count) -> short {
        if (short refused = stub::queryPreamble())
            return refused;
        return measurement()->fetchMeasurementsImmediately(unsigned(std::atoi(count.c_str())));
    });
    stub::setExtraCommand("FORM", [](const std::string& format) -> short {
        RemotePortsView* pView = RemoteManager::portConfiguration();
        pView->setDataFormat(format == "ASC", format == "PACK,2" ? 2 : 4);
        return 0;
    });
    stub::setExtraCommand("FORM:BORD", [](const std::string& order) -> short {
        RemoteManager::portConfiguration()->setDataOrder(order == "SWAP" ? 1 : 0);
        return 0;
    });
}

void removeFetchCommands()
{
    for (const char* header : {"READ?", "FETC?", "FNOW?", "FORM", "FORM:BORD"})
        stub::setExtraCommand(header, nullptr);
}

std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text += char(value);
    return text;
}

// A READ? of the stub language held at its start until `release` holds:
// then it starts its measurement, takes `afterStart`, and fetches, as the
// real one does.
struct HeldRead
{
    std::atomic<bool> begun{false};
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    std::atomic<short> result{0};
};

std::shared_ptr<HeldRead> holdReadUntil(std::function<bool()> release,
                                        std::function<void(RemoteMeasurement&)> afterStart = {})
{
    auto read = std::make_shared<HeldRead>();
    stub::setExtraCommand("READ?", [read, release, afterStart](const std::string&) -> short {
        read->begun = true;
        read->released = eventually(release);
        RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
        if (!pMeasurement->initiateRead()) {
            read->result = RemoteMeasurement::MR_TRIGGER_DEADLOCK;
        } else {
            if (afterStart)
                afterStart(*pMeasurement);
            read->result = pMeasurement->fetchMeasurementsAsynchronously(1);
        }
        read->ended = true;
        return read->result;
    });
    return read;
}

} // namespace

// The remote manager started as in the program, its hub serving Ethernet on
// a loopback port; a stand-in on this thread accepts every trigger action.
class RemoteFetchTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        addFetchCommands();
        RemotePorts::m_pInstance = &m_ports;
        RemoteManager::m_pInstance = new RemoteManager;
        RemoteManager::measurementConfiguration()->setReadingSource(&m_readings);
        QObject::connect(
            RemoteManager::m_pInstance, &RemoteManager::remoteAction, &m_standIn,
            [this](CMD_ACTION_PTR pAction) {
                ++m_actions;
                auto* pTrigger = dynamic_cast<RemoteTriggerAction*>(pAction);
                if (pTrigger != nullptr)
                    m_triggers.push_back(pTrigger->event().event());
                m_actionKinds.push_back(pTrigger != nullptr                                ? "trigger"
                                        : dynamic_cast<RemoteResetAction*>(pAction) != nullptr ? "reset"
                                                                                                : "other");
                pAction->completion()->complete(QVariant::fromValue<short>(m_actionResult));
                delete pAction;
            },
            Qt::QueuedConnection);
        RemoteManager::m_pInstance->startThread();
        // Its thread may be done before a wait for its signal begins: the
        // state it leaves is what is waited for.
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteManager::m_pInstance->isInitialized(); }, 10000));
        ASSERT_TRUE(connectClient(m_client));
    }

    void TearDown() override
    {
        m_client.close();
        delete RemoteManager::m_pInstance;
        RemoteManager::m_pInstance = nullptr;
        RemotePorts::m_pInstance = nullptr;
        removeFetchCommands();
        HubFixture::TearDown();
    }

    // Sends the message and collects the answer until done holds, serving
    // the actions meanwhile.
    std::string ask(const std::string& message, std::function<bool(const std::string&)> const& done)
    {
        m_client.send(message);
        std::string got;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                got += m_client.readUntil([&](const std::string& more) { return done(got + more); }, 5ms);
                return done(got);
            },
            5000))
            << "the answer to " << message << " is incomplete: " << got;
        return got;
    }

    // Sends READ?, held as holdReadUntil gives, does `meanwhile` once it has
    // begun, and waits for its end.
    void readWhile(HeldRead const& read, std::function<void()> const& meanwhile)
    {
        m_client.send("READ?\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.begun.load(); }, Testing::EVENT_DEADLINE_MS));
        meanwhile();
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.ended.load(); }, Testing::EVENT_DEADLINE_MS))
            << "the READ? waits on for its readings";
    }

    // READ? of three readings, none stored yet, once it waits for them.
    void startReadOfThree()
    {
        m_readings.expected = 3;
        m_readings.queued = 0;
        m_client.send("READ?\n");
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteManager::measurementConfiguration()->isFetching(); }, 5000));
    }

    std::string askLine(const std::string& message)
    {
        return ask(message, [](const std::string& got) { return got.find('\n') != std::string::npos; });
    }

    std::string askBytes(const std::string& message, std::size_t count)
    {
        return ask(message, [count](const std::string& got) { return got.size() >= count; });
    }

    RemotePorts m_ports;
    FakeReadings m_readings;
    QObject m_standIn;
    int m_actions = 0;
    std::vector<std::string> m_actionKinds;
    std::vector<RemoteTriggerAction::REMOTE_TRIGGER> m_triggers;
    // What the stand-in answers every action.
    short m_actionResult = MR_OK;
};

// The manager deleted while its thread still asks for an action (the abort a
// leaving client's device clear brings): the action is refused at once and
// never handed over, instead of holding the deletion for the time limit.
using RemoteManagerEnding = RemoteFetchTest;

TEST_F(RemoteManagerEnding, AnActionAskedForWhileTheManagerIsDeletedIsRefused)
{
    RemoteManager* pManager = RemoteManager::m_pInstance;
    QObject::disconnect(pManager, &RemoteManager::remoteAction, &m_standIn, nullptr);
    std::atomic<bool> handedOver{false};
    QObject::connect(pManager, &RemoteManager::remoteAction, [&handedOver](CMD_ACTION_PTR pAction) {
        handedOver = true;
        pAction->completion()->complete(QVariant::fromValue<short>(MR_OK));
        delete pAction;
    });
    QVariant answer;
    const unsigned ticket = RemoteManager::resultTicket();
    postCall(pManager, [pManager, ticket, &answer] {
        // The deletion has begun once it has woken every wait.
        RemoteManager::waitforResult(ticket);
        answer = pManager->requestActionAndWait(new RemoteAction([] { return MR_OK; }));
    });
    delete pManager;
    RemoteManager::m_pInstance = nullptr;
    EXPECT_FALSE(handedOver);
    EXPECT_EQ(RemoteHelpers::variantToErrorCode(answer), RemoteManager::MR_OPERATION_ABORTED);
}

TEST_F(RemoteFetchTest, ReadOfThreeReadingsIsAnNr3List)
{
    m_readings.expected = 3;
    EXPECT_EQ(askLine("READ?\n"), "+1.0E+0,+2.0E+0,+3.0E+0\n");
    EXPECT_EQ(m_actions, 1) << "one trigger action";
    m_readings.expected = 1;
    EXPECT_EQ(askLine("READ?\n"), "+1.0E+0\n");
}

TEST_F(RemoteFetchTest, PackedFetchesAreDefiniteLengthBlocks)
{
    m_readings.expected = 10;
    std::string expected = "#220";
    for (int value = 1; value <= 10; ++value)
        expected += bytes({0, value});
    EXPECT_EQ(askBytes("FORM PACK,2;FETC?\n", expected.size() + 1), expected + "\n");

    // An overload in 32-bit items is the largest integer, in either order.
    m_readings.expected = 1;
    m_readings.overloadAt = 1;
    EXPECT_EQ(askBytes("FORM PACK,4;FETC?\n", 8), "#14" + bytes({0x7F, 0xFF, 0xFF, 0xFF}) + "\n");
    EXPECT_EQ(askBytes("FORM:BORD SWAP;FETC?\n", 8), "#14" + bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "\n");
}

TEST_F(RemoteFetchTest, FetchNowSendsWhatIsQueued)
{
    m_readings.queued = 3;
    EXPECT_EQ(askLine("FNOW? 10\n"), "+1.0E+0,+2.0E+0,+3.0E+0,+9.91E+37\n");
    EXPECT_EQ(askLine("SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_EQ(askBytes("FORM PACK,2;FNOW? 10\n", 10), "#16" + bytes({0, 1, 0, 2, 0, 3}) + "\n");

    // A raw transfer with nothing stored is an empty block.
    m_readings.directTransfer = true;
    m_readings.queued = 0;
    EXPECT_EQ(askLine("FNOW? 10\n"), "#10\n");
}

// A configuration changed after READ? (a function, a range, math): FETC?
// neither sends the readings taken under the one before, whether they are
// still held or already dropped by a new run, nor waits for those of the
// measurement the change ended. It answers at once, as after an abort.
TEST_F(RemoteFetchTest, AFetchAfterAConfigurationChangeSendsNoReadingOfTheOneBefore)
{
    for (const unsigned heldAfterTheChange : {10u, 0u}) {
        SCOPED_TRACE(heldAfterTheChange);
        m_readings.queued = 10;
        EXPECT_EQ(askLine("READ?\n"), "+1.0E+0\n");
        m_readings.queued = heldAfterTheChange;
        ++m_readings.configuration;
        EXPECT_EQ(askLine("FETC?\n"), "+9.91E+37\n");
        EXPECT_EQ(askLine("SYST:ERR?\n"), "-230,\"Data corrupt or stale\"\n");
        EXPECT_EQ(askLine("FETC?\n"), "+9.91E+37\n");
        EXPECT_EQ(m_readings.restarts, 1u) << "the readings held are dropped once";
        m_readings.restarts = 0;
    }
    // A measurement started under the configuration in force is fetched as
    // ever, again and again.
    m_readings.queued = 10;
    EXPECT_EQ(askLine("READ?\n"), "+1.0E+0\n");
    EXPECT_EQ(askLine("FETC?\n"), "+1.0E+0\n");
    EXPECT_EQ(m_readings.restarts, 0u);
}

TEST_F(RemoteFetchTest, TimeStampsAndSecondaryReadingsAreListsInAnyFormat)
{
    m_readings.expected = 2;
    EXPECT_EQ(askLine("FORM PACK,4;FETC? 5\n"), "1s,2s\n");
    EXPECT_EQ(askLine("FETC? 2\n"), "+1.0E+0,+2.0E+0\n");
}

TEST_F(RemoteFetchTest, DeviceClearWhileReadWaitsSendsNothingAndReportsTheAbort)
{
    m_readings.expected = 3;
    m_readings.queued = 0;
    m_client.send("READ?\n");
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_actions == 1; }, 5000)) << "the trigger was accepted";
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteManager::measurementConfiguration()->isPending(); }, 5000));

    // The controller clears the device, then asks for the error.
    m_client.send("\x03");
    ASSERT_TRUE(QTest::qWaitFor([] { return !RemoteManager::measurementConfiguration()->isFetching(); }, 5000));
    // The clear reports the abort once it is through, which may be after the
    // fetch has ended.
    std::string error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (error = askLine("SYST:ERR?\n")) != "0,\"No error\"\n"; }, 5000));
    EXPECT_EQ(error, "-200,\"Execution error;Operation aborted\"\n");
    EXPECT_EQ(askLine("SYST:ERR?\n"), "0,\"No error\"\n") << "reported once";
    EXPECT_TRUE(RemoteManager::measurementConfiguration()->isAborted());
}

// A device clear that comes as READ? begins, before its measurement counts as
// pending, ends that READ? too: it does not run on and wait for readings
// whose answer the clear has dropped, and the port serves the next query.
TEST_F(RemoteFetchTest, DeviceClearAsReadBeginsEndsIt)
{
    m_readings.expected = 3;
    m_readings.queued = 0;
    // Held until the clear the controller sends meanwhile has reached the
    // command.
    const auto read = holdReadUntil([] { return Ucommand_cancelled(); });
    ASSERT_NO_FATAL_FAILURE(readWhile(*read, [this] { m_client.send("\x03"); }));
    EXPECT_TRUE(read->released);
    // The clear ends the trigger's own wait when it comes through first:
    // then no measurement started. Either way none is left waiting.
    RemoteMeasurement const* pMeasurement = RemoteManager::measurementConfiguration();
    EXPECT_TRUE(!pMeasurement->isPending() || pMeasurement->isAborted());
    EXPECT_EQ(askLine("*IDN?\n"), "QUARL,STUB,0,0\n");
}

// The panel's Go to Local that comes as READ? begins, after its check of
// remote control and before its measurement counts as pending, finds nothing
// to end: the READ? ends its measurement itself and is refused, not left
// waiting for readings local control never brings.
TEST_F(RemoteFetchTest, GoToLocalAsReadBeginsEndsIt)
{
    m_readings.expected = 3;
    m_readings.queued = 0;
    auto remote = std::make_shared<std::atomic<bool>>(false);
    auto local = std::make_shared<std::atomic<bool>>(false);
    // Reported once the manager has carried out what leaving remote ends.
    QObject::connect(RemoteManager::m_pInstance, &RemoteManager::remoteChange, RemoteManager::m_pInstance,
                     [remote, local](bool isRemote, bool) { *(isRemote ? remote : local) = true; },
                     Qt::DirectConnection);
    RemoteStatus::instance().setRemote(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote->load(); }, Testing::EVENT_DEADLINE_MS));
    // Past its check of remote control and held until leaving remote
    // control has been carried out.
    const auto read = holdReadUntil([local] { return local->load(); },
                                    [](RemoteMeasurement& measurement) { measurement.endIfLeftRemote(); });
    ASSERT_NO_FATAL_FAILURE(readWhile(*read, [] {
        postCall(RemoteManager::m_pInstance, &RemoteManager::onGotoLocal);
    }));
    EXPECT_TRUE(read->released);
    EXPECT_EQ(read->result, RemoteMeasurement::MR_ABORTED);
    EXPECT_TRUE(RemoteManager::measurementConfiguration()->isAborted());
}

// The readings completed while READ? waits: the completion ends the wait and
// the readings go out; one posted before the wait began is not lost.
TEST_F(RemoteFetchTest, CompletionEndsTheWaitEvenWhenPostedBeforeIt)
{
    ASSERT_NO_FATAL_FAILURE(startReadOfThree());
    m_readings.queued = 3;
    RemoteManager::notifyMeasurementsComplete();
    EXPECT_EQ(askLine(""), "+1.0E+0,+2.0E+0,+3.0E+0\n");

    const unsigned ticket = RemoteManager::resultTicket();
    RemoteManager::notifyMeasurementsComplete();
    auto wait = std::async(std::launch::async, [ticket] { return RemoteManager::waitforResult(ticket); });
    const bool isEnded = wait.wait_for(5s) == std::future_status::ready;
    if (!isEnded)
        RemoteManager::notifyActionComplete(short(MR_FAILED)); // lets the waiting thread go
    ASSERT_TRUE(isEnded) << "the completion was lost";
    EXPECT_EQ(RemoteHelpers::variantToErrorCode(wait.get()), MR_OK);
}

// The run READ? awaits ends early (a change restarts the inguard's trigger, a
// reading is lost on the link): the wait ends at once, the readings there are
// go out and the missing one is stale.
TEST_F(RemoteFetchTest, ARunThatEndsEarlyEndsTheWaitWithTheReadingsItHas)
{
    ASSERT_NO_FATAL_FAILURE(startReadOfThree());
    m_readings.queued = 2;
    m_readings.triggerRunStanding = TriggerRun::ENDED;
    RemoteManager::notifyTriggerRunEnded();
    EXPECT_EQ(askLine(""), "+1.0E+0,+2.0E+0,+9.91E+37\n");
    EXPECT_EQ(askLine("SYST:ERR?\n"), "-230,\"Data corrupt or stale\"\n");
}

TEST_F(RemoteFetchTest, ResetAbortsThePendingMeasurementBeforeTheModelReset)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    pMeasurement->setMeasurementsPending();
    auto reset = std::async(std::launch::async, [] { return RemoteManager::instance()->remoteReset(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(reset.get(), MR_OK);
    EXPECT_EQ(m_actionKinds, (std::vector<std::string>{"trigger", "reset"}));
    EXPECT_FALSE(pMeasurement->isPending());

    // Nothing pending: only the reset.
    m_actionKinds.clear();
    reset = std::async(std::launch::async, [] { return RemoteManager::instance()->remoteReset(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(m_actionKinds, (std::vector<std::string>{"reset"}));
}

// The fetch on its own, over the fake readings, writing to the active port.
class StandaloneFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEngineForTest();
        RemotePorts::m_pInstance = &ports;
        view.initialize();
        measurement.setReadingSource(&readings);
    }
    void TearDown() override { RemotePorts::m_pInstance = nullptr; }

    RemotePorts ports;
    RemotePortsView view{nullptr};
    FakeReadings readings;
    RemoteMeasurement measurement{nullptr, &view};
};

// The 3458A talks without a query: each time the controller addresses it to
// talk with nothing queued, the next reading goes out, with END as the END
// setting says.
TEST_F(StandaloneFetch, The3458OutputEndsWithTheLastReadingOrWithEachInAscii)
{
    FakePort port(REMPORT_GPIB);
    readings.expected = 3;
    readings.queued = 3;
    std::vector<bool> lasts;
    port.setUnqueriedOutput([this, &lasts] {
        measurement.fetchMeasurementsFor3458(false); // the reading is held, nothing sent
        lasts.push_back(measurement.fetchMeasurementsFor3458(true));
    });
    const std::string lines = "1.000000000E+00\r\n2.000000000E+00\r\n3.000000000E+00\r\n";

    view.setGpibEoi(1); // ON: END on the third only
    EXPECT_EQ(port.read(), lines);
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, true})) << "the third reading is the last";

    view.setGpibEoi(2); // ALWAYS, in ASCII: END on each
    for (int reading = 0; reading < 3; ++reading) {
        lasts.clear();
        EXPECT_EQ(port.read(), lines.substr(17 * reading, 17)) << reading;
        EXPECT_EQ(lasts, (std::vector<bool>{reading == 2})) << reading;
    }
}

// A function, range or trigger change drops the run of readings: the reading
// held from it is not sent, and the readings of the new run are counted from
// their first.
TEST_F(StandaloneFetch, The3458DropsTheReadingHeldFromADroppedRun)
{
    FakePort port(REMPORT_GPIB);
    port.setUnqueriedOutput([this] { measurement.fetchMeasurementsFor3458(true); });
    view.setGpibEoi(1);
    readings.expected = 2;
    readings.queued = 3;
    EXPECT_FALSE(measurement.fetchMeasurementsFor3458(false)) << "reading 1 is held";
    ++readings.run;
    EXPECT_EQ(port.read(), "1.100000000E+01\r\n1.200000000E+01\r\n");
}

// A talk addressing with no reading yet starts the run in the format then in
// force; a reading sent after the format changed goes with the scale of the new
// format, the one the scale query reports.
TEST_F(StandaloneFetch, The3458ItemGoesWithTheScaleOfTheFormatInForce)
{
    FakePort port(REMPORT_GPIB);
    port.setUnqueriedOutput([this] { measurement.fetchMeasurementsFor3458(true); });
    view.setGpibEoi(1);
    readings.queued = 0;
    readings.binaryScale = 0.25;
    EXPECT_FALSE(measurement.fetchMeasurementsFor3458(false)) << "no reading to prepare";

    ports.setDataFormat(RemotePorts::FORMAT_REAL_64);
    readings.store();
    const std::string item = port.read();
    ASSERT_EQ(item.size(), 8u);
    std::uint64_t bits = 0;
    for (const char byte : item)
        bits = bits << 8 | static_cast<unsigned char>(byte);
    double scaled = 0;
    std::memcpy(&scaled, &bits, sizeof scaled);
    EXPECT_EQ(measurement.measurementScaleFactor(), 0.25);
    EXPECT_EQ(scaled * 0.25, 1.0) << "reading 1 over the scale";
}

namespace {

// Counts the writes the engine makes to the Ethernet port.
struct CountingEthernet
{
    static int send(void* context, const unsigned char* bytes, unsigned int n, bool, unsigned int* accepted)
    {
        auto* self = static_cast<CountingEthernet*>(context);
        ++self->writes;
        self->bytes.append(reinterpret_cast<const char*>(bytes), n);
        *accepted = n;
        return 0;
    }
    static PortDriver countingDriver(CountingEthernet* self)
    {
        PortDriver driver{};
        driver.context = self;
        driver.send = send;
        return driver;
    }
    int writes = 0;
    std::string bytes;
    PortDriver driver = countingDriver(this);
};

} // namespace

TEST_F(StandaloneFetch, ReadingsGoOutInWritesOf64KilobytesNotOnePerItem)
{
    MemoryRemoteSettings settings;
    RemoteSettings::install(&settings);
    settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, false);
    CountingEthernet ethernet;
    Iset_port_driver(REMPORT_ETHERNET, &ethernet.driver);

    struct Case {
        const char* name;
        bool ascii;
        unsigned count;
    } const cases[] = {{"ASCII", true, 30000}, {"PACK,4", false, 60000}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        view.setDataFormat(c.ascii, 4);
        readings.expected = c.count;
        readings.queued = c.count;
        ethernet.writes = 0;
        ethernet.bytes.clear();
        resetEngineForTest(); // each fetch a message of its own
        EXPECT_EQ(measurement.fetchMeasurementsAsynchronously(1), 0);
        const std::size_t batches = ethernet.bytes.size() / RemoteMeasurement::BATCH_BYTES + 1;
        EXPECT_GT(ethernet.bytes.size(), 3 * RemoteMeasurement::BATCH_BYTES);
        EXPECT_LE(ethernet.writes, int(2 * batches + 3)) << ethernet.bytes.size() << " bytes";
    }
    EXPECT_EQ(ethernet.bytes.substr(0, 8), "#6240000");

    Iset_port_driver(REMPORT_ETHERNET, nullptr);
    RemoteSettings::install(nullptr);
}

namespace {

// Records what goes straight to the controller.
class RecordingDirectSend : public DirectSend
{
public:
    bool sendAscii(std::string const& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(text);
        return !failing;
    }
    bool sendPacked(const unsigned char* bytes, unsigned count) override
    {
        return sendAscii(std::string(reinterpret_cast<const char*>(bytes), count));
    }
    std::vector<std::string> sent() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    std::atomic<bool> failing{false};

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_sent;
};

} // namespace

class SynchronousFetchTest : public RemoteFetchTest
{
protected:
    void SetUp() override
    {
        RemoteFetchTest::SetUp();
        measurement()->setDirectSend(&m_send);
        m_readings.queued = 0;
    }
    static RemoteMeasurement* measurement() { return RemoteManager::measurementConfiguration(); }

    // Feeds a reading once the one before it went out.
    bool storeAfterSends(std::size_t sends)
    {
        const bool isSent = QTest::qWaitFor([&] { return m_send.sent().size() == sends; }, 5000);
        m_readings.store();
        return isSent;
    }

    RecordingDirectSend m_send;
};

TEST_F(SynchronousFetchTest, TalkSendsEachReadingAsItIsStoredWithoutSpinning)
{
    m_readings.expected = 3;
    auto talk = std::async(std::launch::async, [] { return measurement()->fetchMeasurementsSynchronously(1); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_actions == 1 && m_readings.syncActive; }, 5000));
    EXPECT_TRUE(m_readings.syncAscii);
    m_readings.store();
    ASSERT_TRUE(storeAfterSends(1));
    ASSERT_TRUE(storeAfterSends(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return talk.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(talk.get(), 0);
    const std::string eol = RemoteStatus::instance().eol();
    EXPECT_EQ(m_send.sent(), (std::vector<std::string>{"+1.0E+0" + eol, "+2.0E+0" + eol, "+3.0E+0" + eol}));
    EXPECT_LT(m_readings.attempts, 12u) << "the reader waits for each reading, it does not poll";
    EXPECT_FALSE(m_readings.syncActive);
    EXPECT_FALSE(measurement()->isPending());
}

TEST_F(SynchronousFetchTest, AbortEndsTheWaitingReadersAndNothingMoreIsSent)
{
    m_readings.expected = 3;
    auto talk = std::async(std::launch::async, [] { return measurement()->fetchMeasurementsSynchronously(1); });
    ASSERT_TRUE(QTest::qWaitFor([] { return measurement()->isPending(); }, 5000));
    m_readings.store();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_send.sent().size() == 1; }, 5000));
    EXPECT_TRUE(measurement()->notifyMeasurementAborted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return talk.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(talk.get(), RemoteMeasurement::MR_ABORTED);
    EXPECT_EQ(m_send.sent().size(), 1u);

    // While aborted a reader with nothing to take ends at once.
    m_readings.queued = 0;
    auto reading = std::async(std::launch::async, [] { return measurement()->synchronousReading(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(reading.get(), MeasurementStatus::scpiNan()) << "still aborted";
}

TEST_F(SynchronousFetchTest, SynchronousReadingWaitsForTheNextStoredReading)
{
    auto reading = std::async(std::launch::async, [] { return measurement()->synchronousReading(); });
    EXPECT_EQ(reading.wait_for(0s), std::future_status::timeout);
    m_readings.store();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(reading.get(), 1.0);

    // A device clear ends a reader that waits.
    m_readings.queued = 0;
    measurement()->setMeasurementsPending();
    reading = std::async(std::launch::async, [] { return measurement()->synchronousReading(); });
    EXPECT_EQ(reading.wait_for(0s), std::future_status::timeout);
    RemoteManager::instance()->deviceClear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(reading.get(), MeasurementStatus::scpiNan());
}

TEST_F(SynchronousFetchTest, NothingExpectedOrAFailedSendIsStale)
{
    m_readings.expected = 0;
    EXPECT_EQ(measurement()->fetchMeasurementsSynchronously(1), RemoteMeasurement::MR_DATA_STALE);

    m_readings.expected = 2;
    m_readings.queued = 2;
    m_send.failing = true;
    auto talk = std::async(std::launch::async, [] { return measurement()->fetchMeasurementsSynchronously(1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return talk.wait_for(0s) == std::future_status::ready; }, 5000));
    EXPECT_EQ(talk.get(), RemoteMeasurement::MR_DATA_STALE);
    EXPECT_EQ(m_send.sent().size(), 1u) << "the first failure ends the transfer";
}

// The 4470A's reading queries over the running remote manager.
class Fetch4470Test : public RemoteFetchTest
{
protected:
    void TearDown() override
    {
        RemoteManager::notifyMeasurementInProgress(false);
        RemoteFetchTest::TearDown();
    }
    static RemoteMeasurement* measurement() { return RemoteManager::measurementConfiguration(); }

    // Whether the call ended (serving the actions meanwhile); one that did
    // not is ended by a device clear, so that the test goes on.
    static bool ends(std::future<short>& call)
    {
        if (QTest::qWaitFor([&] { return call.wait_for(0s) == std::future_status::ready; }, 5000))
            return true;
        RemoteManager::instance()->deviceClear();
        call.wait();
        return false;
    }
};

TEST_F(Fetch4470Test, ReadingQueriesWaitForThePendingReadingsOnly)
{
    m_readings.expected = 3;
    m_readings.queued = 1;
    measurement()->setMeasurementsPending();
    std::string text;
    auto fetch = std::async(std::launch::async,
                            [&text] { return measurement()->fetchPrimaryMeasurementFor4470(text, false); });
    EXPECT_EQ(fetch.wait_for(0s), std::future_status::timeout);
    m_readings.queued = 3;
    RemoteManager::notifyMeasurementsComplete();
    ASSERT_TRUE(ends(fetch));
    EXPECT_EQ(fetch.get(), 0);
    EXPECT_EQ(text, "primary 3");
    EXPECT_FALSE(measurement()->isPending());

    // Readings stored before the query are not awaited again: their
    // completion was posted before anybody waited.
    measurement()->setMeasurementsPending();
    fetch = std::async(std::launch::async,
                       [&text] { return measurement()->fetchSecondaryMeasurementFor4470(text, false); });
    ASSERT_TRUE(ends(fetch)) << "waited for readings already stored";
    EXPECT_EQ(text, "secondary 3");

    // Nothing pending and nothing measured: the last reading at once.
    fetch = std::async(std::launch::async,
                       [&text] { return measurement()->fetchPrimaryMeasurementFor4470(text, false); });
    ASSERT_TRUE(ends(fetch));
}

TEST_F(Fetch4470Test, AMeasurementInProgressIsAwaitedUntilAResultIsPosted)
{
    // Only a result posted while the query waits ends it, so the test posts
    // until it has ended.
    auto endsWhen = [](std::future<short>& call, std::function<void()> const& post) {
        return QTest::qWaitFor(
            [&] {
                post();
                return call.wait_for(0s) == std::future_status::ready;
            },
            5000);
    };
    RemoteManager::notifyMeasurementInProgress(true);
    std::string text;
    auto fetch = std::async(std::launch::async,
                            [&text] { return measurement()->fetchPrimaryMeasurementFor4470(text, false); });
    EXPECT_EQ(fetch.wait_for(0s), std::future_status::timeout);
    ASSERT_TRUE(endsWhen(fetch, [] { RemoteManager::notifyMeasurementsComplete(); }));
    EXPECT_EQ(text, "primary 10");

    // A device clear ends the wait too.
    fetch = std::async(std::launch::async,
                       [&text] { return measurement()->fetchSecondaryMeasurementFor4470(text, false); });
    EXPECT_EQ(fetch.wait_for(0s), std::future_status::timeout);
    ASSERT_TRUE(endsWhen(fetch, [] { RemoteManager::instance()->deviceClear(); }));
    EXPECT_EQ(text, "secondary 10");
}

TEST_F(Fetch4470Test, AnExternalTriggerStartsAFreshMeasurementFirst)
{
    m_readings.expected = 1;
    m_readings.queued = 1;
    std::string text;
    auto fetch = [&text](RemoteTriggerAction::REMOTE_TRIGGER trigger) {
        return std::async(std::launch::async,
            [&text, trigger] { return measurement()->fetchGroupExecuteMeasurementfor4470(text, trigger); });
    };

    // The internal trigger: the reading only.
    auto reading = fetch(RemoteTriggerAction::READING);
    ASSERT_TRUE(ends(reading));
    EXPECT_EQ(reading.get(), 0);
    EXPECT_TRUE(m_triggers.empty());
    EXPECT_EQ(text, "primary 1");

    // The external one: a group execute trigger, also while readings are
    // pending. The readings stored before it are dropped: the query answers
    // the reading the trigger takes, once it is stored.
    measurement()->setMeasurementsPending();
    reading = fetch(RemoteTriggerAction::GROUP_EXECUTE_TRIGGER);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_triggers.empty(); }, 5000));
    EXPECT_EQ(m_readings.restarts, 1u);
    EXPECT_EQ(reading.wait_for(0s), std::future_status::timeout);
    m_readings.queued = 1;
    RemoteManager::notifyMeasurementsComplete();
    ASSERT_TRUE(ends(reading));
    EXPECT_EQ(reading.get(), 0);
    EXPECT_EQ(m_triggers, (std::vector<RemoteTriggerAction::REMOTE_TRIGGER>{RemoteTriggerAction::GROUP_EXECUTE_TRIGGER}));
    EXPECT_FALSE(measurement()->isPending());

    // A refused trigger is reported, not answered as a fresh reading.
    m_actionResult = MR_OPERATION_BUSY;
    reading = fetch(RemoteTriggerAction::GROUP_EXECUTE_TRIGGER);
    ASSERT_TRUE(ends(reading));
    EXPECT_EQ(reading.get(), RemoteMeasurement::MR_TRIGGER_IGNORED);
    EXPECT_EQ(m_triggers.size(), 2u);
}

TEST_F(StandaloneFetch, MemoryFiguresComeFromTheReadingQueue)
{
    readings.itemSize = 24;
    readings.queued = 7;
    readings.unused = 4294967296ULL;
    readings.tooFast = true;
    EXPECT_EQ(measurement.measurementItemSize(), 24u);
    EXPECT_EQ(measurement.measurementsQueued(), 7u);
    EXPECT_EQ(measurement.unusedMemory(), 4294967296ULL) << "a 64-bit figure";
    EXPECT_TRUE(measurement.triggerTooFastState());

    // The read cursor goes back to the first reading.
    double value = 0;
    ASSERT_TRUE(readings.nextMeasurement(value) && readings.nextMeasurement(value));
    measurement.resetReadCursor();
    ASSERT_TRUE(readings.nextMeasurement(value));
    EXPECT_EQ(value, 1.0);
}

// TALK? on the GPIB port: the readings reach the controller through the
// board, written as they are taken.
class GpibTalkTest : public SynchronousFetchTest
{
protected:
    void SetUp() override
    {
        SynchronousFetchTest::SetUp();
        gpibio::installBoard(&m_board);
        ASSERT_TRUE(m_port.init());
        measurement()->setDirectSend(&m_gpibSend);
        m_readings.expected = 3;
        m_readings.queued = 3;
    }
    void TearDown() override
    {
        gpibio::installBoard(nullptr);
        SynchronousFetchTest::TearDown();
    }

    short talk()
    {
        auto call = std::async(std::launch::async, [] { return measurement()->fetchMeasurementsSynchronously(1); });
        if (!QTest::qWaitFor([&] { return call.wait_for(0s) == std::future_status::ready; }, 5000)) {
            RemoteManager::instance()->deviceClear();
            ADD_FAILURE() << "TALK? did not end";
        }
        return call.get();
    }

    // What the controller reads, addressing the instrument to talk.
    std::string controllerReads(std::size_t count)
    {
        std::string got;
        while (got.size() < count) {
            const gpibio::BusRead part = m_board.read(65536, 5000);
            if (part.timedOut)
                break;
            got += part.bytes;
        }
        return got;
    }

    gpibio::FakeGpibBoard m_board;
    gpib::GPIB m_port;
    GpibDirectSend m_gpibSend{m_port};
};

TEST_F(GpibTalkTest, ReadingsGoToTheControllerAsLinesOrItems)
{
    const std::string eol = RemoteStatus::instance().eol();
    const std::string lines = "+1.0E+0" + eol + "+2.0E+0" + eol + "+3.0E+0" + eol;
    EXPECT_EQ(talk(), 0);
    EXPECT_EQ(controllerReads(lines.size()), lines);

    RemoteManager::portConfiguration()->setDataFormat(false, 2);
    EXPECT_EQ(talk(), 0);
    EXPECT_EQ(controllerReads(6), bytes({0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(m_readings.syncBytes, 2) << "the synchronous output sends 16-bit items";
    EXPECT_FALSE(m_readings.syncAscii);
}

TEST_F(GpibTalkTest, AFailedWriteOrAClosedPortIsStale)
{
    m_board.failNext(gpibio::BoardCall::WRITE, gpibio::EABO);
    EXPECT_EQ(talk(), RemoteMeasurement::MR_DATA_STALE);

    gpib::GPIB closed;
    GpibDirectSend closedSend(closed);
    measurement()->setDirectSend(&closedSend);
    EXPECT_EQ(talk(), RemoteMeasurement::MR_DATA_STALE);

    // Neither sent anything after its failure: the controller reads the next
    // transfer alone.
    measurement()->setDirectSend(&m_gpibSend);
    m_readings.expected = 1;
    EXPECT_EQ(talk(), 0);
    const std::string line = "+1.0E+0" + std::string(RemoteStatus::instance().eol());
    EXPECT_EQ(controllerReads(line.size()), line);
}
