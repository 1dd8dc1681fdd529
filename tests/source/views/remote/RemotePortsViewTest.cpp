#include "RemotePortsView.h"

#include "RemoteHelpers.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "event.h"
#include "remmain.h"
#include "support/QtPrinters.h"
#include "remote/engine/HubFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

using namespace Kestrune;

namespace {

// Catches the events the view posts, as the hub's group would.
class PostedEvents
{
public:
    PostedEvents()
    {
        for (EVT_ID id = 0; id < EVT_COUNT; ++id)
            m_group.setPref(id, ~0u);
        EVTnotifier.regGroup(&m_group);
    }
    ~PostedEvents() { EVTnotifier.unRegGroup(&m_group); }

    // The bits posted to the event since the last call (0 when none).
    unsigned int take(EVT_ID id)
    {
        unsigned int bits = 0;
        m_group.accept(id, &bits);
        return bits;
    }

private:
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_cond = PTHREAD_COND_INITIALIZER;
    EVT m_events[EVT_COUNT];
    EVTGROUP m_group{"TEST", &m_mutex, &m_cond, m_events};
};

class RemotePortsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoteSettings::install(&m_settings);
        RemotePorts::m_pInstance = &m_ports;
        m_pView = std::make_unique<RemotePortsView>(nullptr);
        m_pView->initialize();
        RemoteStatus::instance().clear();
    }
    void TearDown() override
    {
        m_pView.reset();
        RemotePorts::m_pInstance = nullptr;
        RemoteSettings::install(nullptr);
        // The remote state and the changes posted here are not the next test's.
        RemoteStatus::instance().reset();
    }

    MemoryRemoteSettings m_settings;
    RemotePorts m_ports;
    std::unique_ptr<RemotePortsView> m_pView;
    PostedEvents m_events;
};

TEST_F(RemotePortsViewTest, FrontPanelPortChangeGoesToTheHubAndIsConfirmed)
{
    m_pView->notifyPortChanged(3);
    EXPECT_EQ(m_events.take(REM_EVENT_WORD), 0u) << "no port 3";

    // The hub carries the code back; the view asks for the USB port and
    // confirms it to the model.
    QSignalSpy confirmed(m_pView.get(), &RemotePortsView::portChangeComplete);
    m_pView->setPortType(1);
    EXPECT_EQ(m_events.take(REM_PORT_EVENT), 1u) << "the USB task is asked for";
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).value<RemotePorts::REMOTE_PORT_TYPE>(), RemotePorts::PORT_USB);
    EXPECT_EQ(int(confirmed.at(0).at(0).value<RemotePorts::REMOTE_PORT_TYPE>()), 2);
}

TEST_F(RemotePortsViewTest, LanguagesPostTheirCodes)
{
    m_pView->notifyEmulationModeChanged(2);
    EXPECT_EQ(m_events.take(REM_LANGUAGE_EVENT), 0x2000004u) << "3458A";
    m_pView->notifyEmulationModeChanged(7);
    EXPECT_EQ(m_events.take(REM_LANGUAGE_EVENT), 0x2000001u) << "an unknown language is native";
}

// A hub listener that holds the hub in its first GPIB address change until
// the test lets it go, so that later changes are posted while it is busy.
class HeldHubListener : public RecordingHubListener
{
public:
    void changeGpibAddress(int address) override
    {
        RecordingHubListener::changeGpibAddress(address);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_isHolding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_isReleased; });
    }
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS), [this] { return m_isHolding; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isReleased = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_isHolding = false;
    bool m_isReleased = false;
};

// The view's changes travel through the running hub to its listener.
class RemotePortsViewHubTest : public RemotePortsViewTest
{
protected:
    void SetUp() override
    {
        RemotePortsViewTest::SetUp();
        // A port without a task of its own here: the hub only records it.
        m_settings.setValue(nv::REM_PORT, REMPORT_GPIB, true);
        REMinitTask(&m_listener);
        ASSERT_TRUE(eventually([] { return REMready(); }));
    }
    void TearDown() override
    {
        m_listener.release();
        REMstopTask();
        RemotePortsViewTest::TearDown();
    }

    HeldHubListener m_listener;
};

TEST_F(RemotePortsViewHubTest, EachChangeReachesTheHubWholeAndInOrder)
{
    m_pView->notifyGpibAddressChanged(5);
    ASSERT_TRUE(m_listener.waitUntilHolding());
    // Posted while the hub is busy: in the event word they would merge.
    m_pView->notifyGpibAddressChanged(22);
    m_pView->notifyPortChanged(RemotePorts::PORT_USB);
    m_pView->notifyEthernetEolChanged(RemotePorts::EOL_CR);
    RemotePortsView::postGpibEolChanged(RemotePorts::EOL_CRLF);
    m_pView->notifyEthernetEolChanged(RemotePorts::EOL_LF);
    m_pView->notifyGpibAddressChanged(33);
    m_listener.release();

    const std::vector<std::pair<std::string, int>> expected = {
        {"gpib-address", 5}, {"gpib-address", 22}, {"port-type", 1}, {"enet-eol", 1},
        {"gpib-eol", 4}, {"enet-eol", 2}, {"gpib-address", 1},
    };
    // Only the ports view's changes: the hub's own start reports others.
    const auto changes = [this] {
        const std::set<std::string> names = {"gpib-address", "port-type", "enet-eol", "gpib-eol"};
        std::vector<std::pair<std::string, int>> calls = m_listener.calls();
        calls.erase(std::remove_if(calls.begin(), calls.end(), [&](auto const& call) { return !names.count(call.first); }),
                    calls.end());
        return calls;
    };
    ASSERT_TRUE(eventually([&] { return changes().size() >= expected.size(); }));
    EXPECT_EQ(changes(), expected);
}

