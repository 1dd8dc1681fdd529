#pragma once

#include "NvRemoteSettings.h"
#include "Singleton.h"

#include <QObject>
#include <QString>

namespace Kestrune {

// The user-interface side of the non-volatile store: opens it at power-on
// (the remote settings then come from it) and keeps the serial number.
class RemoteStorage : public QObject, public Quarl::Singleton<RemoteStorage>
{
    Q_OBJECT
public:
    // Settings-file key of the factory MAC address, the store's default.
    static const QString MAC_ADDRESS_KEY;

    explicit RemoteStorage(QObject* parent = nullptr);
    ~RemoteStorage() override;

    // Loads the store; an exception is posted and start-up goes on with the
    // defaults. A missing or damaged file is not an exception.
    void initialize();

    Q_INVOKABLE virtual QString serialNumber() const;
    // Non-zero when the item was written, 0 when it is too long or the store
    // refused it.
    Q_INVOKABLE virtual int setSerialNumber(QString const& serialNumber);

protected:
    virtual void openStore();

private:
    NvRemoteSettings m_settings;
    bool m_isInstalled = false;
};

} // namespace Kestrune
