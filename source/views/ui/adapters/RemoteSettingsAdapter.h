#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The remote settings: emulation, active port, GPIB address and the way into
// the Ethernet settings. An emulation runs on GPIB only, so while one is set
// the port and Ethernet rows are out of reach.
class RemoteSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_EMULATION = 0, ROW_ACTIVE_PORT, ROW_GPIB_ADDRESS, ROW_ETHERNET };

    explicit RemoteSettingsAdapter(QObject* parent = nullptr);

signals:
    void ethernetPortSettings(int row);

public slots:
    void onEmulationItem(Kestrune::KeyIndexes const& keyIndex);
    void onActivePortItem(Kestrune::KeyIndexes const& keyIndex);
    void onEmulationChanged();
    void onPortChanged();
    void onGpibAddressChanged();

private:
    static TableStyle remoteList(RemoteSettingsAdapter* pAdapter);
};

} // namespace Kestrune
