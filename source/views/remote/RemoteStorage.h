#pragma once

#include "Singleton.h"

#include <QMutex>
#include <QObject>
#include <QString>

namespace Kestrune {

// Only the serial-number item so far, held in memory: the non-volatile store
// behind it lands with the remote I/O work.
class RemoteStorage : public QObject, public Quarl::Singleton<RemoteStorage>
{
    Q_OBJECT
public:
    // Size of the serial-number item in the store.
    static constexpr int SERIAL_NUMBER_SIZE = 40;

    explicit RemoteStorage(QObject* parent = nullptr);
    ~RemoteStorage() override;

    virtual QString serialNumber() const;
    // Non-zero when the item was written, 0 when the store refused it.
    virtual int setSerialNumber(QString const& serialNumber);

private:
    mutable QMutex m_mutex;
    QByteArray m_serialNumber;
};

} // namespace Kestrune
