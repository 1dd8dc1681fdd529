/*
 * Links the port settings of the RemotePorts model with the remote hub and the Ethernet manager.
 * Panel changes go out through the post methods as event codes; the set methods take such codes,
 * store the setting and emit a completion signal that reaches the model through a queued
 * connection. Port, language and address are read from the hub on each call, and the network
 * settings from ENETmgr, so no copy is kept here. Data format and order live in the model and are
 * reached under one mutex. initialize() has to run before the signals have a receiver.
 */
#include "RemotePortsView.h"

#include "ENETmgr.h"
#include "IoManager.h"
#include "QueuedType.h"
#include "RemoteHelpers.h"
#include "RemoteStatus.h"
#include "ThreadHandOver.h"
#include "event.h"
#include "remmain.h"
#include "network/Network.h"
#include "setup/Capabilities.h"

#include <mutex>

namespace Kestrune {

namespace {

enum : unsigned int { EMULATION_EVENT_BIT = 0x2000000 };

// Event codes of the port (by REMOTE_PORT_TYPE) and of the line ends (by
// REMOTE_EOL), as the hub carries them back.
constexpr unsigned int PORT_CODES[] = {4, 2, 1};
// The order has to follow REMOTE_EOL, because the enum value is the index. storedLineEnd() takes
// the same codes back: 2 for LF, 1 for CR and 4 for CR LF.
constexpr unsigned int EOL_CODES[] = {2, 1, 4};
// Entry 0 also serves as the fallback for an emulation out of range, see
// postEmulationModeChanged().
constexpr unsigned int EMULATION_CODES[] = {1, 2, 4};

void post(unsigned int event, unsigned int bits)
{
    EVTnotifier.notify(event, bits).signal();
}

// A line-end event code as the stored value: LF 0x1000, CR 0, CR LF 0x2000;
// -1 for any other code.
int storedLineEnd(unsigned int code)
{
    switch (code) {
    case 2: return 0x1000;
    case 1: return 0;
    case 4: return 0x2000;
    default: return -1;
    }
}

// The inverse of storedLineEnd(): code 2 is stored as 0x1000 and comes back as EOL_LF. A stored
// value of any other kind gives EOL_UNKNOWN.
RemotePorts::REMOTE_EOL eolOfStoredValue(int stored)
{
    switch (stored) {
    case 0x1000: return RemotePorts::EOL_LF;
    case 0: return RemotePorts::EOL_CR;
    case 0x2000: return RemotePorts::EOL_CRLF;
    default: return RemotePorts::EOL_UNKNOWN;
    }
}

// Remote commands store Ethernet settings without the model: it re-reads them.
void announceEthernetStoreChange()
{
    if (RemotePorts* pPorts = RemotePorts::m_pInstance)
        postCall(pPorts, &RemotePorts::onEthernetStoreChanged);
}

// Runs one change between begin() and engage(); true when engage() returns 0. The setter is called
// before this returns, so the callers' lambdas may capture local strings by reference.
template <typename Setter>
bool networkTransaction(Setter setter)
{
    enet::ENETmgr.begin();
    setter(enet::ENETmgr);
    return enet::ENETmgr.engage() == 0;
}

} // namespace

RemotePortsView::RemotePortsView(RemoteManager*)
    : m_pRemotePorts(RemotePorts::m_pInstance)
    , m_pMutex(std::make_unique<std::mutex>())
{
}

// Detaches from the model only while it is still the current instance. A pointer to one that has
// been replaced since is not followed.
RemotePortsView::~RemotePortsView()
{
    if (m_pRemotePorts != nullptr && RemotePorts::m_pInstance == m_pRemotePorts)
        m_pRemotePorts->setRemoteSide(nullptr);
}

// Looks the model and the I/O manager up again, as either may have come into being after the
// constructor ran; without one of them its connections are left out. Call it once: the connections
// are not unique, and a second call would deliver each completion twice.
void RemotePortsView::initialize()
{
    registerQueuedType<RemotePorts::REMOTE_INTERFACE>("RemotePorts::REMOTE_INTERFACE");
    registerQueuedType<RemotePorts::REMOTE_EMULATION>("RemotePorts::REMOTE_EMULATION");
    registerQueuedType<RemotePorts::REMOTE_EOL>("RemotePorts::REMOTE_EOL");
    registerQueuedType<RemotePorts::ETHERNET_DHCP>("RemotePorts::ETHERNET_DHCP");
    registerQueuedType<RemotePorts::REMOTE_PORT_TYPE>("RemotePorts::REMOTE_PORT_TYPE");
    registerQueuedType<RemotePorts::DATA_FORMAT>("RemotePorts::DATA_FORMAT");
    registerQueuedType<RemotePorts::DATA_ORDER>("RemotePorts::DATA_ORDER");
    m_pRemotePorts = RemotePorts::m_pInstance;
    m_pIoManager = IoManager::m_pInstance;
    // The remote commands configure the interface the panel does; a test
    // may have put one of its own in place.
    if (enet::ENET_MGR::networkConfiguration() == nullptr)
        enet::ENET_MGR::setNetworkConfiguration(&Quarl::network::Network::system());
    // The listener is a plain function that looks the model up on each change. It holds no pointer
    // to this view, so the destructor has nothing to take back.
    enet::ENET_MGR::setChangeListener(&announceEthernetStoreChange);
    if (m_pRemotePorts != nullptr) {
        // From here on the model holds a pointer to this view, which the destructor withdraws.
        m_pRemotePorts->setRemoteSide(this);
        const auto queued = Qt::QueuedConnection;
        connect(this, &RemotePortsView::emulationChangeComplete, m_pRemotePorts,
                &RemotePorts::onEmulationChangeComplete, queued);
        connect(this, &RemotePortsView::gpibAddressChangeComplete, m_pRemotePorts,
                &RemotePorts::onGpibAddressChangeComplete, queued);
        connect(this, &RemotePortsView::portChangeComplete, m_pRemotePorts, &RemotePorts::onPortChangeComplete,
                queued);
        connect(this, &RemotePortsView::ethernetEolChangeComplete, m_pRemotePorts,
                &RemotePorts::onEthernetEolChangeComplete, queued);
    }
    if (m_pIoManager != nullptr)
        connect(this, &RemotePortsView::resynchInguard, m_pIoManager, &IoManager::onResynchInguard,
                Qt::QueuedConnection);
}

// The range check guards the table index; a port outside it is dropped without an event. PORT_GPIB
// goes out as 4, which setPortType() turns back into REMPORT_GPIB.
void RemotePortsView::postPortChanged(int port)
{
    if (port >= 0 && port <= RemotePorts::PORT_USB)
        REMpostPortChange(REM_EVENT_PORT_TYPE_CHANGED, PORT_CODES[port]);
}

// The mask keeps an out-of-range or negative address from setting bits beyond the address field of
// the event.
void RemotePortsView::postGpibAddressChanged(int address)
{
    REMpostPortChange(REM_EVENT_GPIB_ADDRESS_CHANGED, unsigned(address) & RemoteHelpers::ADDRESS_MASK);
}

void RemotePortsView::postEthernetEolChanged(int eol)
{
    if (eol >= 0 && eol <= RemotePorts::EOL_CRLF)
        REMpostPortChange(REM_EVENT_EOL_CHANGED, EOL_CODES[eol]);
}

void RemotePortsView::postGpibEolChanged(int eol)
{
    if (eol >= 0 && eol <= RemotePorts::EOL_CRLF)
        REMpostPortChange(REM_EVENT_GPIB_EOL_CHANGED, EOL_CODES[eol]);
}

// Unlike an unknown port or line end, an unknown emulation is not dropped: -1 uses entry 0 and
// posts 0x2000000 | 1, the same event as emulation 0.
void RemotePortsView::postEmulationModeChanged(int emulation)
{
    const bool isKnown = emulation >= 0 && emulation <= RemotePorts::EMULATION_3458;
    post(REM_LANGUAGE_EVENT, EMULATION_EVENT_BIT | EMULATION_CODES[isKnown ? emulation : 0]);
}

// The port as the hub reports it, which can still be the old one just after setPortType(). Any
// value other than GPIB or Ethernet counts as USB.
int RemotePortsView::portType() const
{
    switch (REMgetInfo(REM_GS_PORT)) {
    case REMPORT_GPIB: return RemotePorts::PORT_GPIB;
    case REMPORT_ETHERNET: return RemotePorts::PORT_ETHERNET;
    default: return RemotePorts::PORT_USB;
    }
}

// Any language other than the native one and the 4470 counts as the 3458 emulation.
int RemotePortsView::emulationMode() const
{
    switch (REMgetInfo(REM_GS_LANGUAGE)) {
    case REMLANG_NATIVE: return RemotePorts::EMULATION_NONE;
    case REMLANG_4470: return RemotePorts::EMULATION_4470;
    default: return RemotePorts::EMULATION_3458;
    }
}

int RemotePortsView::gpibAddress() const
{
    return REMgetInfo(REM_GS_GPIB_ADDRESS);
}

int RemotePortsView::ethernetInterfaceMode() const
{
    return REMgetInfo(REM_GS_ENET_VERBOSE) != 0 ? RemotePorts::INTERFACE_TERMINAL : RemotePorts::INTERFACE_COMPUTER;
}

int RemotePortsView::ethernetEol() const
{
    return eolOfStoredValue(REMgetInfo(REM_GS_ENET_EOL));
}

bool RemotePortsView::dhcp() const
{
    return enet::ENETmgr.getDhcp();
}

QString RemotePortsView::ipAddress() const
{
    return QString::fromStdString(enet::ENETmgr.getIpaddr());
}

QString RemotePortsView::gateway() const
{
    return QString::fromStdString(enet::ENETmgr.getGateway());
}

QString RemotePortsView::subnetMask() const
{
    return QString::fromStdString(enet::ENETmgr.getNetmask());
}

unsigned short RemotePortsView::ethernetPort() const
{
    return static_cast<unsigned short>(enet::ENETmgr.getEnetPort());
}

bool RemotePortsView::setDhcp(bool on)
{
    return networkTransaction([on](enet::ENET_MGR& manager) { manager.setDhcp(on); });
}

bool RemotePortsView::setIpAddress(QString const& address)
{
    // The local string keeps the characters behind c_str() alive until the transaction has ended.
    // The two setters below do the same.
    const std::string text = address.toStdString();
    return networkTransaction([&text](enet::ENET_MGR& manager) { manager.setIpaddr(text.c_str()); });
}

bool RemotePortsView::setGateway(QString const& address)
{
    const std::string text = address.toStdString();
    return networkTransaction([&text](enet::ENET_MGR& manager) { manager.setGateway(text.c_str()); });
}

bool RemotePortsView::setSubnetMask(QString const& address)
{
    const std::string text = address.toStdString();
    return networkTransaction([&text](enet::ENET_MGR& manager) { manager.setNetmask(text.c_str()); });
}

bool RemotePortsView::setEthernetPort(unsigned short port)
{
    return networkTransaction([port](enet::ENET_MGR& manager) { manager.setEnetPort(port); });
}

void RemotePortsView::setEthernetInterfaceMode(int mode)
{
    REMsetInfo(REM_GS_ENET_VERBOSE, mode == RemotePorts::INTERFACE_TERMINAL ? 1 : 0);
}

// Code 1 is USB and 2 is Ethernet; everything else, 4 included, selects GPIB.
void RemotePortsView::setPortType(unsigned int code)
{
    const ENUM_REMPORT port = code == 1 ? REMPORT_USBTMC : code == 2 ? REMPORT_ETHERNET : REMPORT_GPIB;
    REMsetInfo(REM_GS_PORT, port);
    // The hub switches the task on its own thread; the model gets the port
    // asked for, not the one still active.
    emit portChangeComplete(port == REMPORT_USBTMC     ? RemotePorts::PORT_USB
                            : port == REMPORT_ETHERNET ? RemotePorts::PORT_ETHERNET
                                                       : RemotePorts::PORT_GPIB);
}

// The signal carries the address read back from the hub, not the one asked for, so the model
// follows the address in force even when the hub refuses the new one. The caller gets the hub's
// result.
int RemotePortsView::setGpibAddress(unsigned int address)
{
    const int result = REMsetInfo(REM_GS_GPIB_ADDRESS, address);
    emit gpibAddressChangeComplete(gpibAddress());
    return result;
}

void RemotePortsView::setEthernetEol(unsigned int code)
{
    const int stored = storedLineEnd(code);
    // Only a negative value means an unknown code, since 0 is the stored form of CR. An unknown
    // code changes nothing and emits nothing.
    if (stored < 0)
        return;
    REMsetInfo(REM_GS_ENET_EOL, unsigned(stored));
    emit ethernetEolChangeComplete(eolOfStoredValue(stored));
}

// Stores the line end without a completion signal, unlike the Ethernet setter.
void RemotePortsView::setGpibEol(unsigned int code)
{
    const int stored = storedLineEnd(code);
    if (stored >= 0)
        REMsetInfo(REM_GS_GPIB_EOL, unsigned(stored));
}

// Returns true when the language was already in force and false when it had to be changed. The
// completion signal is emitted either way, so a request for the current language is answered too.
bool RemotePortsView::setEmulationMode(unsigned int language)
{
    RemoteStatus& status = RemoteStatus::instance();
    const bool isSet = unsigned(status.emulationLanguage()) == language;
    if (!isSet) {
        // Lockout, remote state and status are reset before the language changes, so the new
        // language does not start with what the old one left.
        status.setLockout(false);
        status.setRemote(false);
        status.clear();
        REMsetInfo(REM_GS_LANGUAGE, language);
        // The emulations answer on GPIB only.
        if (language == REMLANG_4470 || language == REMLANG_3458)
            setPortType(PORT_CODES[RemotePorts::PORT_GPIB]);
    }
    // The cast relies on the hub's languages and REMOTE_EMULATION having the same numbering; a
    // number above REMLANG_3458 is reported as EMULATION_NONE.
    emit emulationChangeComplete(language <= REMLANG_3458 ? RemotePorts::REMOTE_EMULATION(language)
                                                           : RemotePorts::EMULATION_NONE);
    return isSet;
}

// An unchanged format returns early, so repeating a command neither reconfigures the readings nor
// resynchronizes the inguard. Only binary formats need the I/O manager's configuration for source
// 1, which takes the data order along.
void RemotePortsView::setDataFormat(bool ascii, unsigned char length)
{
    std::lock_guard<std::mutex> locker(*m_pMutex);
    const auto format = RemotePorts::DATA_FORMAT(RemoteHelpers::mapIndexToDataFormat(ascii, length));
    // The model is asked directly: this view's dataFormat() would lock the same mutex again, and
    // std::mutex is not recursive.
    if (m_pRemotePorts == nullptr || format == m_pRemotePorts->dataFormat())
        return;
    m_pRemotePorts->setDataFormat(format);
    if (format != RemotePorts::FORMAT_ASCII && m_pIoManager != nullptr)
        m_pIoManager->reconfigureMeasurements(1, format, m_pRemotePorts->dataOrder() == RemotePorts::ORDER_SWAPPED);
    // Emitted with the mutex held. The connection made in initialize() is queued, so the I/O
    // manager's slot does not run inside this call.
    emit resynchInguard();
}

RemotePorts::DATA_FORMAT RemotePortsView::dataFormat() const
{
    std::lock_guard<std::mutex> locker(*m_pMutex);
    return m_pRemotePorts != nullptr ? m_pRemotePorts->dataFormat() : RemotePorts::FORMAT_ASCII;
}

RemotePorts::DATA_ORDER RemotePortsView::dataOrder() const
{
    std::lock_guard<std::mutex> locker(*m_pMutex);
    return m_pRemotePorts != nullptr ? m_pRemotePorts->dataOrder() : RemotePorts::ORDER_NORMAL;
}

void RemotePortsView::setDataOrder(unsigned char choice)
{
    std::lock_guard<std::mutex> locker(*m_pMutex);
    const int order = RemoteHelpers::mapIndexToDataOrder(choice);
    // A negative order marks a choice that has no mapping; the order in force then stays.
    if (m_pRemotePorts != nullptr && order >= 0)
        m_pRemotePorts->setDataOrder(RemotePorts::DATA_ORDER(order));
}

std::string RemotePortsView::dataFormatAsString() const
{
    return RemoteHelpers::mapDataFormatToString(dataFormat());
}

std::string RemotePortsView::dataOrderAsString() const
{
    return RemoteHelpers::mapDataOrderToString(dataOrder());
}

// Gives an empty string while there is no Capabilities instance, without the separating commas.
std::string RemotePortsView::identity() const
{
    Capabilities const* pCapabilities = Capabilities::m_pInstance;
    if (pCapabilities == nullptr)
        return std::string();
    return identity(pCapabilities->make(), pCapabilities->modelNumberAsString(), pCapabilities->serialNumber(),
                    pCapabilities->devOrizeVersion());
}

// Only the make is put in upper case; "abc", "M1", "007" and "1.0" give "ABC,M1,007,1.0". An empty
// field keeps its comma, so the positions of the others do not shift.
std::string RemotePortsView::identity(QString const& make, QString const& model, QString const& serialNumber,
                                      QString const& version)
{
    const QString text = make.toUpper() + QLatin1Char(',') + model + QLatin1Char(',') + serialNumber
                         + QLatin1Char(',') + version;
    return text.toStdString();
}

} // namespace Kestrune
