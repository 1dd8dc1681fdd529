/*
 * Builds the Ethernet settings table as a list of row descriptions whose functions read from and
 * write to the RemotePorts instance, so the adapter keeps no copy of a setting. Typed values go
 * through the base class to a row's setText or setValue, while menu keys arrive at the item slots
 * and go through applyChoice(). Changes come back by the ethernetSettingsChanged signal, which
 * repaints the whole table. The RemotePorts instance must exist before the adapter is constructed.
 */
#include "adapters/RemoteEthernetSettingsAdapter.h"

#include "language/Language.h"
#include "setup/RemotePorts.h"

#include <QRegularExpressionValidator>

namespace Kestrune {

namespace {

constexpr int ETHERNET_CHOICES = 3;
const QString IP_ADDRESS_MASK = QStringLiteral("000.000.000.000;_");
// One part of an address, 0 to 255, in one to three digits. The alternatives split the range: 199
// matches the first, 249 the second and 255 the third, while 256 matches none of them in full.
const QString IP_RANGE = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
// A whole dotted address of four parts from 0 to 255, each with any number of leading zeros, so
// 0255 passes as a part where IP_RANGE would refuse it.
const QString ETH_REGEX = QStringLiteral("0*(2(5[0-5]|[0-4]\\d)|1?\\d{1,2})(\\.0*(2(5[0-5]|[0-4]\\d)|1?\\d{1,2})){3}");

RemotePorts* ports()
{
    return RemotePorts::instance();
}

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

TableStyle ethernetList()
{
    TableStyle style;
    style.nameFlags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return style;
}

// Makes a row for an address typed in place. The getter and setter come as member pointers and are
// applied to ports() at each use. Because setText is set, the base passes the typed text on
// unchanged and does no number conversion.
SettingRow address(INTERNATIONAL_STRING name, QString (RemotePorts::*text)() const,
    MRESULT (RemotePorts::*setText)(QString const&), QValidator* validator)
{
    SettingRow row;
    row.name = name;
    row.cells = {[text] { return (ports()->*text)(); }};
    row.editColumn = 1;
    row.setText = [setText](QString const& value) { return (ports()->*setText)(value); };
    row.inputMask = IP_ADDRESS_MASK;
    row.validator = validator;
    return row;
}

} // namespace

QValidator* RemoteEthernetSettingsAdapter::ipValidator()
{
    // The arg() call replaces each %1 at once, so the one range pattern fills all four parts. The
    // validator is static and shared by the rows that use it, so no row may delete it.
    static QRegularExpressionValidator validator(QRegularExpression(
        QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(IP_RANGE)));
    return &validator;
}

QValidator* RemoteEthernetSettingsAdapter::subnetValidator()
{
    static QRegularExpressionValidator validator(QRegularExpression(QStringLiteral("^%1$").arg(ETH_REGEX)));
    return &validator;
}

RemoteEthernetSettingsAdapter::RemoteEthernetSettingsAdapter(QObject* parent)
    : SettingTableAdapter(ethernetList(), parent)
{
    SettingRow dhcp;
    dhcp.name = STR_DHCP;
    dhcp.cells = {[] { return translated(RemotePorts::convertToStringEnum(ports()->ethernetDhcp())); }};
    dhcp.choice = [] { return ports()->ethernetDhcpAsIndex(); };
    dhcp.choiceCount = ETHERNET_CHOICES;
    // The cast relies on the menu positions matching the enumeration's values. applyChoice() lets
    // only 0 to ETHERNET_CHOICES - 1 through to here.
    dhcp.setChoice = [](int value) { ports()->setEthernetDhcp(RemotePorts::ETHERNET_DHCP(value)); };
    // The address cell is repainted too, because switching DHCP decides whether that row can be
    // edited.
    dhcp.refreshed = {{ROW_DHCP, 1}, {ROW_IP_ADDRESS, 1}};

    // The leased address is not typed while DHCP is on.
    SettingRow ipAddress = address(STR_ETHERNET_IP_ADDRESS, &RemotePorts::ethernetIpAddressAsString,
        &RemotePorts::setEthernetIpAddressFromString, ipValidator());
    ipAddress.isEnabled = [] { return ports()->ethernetDhcp() == RemotePorts::DHCP_OFF; };

    SettingRow port;
    port.name = STR_ETHERNET_PORT;
    port.cells = {[] { return ports()->ethernetPortAsString(); }};
    port.editColumn = 1;
    port.conversion = EDIT_CONVERSION::COUNT;
    port.countMinimum = RemotePorts::LOWEST_ETHERNET_PORT;
    port.countMaximum = RemotePorts::HIGHEST_ETHERNET_PORT;
    port.setValue = [](double value) { return ports()->setEthernetPort(int(value)); };

    SettingRow remoteInterface;
    remoteInterface.name = STR_REMOTE_INTERFACE;
    remoteInterface.cells = {
        [] { return translated(RemotePorts::convertToStringEnum(ports()->ethernetRemoteInterface())); }};
    remoteInterface.choice = [] { return ports()->ethernetRemoteInterfaceAsIndex(); };
    remoteInterface.choiceCount = ETHERNET_CHOICES;
    remoteInterface.setChoice = [](int value) {
        ports()->setEthernetRemoteInterface(RemotePorts::REMOTE_INTERFACE(value));
    };
    remoteInterface.refreshed = {{ROW_REMOTE_INTERFACE, 1}};

    SettingRow eol;
    eol.name = STR_EOL;
    eol.cells = {[] { return translated(RemotePorts::convertToStringEnum(ports()->ethernetEol())); }};
    eol.choice = [] { return ports()->ethernetEolAsIndex(); };
    eol.choiceCount = ETHERNET_CHOICES;
    eol.setChoice = [](int value) { ports()->setEthernetEol(RemotePorts::REMOTE_EOL(value)); };
    eol.refreshed = {{ROW_EOL, 1}};

    // The rows must be added in the order of the ROW enumeration, since the slots and the
    // refreshed cells address them by those numbers.
    std::vector<SettingRow> rows;
    rows.push_back(std::move(dhcp));
    rows.push_back(std::move(ipAddress));
    rows.push_back(address(STR_GATEWAY, &RemotePorts::ethernetGatewayAsString,
        &RemotePorts::setEthernetGatewayFromString, ipValidator()));
    rows.push_back(address(STR_ETHERNET_IP_MASK, &RemotePorts::ethernetSubnetMaskAsString,
        &RemotePorts::setEthernetSubnetMaskFromString, subnetValidator()));
    rows.push_back(std::move(port));
    rows.push_back(std::move(remoteInterface));
    rows.push_back(std::move(eol));
    setRows(std::move(rows));

    // The queued connection runs the slot later, from the event loop, so the repaint reads the
    // ports after the setter that raised the signal has returned.
    connect(ports(), &RemotePorts::ethernetSettingsChanged, this, &RemoteEthernetSettingsAdapter::onEthernetSettingChanged,
        Qt::QueuedConnection);
}

void RemoteEthernetSettingsAdapter::onEthernetSettingChanged()
{
    refreshAllRows(columnCount() - 1);
}

void RemoteEthernetSettingsAdapter::onDhcpItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_DHCP, keyIndex);
}

void RemoteEthernetSettingsAdapter::onEthernetRemoteItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_REMOTE_INTERFACE, keyIndex);
}

void RemoteEthernetSettingsAdapter::onEthernetEolItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_EOL, keyIndex);
}

} // namespace Kestrune
