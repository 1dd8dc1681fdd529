#include "network/StandInNetwork.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>

namespace Quarl::network {

namespace {

const QString STATE_DIRECTORY = QStringLiteral("/var/lib/kestrune/network");
const QString ADDRESS_KEY = QStringLiteral("address");
const QString MASK_KEY = QStringLiteral("mask");
const QString GATEWAY_KEY = QStringLiteral("gateway");
const QString MAC_KEY = QStringLiteral("mac");
const QString DHCP_KEY = QStringLiteral("dhcp");
const QString UP_KEY = QStringLiteral("up");

// A name that stays one file name inside the state directory.
bool isInterfaceName(std::string const& interface)
{
    static const QRegularExpression s_name(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,15}")));
    return s_name.match(QString::fromStdString(interface)).hasMatch();
}

bool isMacAddress(std::string const& text)
{
    unsigned char bytes[6];
    char rest = 0;
    return std::sscanf(text.c_str(), "%hhx:%hhx:%hhx:%hhx:%hhx:%hhx%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
               &bytes[4], &bytes[5], &rest)
        == 6;
}

// A damaged value reads as the factory one.
std::string text(QSettings const& file, QString const& key, std::string const& fallback,
    bool (*isValid)(std::string const&) = &Network::isDottedIpv4)
{
    const std::string value = file.value(key, QString::fromStdString(fallback)).toString().toStdString();
    return isValid(value) ? value : fallback;
}

} // namespace

QString StandInNetwork::stateFile(std::string const& interface)
{
    return Paths::resolve(STATE_DIRECTORY + QLatin1Char('/') + QString::fromStdString(interface)
        + QStringLiteral(".ini"));
}

InterfaceState StandInNetwork::state(std::string const& interface)
{
    InterfaceState state;
    if (!isInterfaceName(interface))
        return state;
    const QSettings file(stateFile(interface), QSettings::IniFormat);
    state.address = text(file, ADDRESS_KEY, state.address);
    state.mask = text(file, MASK_KEY, state.mask);
    state.gateway = text(file, GATEWAY_KEY, state.gateway);
    state.mac = text(file, MAC_KEY, state.mac, &isMacAddress);
    state.isDhcp = file.value(DHCP_KEY, state.isDhcp).toBool();
    state.isUp = file.value(UP_KEY, state.isUp).toBool();
    return state;
}

template <typename Change>
bool StandInNetwork::change(std::string const& interface, Change change)
{
    if (!isInterfaceName(interface))
        return false;
    InterfaceState changed = state(interface);
    if (!change(changed))
        return false;
    const QString path = stateFile(interface);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.setValue(ADDRESS_KEY, QString::fromStdString(changed.address));
    file.setValue(MASK_KEY, QString::fromStdString(changed.mask));
    file.setValue(GATEWAY_KEY, QString::fromStdString(changed.gateway));
    file.setValue(MAC_KEY, QString::fromStdString(changed.mac));
    file.setValue(DHCP_KEY, changed.isDhcp);
    file.setValue(UP_KEY, changed.isUp);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool StandInNetwork::getIpAddress(std::string const& interface, AddressType type, std::string& address) const
{
    const InterfaceState kept = state(interface);
    if (type != IPV4 || !isInterfaceName(interface) || !kept.isUp)
        return false;
    address = kept.address;
    return true;
}

bool StandInNetwork::setAddress(
    std::string const& interface, std::string InterfaceState::*field, std::string const& text)
{
    return Network::isDottedIpv4(text) && change(interface, [&](InterfaceState& kept) {
        kept.*field = text;
        return true;
    });
}

bool StandInNetwork::setIpAddress(std::string const& interface, std::string const& address)
{
    return setAddress(interface, &InterfaceState::address, address);
}

bool StandInNetwork::setMask(std::string const& interface, std::string const& mask)
{
    return setAddress(interface, &InterfaceState::mask, mask);
}

bool StandInNetwork::setGateway(std::string const& interface, std::string const& gateway)
{
    return setAddress(interface, &InterfaceState::gateway, gateway);
}

bool StandInNetwork::setDhcp(std::string const& interface, bool on)
{
    return setFlag(interface, &InterfaceState::isDhcp, on);
}

// As on a real interface, the hardware address changes only while it is down.
bool StandInNetwork::setMacAddress(std::string const& interface, std::string const& mac)
{
    return isMacAddress(mac) && change(interface, [&](InterfaceState& kept) {
        if (kept.isUp)
            return false;
        kept.mac = mac;
        return true;
    });
}

bool StandInNetwork::getMacAddress(std::string const& interface, std::string& mac) const
{
    mac = QString::fromStdString(state(interface).mac).toUpper().toStdString();
    return true;
}

bool StandInNetwork::setLinkUp(std::string const& interface, bool up)
{
    return setFlag(interface, &InterfaceState::isUp, up);
}

bool StandInNetwork::setFlag(std::string const& interface, bool InterfaceState::*field, bool on)
{
    return change(interface, [&](InterfaceState& kept) {
        kept.*field = on;
        return true;
    });
}

} // namespace Quarl::network
