#include "RemoteStorage.h"

#include <QMutexLocker>

namespace Kestrune {

RemoteStorage::RemoteStorage(QObject* parent)
    : QObject(parent)
{
}

RemoteStorage::~RemoteStorage() = default;

QString RemoteStorage::serialNumber() const
{
    QMutexLocker locker(&m_mutex);
    return QString::fromUtf8(m_serialNumber);
}

int RemoteStorage::setSerialNumber(QString const& serialNumber)
{
    const QByteArray item = serialNumber.toUtf8();
    if (item.size() > SERIAL_NUMBER_SIZE)
        return 0;
    QMutexLocker locker(&m_mutex);
    m_serialNumber = item;
    return 1;
}

} // namespace Kestrune
