#include "RemoteStorage.h"

#include "Errors.h"
#include "NvGroup.h"
#include "Paths.h"
#include "RemoteStatus.h"
#include "ViewHooks.h"
#include "nv.h"
#include "setup/Capabilities.h"
#include "setup/SettingsFile.h"

#include <exception>

namespace Kestrune {

namespace {

// The store's files lie below the same root as every other fixed path.
void useInstrumentRoot()
{
    nv::setRoot(Quarl::Paths::root().toStdString());
}

// The capabilities reach the serial number through this hook.
const bool s_isHooked = ViewHooks::installInstance(
    ViewHooks::REMOTE_STORAGE, [] { return static_cast<QObject*>(RemoteStorage::m_pInstance); });

// A damaged file met before the remote side powered on is queued once it has.
const bool s_isReporting = ViewHooks::installStoredFileDamageReporter(
    [] { RemoteStatus::instance().pushStartupError(nv::DAMAGED_FILE_ERROR); });

} // namespace

const QString RemoteStorage::MAC_ADDRESS_KEY = QStringLiteral("Remote/MacAddress");

RemoteStorage::RemoteStorage(QObject* parent)
    : QObject(parent)
{
    useInstrumentRoot();
}

RemoteStorage::~RemoteStorage()
{
    if (m_isInstalled)
        RemoteSettings::install(nullptr);
}

void RemoteStorage::initialize()
{
    useInstrumentRoot();
    const std::string address = SettingsFile::readText(MAC_ADDRESS_KEY).toStdString();
    nv::setMacDefault(nv::isMacAddress(address) ? address : std::string());
    try {
        openStore();
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
    RemoteSettings::install(&m_settings);
    m_isInstalled = true;
}

void RemoteStorage::openStore()
{
    nv::init();
}

QString RemoteStorage::serialNumber() const
{
    char buffer[nv::BLOCK_SIZE + 1];
    const unsigned int length = nv::get(nv::SERNUM, buffer, sizeof buffer, nv::CURRENT);
    return QString::fromUtf8(buffer, int(length));
}

int RemoteStorage::setSerialNumber(QString const& serialNumber)
{
    const QByteArray item = serialNumber.toUtf8();
    if (item.size() > Capabilities::SERIAL_NUMBER_SIZE)
        return 0;
    return nv::set(nv::SERNUM, item.constData(), unsigned(item.size()), nv::CURRENT, true) ? 1 : 0;
}

} // namespace Kestrune