// The model is told the address the store holds, so a refused one leaves
// the panel showing the one still in use.
TEST_F(RemotePortsViewTest, GpibAddressConfirmedIsTheStoredOne)
{
    QSignalSpy confirmed(m_pView.get(), &RemotePortsView::gpibAddressChangeComplete);
    for (unsigned int address : {9u, 0u, 31u}) {
        SCOPED_TRACE(address);
        m_pView->setGpibAddress(address);
        EXPECT_EQ(REMgetInfo(REM_GS_GPIB_ADDRESS), 9);
        ASSERT_EQ(confirmed.count(), 1);
        EXPECT_EQ(confirmed.takeFirst().at(0).toInt(), 9);
    }
}

TEST_F(RemotePortsViewTest, EthernetLineEndIsStoredOnlyForAKnownCode)
{
    QSignalSpy confirmed(m_pView.get(), &RemotePortsView::ethernetEolChangeComplete);
    m_pView->setEthernetEol(4);
    EXPECT_EQ(REMgetInfo(REM_GS_ENET_EOL), 0x2000);
    EXPECT_EQ(m_pView->ethernetEol(), RemotePorts::EOL_CRLF);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).value<RemotePorts::REMOTE_EOL>(), RemotePorts::EOL_CRLF);

    m_pView->setEthernetEol(3);
    EXPECT_EQ(confirmed.count(), 1) << "code 3 is ignored";
    EXPECT_EQ(REMgetInfo(REM_GS_ENET_EOL), 0x2000);
}

TEST_F(RemotePortsViewTest, The3458LanguageSwitchesToGpibClearsStatusAndEndsRemote)
{
    RemoteStatus& status = RemoteStatus::instance();
    RemoteStatus::instance().setRemotePort(REMPORT_ETHERNET);
    status.setRemote(true);
    status.pushError(-31762);
    QSignalSpy emulation(m_pView.get(), &RemotePortsView::emulationChangeComplete);
    QSignalSpy port(m_pView.get(), &RemotePortsView::portChangeComplete);

    EXPECT_FALSE(m_pView->setEmulationMode(REMLANG_3458));
    EXPECT_FALSE(status.isRemote());
    EXPECT_FALSE(status.remoteAndLockoutState().second);
    EXPECT_EQ(status.popError().code(), 0) << "the error queue was cleared";
    EXPECT_EQ(REMgetInfo(REM_GS_LANGUAGE), REMLANG_3458);
    EXPECT_EQ(m_events.take(REM_PORT_EVENT), 4u) << "the GPIB task is asked for";
    ASSERT_EQ(port.count(), 1);
    EXPECT_EQ(port.at(0).at(0).value<RemotePorts::REMOTE_PORT_TYPE>(), RemotePorts::PORT_GPIB);
    ASSERT_EQ(emulation.count(), 1);
    EXPECT_EQ(emulation.at(0).at(0).value<RemotePorts::REMOTE_EMULATION>(), RemotePorts::EMULATION_3458);

    // Asked again, it is already set: nothing more happens.
    EXPECT_TRUE(m_pView->setEmulationMode(REMLANG_3458));
    EXPECT_EQ(port.count(), 1);
}

TEST_F(RemotePortsViewTest, DataFormatFollowsTheFormatCommand)
{
    QSignalSpy resynch(m_pView.get(), &RemotePortsView::resynchInguard);
    m_pView->setDataFormat(true, 4);
    EXPECT_EQ(m_pView->dataFormat(), RemotePorts::FORMAT_ASCII);
    EXPECT_EQ(resynch.count(), 0) << "unchanged";
    m_pView->setDataFormat(false, 2);
    EXPECT_EQ(m_pView->dataFormat(), RemotePorts::FORMAT_PACKED_16);
    EXPECT_EQ(m_pView->dataFormatAsString(), "PACK");
    m_pView->setDataFormat(false, 4);
    EXPECT_EQ(m_pView->dataFormatAsString(), "PACK,4");
    EXPECT_EQ(resynch.count(), 2);
    m_pView->setDataOrder(1);
    EXPECT_EQ(m_pView->dataOrderAsString(), "SWAP");
    m_pView->setDataOrder(2);
    EXPECT_EQ(m_pView->dataOrder(), RemotePorts::ORDER_SWAPPED) << "a choice outside the table changes nothing";
}

TEST(RemotePortsIdentity, MakeModelSerialNumberAndVersion)
{
    EXPECT_EQ(RemotePortsView::identity(QStringLiteral("Abc"), QStringLiteral("6170A"), QStringLiteral("123"),
                                        QStringLiteral("1.2")),
              "ABC,6170A,123,1.2");
}

} // namespace
