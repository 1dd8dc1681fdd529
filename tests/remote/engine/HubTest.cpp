#include "HubFixture.h"

#include "event.h"

#include <atomic>

namespace {

class HubTest : public HubFixture
{
protected:
    void post(EVT_ID id, unsigned int bits) { EVTnotifier.notify(id, bits).signal(); }
};

TEST_F(HubTest, PowerOnClearsStatusSetsPowerOnAndStartsTheStoredPort)
{
    startAndConnect();
    EXPECT_EQ(query("*ESR?;*SRE?;*ESE?\n"), "128;0;0\n");
}

TEST_F(HubTest, PowerOnWithoutStatusClearLoadsTheStoredMasks)
{
    m_settings.setValue(nv::REM_PSC, 0, true);
    m_settings.setValue(nv::REM_ESE, 0x124, true);
    m_settings.setValue(nv::REM_SRE, 0x10, true);
    startAndConnect();
    EXPECT_EQ(query("*ESE?;*SRE?\n"), "36;16\n");
}

TEST_F(HubTest, SettingsTable)
{
    startHub();
    struct Case
    {
        REM_GS selector;
        unsigned int value;
        int result;
    };
    const Case cases[] = {
        {REM_GS_GPIB_ADDRESS, 31, 0}, {REM_GS_GPIB_ADDRESS, 0, 0}, {REM_GS_GPIB_ADDRESS, 7, 1},
        {REM_GS_PORT, REMPORT_ETHERNET, 0}, {REM_GS_LANGUAGE, 3, 0}, {REM_GS_LANGUAGE, 1, 1},
        {REM_GS_GPIB_EOL, 0x2000, 0}, {REM_GS_ENET_EOL, 0x2000, 1}, {static_cast<REM_GS>(6), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(REMsetInfo(c.selector, c.value), c.result) << c.selector << " " << c.value;
    EXPECT_EQ(REMgetInfo(REM_GS_GPIB_ADDRESS), 7);
    EXPECT_EQ(REMgetInfo(REM_GS_LANGUAGE), 1);
    EXPECT_EQ(REMgetInfo(REM_GS_GPIB_EOL), 0x2000);
    EXPECT_EQ(REMgetInfo(REM_GS_ENET_EOL), 0x2000);
    EXPECT_EQ(ENETcontrol() & 0x3000, 0x2000);
    EXPECT_EQ(REMgetInfo(REM_GS_PORT), REMPORT_ETHERNET);
    EXPECT_EQ(REMgetInfo(static_cast<REM_GS>(6)), -1);
    EXPECT_EQ(m_listener.count("apply-address"), 0);
}

TEST_F(HubTest, PortChangeEndsTheEthernetTaskAndBackStartsIt)
{
    startAndConnect();
    EXPECT_EQ(REMsetInfo(REM_GS_PORT, REMPORT_GPIB), 1);
    ASSERT_TRUE(eventually([] { return REMgetInfo(REM_GS_PORT) == REMPORT_GPIB; }));
    EXPECT_TRUE(m_client.readToEnd().empty());
    EXPECT_TRUE(m_client.closedByPeer());
    REMsetRemoteCommand();
    EXPECT_EQ(REMsetInfo(REM_GS_PORT, REMPORT_ETHERNET), 1);
    ASSERT_TRUE(connectClient(m_client));
    EXPECT_EQ(query("*STB?\n"), "0\n");
}

TEST_F(HubTest, EventsReachTheListener)
{
    startHub();
    // Language words gather bits: each post waits for its call. The port
    // changes keep their codes apart, so they are posted at once.
    std::size_t calls = 0;
    for (const unsigned int language : {4, 2, 1}) {
        post(REM_LANGUAGE_EVENT, language);
        ASSERT_TRUE(eventually([&] { return m_listener.calls().size() == calls + 1; }));
        ++calls;
    }
    REMpostPortChange(REM_EVENT_GPIB_EOL_CHANGED, 1);
    REMpostPortChange(REM_EVENT_EOL_CHANGED, 4);
    REMpostPortChange(REM_EVENT_GPIB_ADDRESS_CHANGED, 30);
    REMpostPortChange(REM_EVENT_PORT_TYPE_CHANGED, 2);
    ASSERT_TRUE(eventually([&] { return m_listener.calls().size() == calls + 4; }));
    const std::vector<std::pair<std::string, int>> expected = {
        {"language", REMLANG_3458}, {"language", REMLANG_4470}, {"language", REMLANG_NATIVE},
        {"gpib-eol", 1}, {"enet-eol", 4}, {"gpib-address", 30}, {"port-type", 2},
    };
    EXPECT_EQ(m_listener.calls(), expected);
}

// A close right after a return to local posts the device clear into the word
// that still holds the remote change: both are served.
TEST_F(HubTest, EventsPostedTogetherAreEachServed)
{
    startAndConnect();
    RemoteStatus::instance().setRemote(true);
    ASSERT_TRUE(eventually([&] { return m_listener.count("remote") == 1; }));
    const unsigned int together[] = {
        REM_EVENT_REMOTE_CHANGED | REM_EVENT_DEVICE_CLEAR,
        REM_EVENT_GPIB_ADDRESS_CHANGED | REM_EVENT_DEVICE_CLEAR | REM_EVENT_REMOTE_CHANGED,
    };
    int turn = 0;
    for (const unsigned int bits : together) {
        SCOPED_TRACE(turn++);
        const int aborted = m_listener.count("aborted");
        if (bits & REM_EVENT_GPIB_ADDRESS_CHANGED)
            REMpostPortChange(REM_EVENT_GPIB_ADDRESS_CHANGED, 5);
        RemoteStatus::instance().setRemote(!RemoteStatus::instance().isRemote());
        // The remote change is still in the word when the clear joins it,
        // asked for as the ports ask.
        Udcas_pending = true;
        EVTnotifier.notify(REM_EVENT_WORD, bits).signal();
        EXPECT_TRUE(eventually([&] { return m_listener.count("aborted") == aborted + 1; }));
    }
    EXPECT_EQ(m_listener.count("remote"), 3);
    EXPECT_EQ(m_listener.count("gpib-address"), 1);
}

TEST_F(HubTest, RemoteChangeIsReportedOnlyWhenTheStateMoves)
{
    startAndConnect();
    RemoteStatus::instance().setRemote(true);
    ASSERT_TRUE(eventually([&] { return m_listener.count("remote") == 1; }));
    post(REM_EVENT_WORD, REM_EVENT_REMOTE_CHANGED);
    RemoteStatus::instance().setRemote(false);
    ASSERT_TRUE(eventually([&] { return m_listener.count("remote") == 2; }));
    const auto calls = m_listener.calls();
    EXPECT_EQ(calls.front(), (std::pair<std::string, int>{"remote", 2}));
    EXPECT_EQ(calls.back(), (std::pair<std::string, int>{"remote", 0}));
}

// A listener that carries the remote changes out later: it only notes how many
// were reported.
class DeferringHubListener : public RecordingHubListener
{
public:
    void remoteChangesReported(unsigned count) override { m_reported = count; }
    unsigned reported() const { return m_reported; }

private:
    std::atomic<unsigned> m_reported{0};
};

// A remote thread waits until the changes posted before it are carried out;
// the listener says when, and a hub that stops leaves nobody waiting.
TEST_F(HubTest, RemoteChangesAreTakenOverOnceTheListenerHasCarriedThemOut)
{
    DeferringHubListener listener;
    REMinitTask(&listener);
    ASSERT_TRUE(eventually([] { return REMready(); }));
    // The Ethernet task starts in local.
    ASSERT_TRUE(connectClient(m_client));
    RemoteStatus& status = RemoteStatus::instance();
    status.markAllRemoteChangesTakenOver();
    EXPECT_TRUE(status.waitUntilRemoteChangesTakenOver(0ms));

    status.setRemote(true);
    ASSERT_TRUE(eventually([&] { return listener.reported() == status.remoteChangesPosted(); }));
    EXPECT_EQ(listener.calls().back(), (std::pair<std::string, int>{"remote", 2}));
    EXPECT_FALSE(status.waitUntilRemoteChangesTakenOver(20ms));
    status.markRemoteChangesTakenOver(listener.reported());
    EXPECT_TRUE(status.waitUntilRemoteChangesTakenOver(0ms));

    // A change the hub has no need to report is counted all the same.
    status.setLockout(true);
    status.setLockout(false);
    ASSERT_TRUE(eventually([&] { return listener.reported() == status.remoteChangesPosted(); }));
    EXPECT_FALSE(status.waitUntilRemoteChangesTakenOver(20ms));

    REMstopTask();
    EXPECT_TRUE(status.waitUntilRemoteChangesTakenOver(0ms));
}

// A change posted while no hub runs reaches no listener: the remote threads
// of the next hub do not wait for it.
TEST_F(HubTest, RemoteChangesPostedWhileNoHubRanAreNotWaitedFor)
{
    RemoteStatus& status = RemoteStatus::instance();
    status.setRemote(true);
    status.setRemote(false);
    startHub();
    EXPECT_TRUE(status.waitUntilRemoteChangesTakenOver(5000ms));
}

// The address refresh while another port is active retries on a deadline in
// the loop: other events are served meanwhile, and the eleventh try applies
// the address anyway.
TEST_F(HubTest, GpibAddressRetryKeepsTheHubServing)
{
    REM_gpib_retry_ms = 60000;
    startAndConnect();
    post(REM_EVENT_WORD, REM_EVENT_GPIB_ADDRESS_REFRESH);
    EXPECT_EQ(query("*STB?\n"), "0\n");
    post(REM_LANGUAGE_EVENT, 2);
    ASSERT_TRUE(eventually([&] { return m_listener.count("language") == 1; }));
    EXPECT_EQ(REMsetInfo(REM_GS_PORT, REMPORT_GPIB), 1);
    ASSERT_TRUE(eventually([] { return REMgetInfo(REM_GS_PORT) == REMPORT_GPIB; }));
    EXPECT_EQ(m_listener.count("apply-address"), 0);
    REMstopTask();
    m_settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);

    REM_gpib_retry_ms = 1;
    startHub();
    post(REM_EVENT_WORD, REM_EVENT_GPIB_ADDRESS_REFRESH);
    ASSERT_TRUE(eventually([&] { return m_listener.count("apply-address") == 1; }));
    EXPECT_EQ(m_listener.calls().back(), (std::pair<std::string, int>{"apply-address", 18}));
}

TEST_F(HubTest, DeviceClearAbortsTheMeasurementAndKeepsThePrompt)
{
    m_settings.setValue(nv::REM_ENET_VERBOSE, 1, true);
    startAndConnect();
    EXPECT_EQ(m_client.readThrough("1> "), "\nKestrune Remote Ethernet Interface\n1> ");
    m_client.send("\x03");
    EXPECT_EQ(m_client.readThrough("1> "), "\nKestrune Remote Ethernet Interface\n1> ");
    EXPECT_EQ(m_listener.count("aborted"), 1);
    EXPECT_FALSE(REMparserDclHasRan());
}

} // namespace

namespace {

std::atomic<int> s_usbStarts{0};

void recordUsbStart()
{
    ++s_usbStarts;
}

} // namespace

TEST_F(HubTest, UsbPortEventRunsTheRegisteredStarterAndWithoutOneOnlyChangesThePort)
{
    startAndConnect();
    s_usbStarts = 0;
    EXPECT_EQ(REMsetInfo(REM_GS_PORT, REMPORT_USBTMC), 1);
    ASSERT_TRUE(eventually([] { return REMgetInfo(REM_GS_PORT) == REMPORT_USBTMC; }));
    EXPECT_TRUE(m_client.readToEnd().empty());
    EXPECT_TRUE(m_client.closedByPeer());
    EXPECT_EQ(s_usbStarts, 0);

    REMsetPortTaskStarter(REMPORT_USBTMC, recordUsbStart);
    REMSignalNewRemPort(REMPORT_USBTMC);
    EXPECT_TRUE(eventually([] { return s_usbStarts == 1; }));
    // The Ethernet task stays the hub's own.
    REMsetPortTaskStarter(REMPORT_ETHERNET, recordUsbStart);
    EXPECT_EQ(REMsetInfo(REM_GS_PORT, REMPORT_ETHERNET), 1);
    ASSERT_TRUE(connectClient(m_client));
    EXPECT_EQ(query("*STB?\n"), "0\n");
    REMsetPortTaskStarter(REMPORT_USBTMC, nullptr);
    EXPECT_EQ(s_usbStarts, 1);
}
