/*
 * Simulates network interfaces by keeping one small INI file per interface name below the
 * redirected root. A query parses that file through readState() and takes the defaults of
 * InterfaceState for whatever is missing or invalid. A setter goes through change(), which reads
 * the state, lets a callable alter or refuse it, and then writes the whole file anew. Nothing is
 * cached between calls: the objects share only the files and the mutex held while one is read or
 * replaced.
 */
#include "network/StandInNetwork.h"

#include "IniText.h"
#include "Paths.h"
#include "StoredFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <mutex>

namespace Quarl::network {

namespace {

const QString STATE_DIRECTORY = QStringLiteral("/var/lib/kestrune/network");
const QString ADDRESS_KEY = QStringLiteral("address");
const QString MASK_KEY = QStringLiteral("mask");
const QString GATEWAY_KEY = QStringLiteral("gateway");
const QString MAC_KEY = QStringLiteral("mac");
const QString DHCP_KEY = QStringLiteral("dhcp");
const QString UP_KEY = QStringLiteral("up");
// Six short lines; anything larger is no state of an interface.
constexpr qint64 MAX_FILE_SIZE = 4096;
const QString TRUE_TEXT = QStringLiteral("true");
const QString FALSE_TEXT = QStringLiteral("false");

// The remote side and the panel both ask: one of them finds a damaged file
// and sets it aside, the other reads what is there then.
std::mutex s_fileMutex;

// A name that stays one file name inside the state directory.
bool isInterfaceName(std::string const& interface)
{
    // The whole name must match and the set has no dot or slash, so "eth0" becomes "eth0.ini"
    // while "../x" and an empty name are refused. Fifteen characters is also the longest interface
    // name Linux takes.
    static const QRegularExpression s_name(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,15}")));
    return s_name.match(QString::fromStdString(interface)).hasMatch();
}

bool isMacAddress(std::string const& text)
{
    unsigned char bytes[6];
    char rest = 0;
    // The last conversion succeeds only when text follows the sixth byte: "02:00:00:00:00:01"
    // gives 6, "02:00:00:00:00:01:05" gives 7 and is refused, and a text with too few bytes gives
    // less than 6.
    return std::sscanf(text.c_str(), "%hhx:%hhx:%hhx:%hhx:%hhx:%hhx%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
               &bytes[4], &bytes[5], &rest)
        == 6;
}

// A missing value reads as the factory one; so does a damaged one, which
// marks the file damaged.
std::string text(Kestrune::IniText const& file, QString const& key, std::string const& fallback, bool& isDamaged,
    bool (*isValid)(std::string const&) = &Network::isDottedIpv4)
{
    if (!file.contains(key))
        return fallback;
    const std::string value = file.value(key).toStdString();
    isDamaged = isDamaged || !isValid(value);
    return isValid(value) ? value : fallback;
}

bool flag(Kestrune::IniText const& file, QString const& key, bool fallback, bool& isDamaged)
{
    const QString value = file.value(key);
    // Only the exact texts count: "True" or "1" gives the fallback and marks damage, while an
    // absent key gives the fallback without marking any.
    if (!file.contains(key) || (value != TRUE_TEXT && value != FALSE_TEXT)) {
        isDamaged = isDamaged || file.contains(key);
        return fallback;
    }
    return value == TRUE_TEXT;
}

QString flagText(bool on)
{
    return on ? TRUE_TEXT : FALSE_TEXT;
}

// The kept state when the file is sound; a file that is no state at all goes
// aside, one with a damaged value is kept as a copy, each reported once.
InterfaceState readState(QString const& path)
{
    // Starts with the factory values; below, each member is passed as its own fallback.
    InterfaceState state;
    std::lock_guard<std::mutex> lock(s_fileMutex);
    QByteArray bytes;
    Kestrune::IniText file;
    const storedfiles::ReadResult result = Kestrune::StoredFile::read(path, MAX_FILE_SIZE, bytes);
    if (result == storedfiles::ReadResult::MISSING)
        return state;
    // An empty file is no valid state either, because change() writes six keys each time.
    if (result == storedfiles::ReadResult::DAMAGED || bytes.isEmpty() || !file.parse(bytes)) {
        Kestrune::StoredFile::setAsideDamaged(path, QStringLiteral("is no interface state"));
        return state;
    }
    bool isDamaged = false;
    state.address = text(file, ADDRESS_KEY, state.address, isDamaged);
    state.mask = text(file, MASK_KEY, state.mask, isDamaged);
    state.gateway = text(file, GATEWAY_KEY, state.gateway, isDamaged);
    state.mac = text(file, MAC_KEY, state.mac, isDamaged, &isMacAddress);
    state.isDhcp = flag(file, DHCP_KEY, state.isDhcp, isDamaged);
    state.isUp = flag(file, UP_KEY, state.isUp, isDamaged);
    // The sound values are still returned. The next change() writes the fallbacks in place of the
    // damaged ones.
    if (isDamaged)
        Kestrune::StoredFile::keepCopyOfDamaged(path, bytes, QStringLiteral("holds a damaged value"));
    return state;
}

} // namespace

QString StandInNetwork::stateFile(std::string const& interface)
{
    // The name goes into the path as it is, so state() and change() test it with isInterfaceName()
    // first.
    return Paths::resolve(STATE_DIRECTORY + QLatin1Char('/') + QString::fromStdString(interface)
        + QStringLiteral(".ini"));
}

InterfaceState StandInNetwork::state(std::string const& interface)
{
    return isInterfaceName(interface) ? readState(stateFile(interface)) : InterfaceState();
}

// Runs one read, alter and write cycle for the setters. The callable gets the current state by
// reference and returns false to leave the file as it was; a refused name, a directory that can't
// be made or a failed write also gives false.
template <typename Change>
bool StandInNetwork::change(std::string const& interface, Change change)
{
    if (!isInterfaceName(interface))
        return false;
    InterfaceState changed = state(interface);
    if (!change(changed))
        return false;
    const QString path = stateFile(interface);
    // The first change below a fresh root has to create the directory; mkpath() also succeeds when
    // it exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    Kestrune::IniText file;
    // All six values are written, so the first setter used on an interface also stores the factory
    // values of the other five.
    file.setValue(ADDRESS_KEY, QString::fromStdString(changed.address));
    file.setValue(MASK_KEY, QString::fromStdString(changed.mask));
    file.setValue(GATEWAY_KEY, QString::fromStdString(changed.gateway));
    file.setValue(MAC_KEY, QString::fromStdString(changed.mac));
    file.setValue(DHCP_KEY, flagText(changed.isDhcp));
    file.setValue(UP_KEY, flagText(changed.isUp));
    std::lock_guard<std::mutex> lock(s_fileMutex);
    return Kestrune::StoredFile::replace(path, file.text());
}

bool StandInNetwork::getIpAddress(std::string const& interface, AddressType type, std::string& address) const
{
    const InterfaceState kept = state(interface);
    // A refused name would read as the factory state, which is up, so it is tested here too. On
    // failure the caller's address stays untouched.
    if (type != IPV4 || !isInterfaceName(interface) || !kept.isUp)
        return false;
    address = kept.address;
    return true;
}

// The member pointer selects which of the address fields is set. The text is checked before
// change() runs, so a malformed one causes no file access.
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
        // Refusing inside the callable ends change() before it writes. A caller therefore uses
        // setLinkUp(false), setMacAddress() and setLinkUp(true), in that order.
        if (kept.isUp)
            return false;
        kept.mac = mac;
        return true;
    });
}

bool StandInNetwork::getMacAddress(std::string const& interface, std::string& mac) const
{
    // The text is stored as it was given; only the answer is put in upper case.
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
