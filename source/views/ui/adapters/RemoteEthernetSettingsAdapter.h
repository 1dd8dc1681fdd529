#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The Ethernet settings: DHCP, the three addresses typed in place, the port,
// the remote interface and the end of line.
class RemoteEthernetSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_DHCP = 0, ROW_IP_ADDRESS, ROW_GATEWAY, ROW_SUBNET_MASK, ROW_PORT, ROW_REMOTE_INTERFACE, ROW_EOL };

    explicit RemoteEthernetSettingsAdapter(QObject* parent = nullptr);

    // The patterns of an address and of a subnet mask.
    static QValidator* ipValidator();
    static QValidator* subnetValidator();

public slots:
    void onEthernetSettingChanged();
    void onDhcpItem(Kestrune::KeyIndexes const& keyIndex);
    void onEthernetRemoteItem(Kestrune::KeyIndexes const& keyIndex);
    void onEthernetEolItem(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
