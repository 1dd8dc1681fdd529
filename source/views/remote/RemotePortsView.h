#pragma once

#include "setup/RemotePorts.h"
#include "setup/RemotePortsConfiguration.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Kestrune {

class IoManager;
class RemoteManager;

// The remote library's side of the remote port settings. A change made on
// the front panel goes out as a hub event; the hub applies it and has the
// remote manager call the matching set operation here on the manager's
// thread, which stores it and confirms it to the model with a queued signal.
// Also holds the binary reading format and order, and the *IDN? text.
class RemotePortsView : public QObject, public RemotePortsConfiguration
{
    Q_OBJECT
public:
    explicit RemotePortsView(RemoteManager* pManager);
    ~RemotePortsView() override;

    // Meta types, the connections to the model, the I/O manager; the model
    // takes this view as its remote side.
    void initialize();

    // Requests from the model (GUI thread): hub events.
    static void postPortChanged(int port);
    static void postGpibAddressChanged(int address);
    static void postEthernetEolChanged(int eol);
    static void postGpibEolChanged(int eol);
    static void postEmulationModeChanged(int emulation);
    void notifyPortChanged(int port) override { postPortChanged(port); }
    void notifyEmulationModeChanged(int emulation) override { postEmulationModeChanged(emulation); }
    void notifyGpibAddressChanged(int address) override { postGpibAddressChanged(address); }
    void notifyEthernetEolChanged(int eol) override { postEthernetEolChanged(eol); }

    // Stored values.
    int portType() const override;
    int emulationMode() const override;
    int gpibAddress() const override;
    int ethernetInterfaceMode() const override;
    int ethernetEol() const override;
    bool dhcp() const override;
    QString ipAddress() const override;
    QString gateway() const override;
    QString subnetMask() const override;
    unsigned short ethernetPort() const override;

    // One transaction of the network settings manager each.
    bool setDhcp(bool on) override;
    bool setIpAddress(QString const& address) override;
    bool setGateway(QString const& address) override;
    bool setSubnetMask(QString const& address) override;
    bool setEthernetPort(unsigned short port) override;
    void setEthernetInterfaceMode(int mode) override;

    // The hub's answers, run on the remote manager's thread.
    void setPortType(unsigned int code);
    // Also for the remote command. The model is told the address stored,
    // which a refused one leaves as it was; REMsetInfo's answer.
    int setGpibAddress(unsigned int address);
    void setEthernetEol(unsigned int code);
    void setGpibEol(unsigned int code);
    // On the hub thread: a language change. True when it was set already.
    bool setEmulationMode(unsigned int language);

    // Reading format for the fetch (parser thread).
    void setDataFormat(bool ascii, unsigned char length);
    RemotePorts::DATA_FORMAT dataFormat() const;
    RemotePorts::DATA_ORDER dataOrder() const;
    void setDataOrder(unsigned char choice);
    std::string dataFormatAsString() const;
    std::string dataOrderAsString() const;
    void setGpibEoi(unsigned char mode) { m_gpibEoi = mode; }
    unsigned char gpibEoi() const { return m_gpibEoi; }
    bool isGpibEoiAsserted() const { return m_gpibEoi != 0; }

    std::string identity() const;
    // Upper-case make, then model, serial number and version, comma separated.
    static std::string identity(QString const& make, QString const& model, QString const& serialNumber,
                                QString const& version);

signals:
    void emulationChangeComplete(Kestrune::RemotePorts::REMOTE_EMULATION remoteLang);
    void gpibAddressChangeComplete(int address);
    void portChangeComplete(Kestrune::RemotePorts::REMOTE_PORT_TYPE mode);
    void ethernetEolChangeComplete(Kestrune::RemotePorts::REMOTE_EOL eol);
    void resynchInguard();

private:
    RemotePorts* m_pRemotePorts;
    IoManager* m_pIoManager = nullptr;
    std::unique_ptr<std::mutex> m_pMutex;
    std::atomic<unsigned char> m_gpibEoi{0};
};

} // namespace Kestrune
