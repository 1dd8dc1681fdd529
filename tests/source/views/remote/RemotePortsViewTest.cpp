#include "RemotePortsView.h"

#include "RemoteHelpers.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "event.h"
#include "remmain.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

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
    m_pView->notifyPortChanged(RemotePorts::PORT_USB);
    EXPECT_EQ(m_events.take(REM_EVENT_WORD), 0x100001u);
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

TEST_F(RemotePortsViewTest, LineEndsAndAddressesPostTheirCodes)
{
    struct Case {
        const char* name;
        std::function<void()> notify;
        EVT_ID event;
        unsigned int bits;
    } const cases[] = {
        {"ethernet LF", [this] { m_pView->notifyEthernetEolChanged(RemotePorts::EOL_LF); }, REM_EVENT_WORD, 0x10002},
        {"ethernet CR", [this] { m_pView->notifyEthernetEolChanged(RemotePorts::EOL_CR); }, REM_EVENT_WORD, 0x10001},
        {"ethernet CRLF", [this] { m_pView->notifyEthernetEolChanged(RemotePorts::EOL_CRLF); }, REM_EVENT_WORD, 0x10004},
        {"gpib CRLF", [] { RemotePortsView::postGpibEolChanged(RemotePorts::EOL_CRLF); }, REM_EVENT_WORD, 0x4000004},
        {"address 22", [this] { m_pView->notifyGpibAddressChanged(22); }, REM_EVENT_WORD, 0x20016},
        {"address masked", [this] { m_pView->notifyGpibAddressChanged(33); }, REM_EVENT_WORD, 0x20001},
        {"3458A", [this] { m_pView->notifyEmulationModeChanged(2); }, REM_LANGUAGE_EVENT, 0x2000004},
        {"unknown language", [this] { m_pView->notifyEmulationModeChanged(7); }, REM_LANGUAGE_EVENT, 0x2000001},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.notify();
        EXPECT_EQ(m_events.take(c.event), c.bits);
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
