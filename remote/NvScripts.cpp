/*
 * Keeps the network settings and the MAC address as shell scripts, which serve both as the
 * commands that set up eth0 and as the stored form of the items. Saving checks the current values,
 * builds the whole script and replaces the file; loading reads the script line by line and scans
 * the recognised values back into the items. The text written by scriptText and the patterns known
 * to parseLine must therefore change together. The same validators guard both directions, because
 * the values stand unquoted in shell code.
 */
#include "NvFile.h"
#include "NvGroup.h"
#include "StoredFiles.h"

#include <array>
#include <regex>

namespace nv {

namespace {

constexpr const char* DHCP_SCRIPT = "/home/Kestrune/config/dhcp_or_static";
constexpr const char* NO_GATEWAY = "000.000.000.000";
constexpr const char* MAC_EXPORT = "export macaddr=";
constexpr mode_t SCRIPT_MODE = 0755;

// The "export sh_..." lines of the network script and the items they carry.
struct ExportLine
{
    // Must be unique in the table and differ from 0, which parseLine returns for other lines, and
    // from DHCP_CODE.
    int code;
    const char* prefix;
    NV_ITEM item;
    bool (*isValid)(const std::string&);
    // The value as the item keeps it.
    std::string (*kept)(const std::string&);
};

std::string asWritten(const std::string& text)
{
    return text;
}

const ExportLine EXPORTS[] = {
    {1, "_ipaddr=", IPADDR, isDottedDecimal, plainDotted},
    {2, "_hostname=", HOSTNAME, isHostName, asWritten},
    {3, "_netmask=", NETMASK, isDottedDecimal, plainDotted},
    {4, "_gateway=", GATEWAY, isDottedDecimal, plainDotted},
};
constexpr int DHCP_CODE = 5;

std::string blockText(const Item* item)
{
    // The item must be a block item, as the base class returns null here. The length comes from
    // the block, so no terminator is needed.
    const NV_BINARY_BLOCK* block = item->getBinaryBlock(CURRENT);
    return std::string(reinterpret_cast<const char*>(block->data), block->length);
}

bool startsWith(const std::string& text, const char* prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix simply does
    // not match.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Lines of a script, each whole; a last line without line feed counts too.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps over the line feed. After a last line without one, start is size + 1 and the loop
        // ends; "a\n" gives one line, not an extra empty one.
        start = end + 1;
    }
    return lines;
}

// The script's text; a damaged one is kept aside and reported.
bool readScript(const std::string& path, std::string& text)
{
    const storedfiles::ReadResult result = storedfiles::readWhole(path, MAX_FILE_SIZE, text);
    if (result == storedfiles::ReadResult::DAMAGED)
        reportDamagedFile(path, "is not a readable script");
    // Any result other than READ gives false, but only a damaged file is reported.
    return result == storedfiles::ReadResult::READ;
}

} // namespace

namespace {

using Octets = std::array<int, 4>;

bool readOctets(const std::string& text, Octets& octets)
{
    // At most three digits per part keeps stoi from overflowing; the range check below then
    // refuses values such as 256 or 999. The whole text must match, so trailing blanks or further
    // commands fail.
    static const std::regex pattern("([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return false;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        // match[0] is the whole address, so the parts start at index 1.
        octets[i] = std::stoi(match[i + 1].str());
        if (octets[i] > 255)
            return false;
    }
    return true;
}

} // namespace

bool isDottedDecimal(const std::string& text)
{
    Octets octets;
    return readOctets(text, octets);
}

std::string plainDotted(const std::string& text)
{
    Octets octets;
    if (!readOctets(text, octets))
        return text;
    return std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' + std::to_string(octets[2]) + '.'
        + std::to_string(octets[3]);
}

bool isMacAddress(const std::string& text)
{
    // Six pairs of hex digits with colons between them, in either case.
    static const std::regex pattern("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}");
    return std::regex_match(text, pattern);
}

bool isHostName(const std::string& text)
{
    // One to 20 letters, digits or hyphens; an empty name fails.
    static const std::regex pattern("[A-Za-z0-9-]{1,20}");
    return std::regex_match(text, pattern);
}

NetworkGroup::NetworkGroup(NV_GROUP id, const char* name, const char* longName)
    : AtomicGroup(id, name, longName, false)
{
}

std::string NetworkGroup::scriptText() const
{
    const std::string gateway = blockText(member(GATEWAY));
    const bool hasGateway = gateway.size() > 7 && gateway != NO_GATEWAY;
    // The exports come before the commands, which expand them or inherit them through the
    // environment.
    std::string text = "#!/bin/sh\n";
    text += "export sh_ipaddr=" + blockText(member(IPADDR)) + "\n";
    text += "export sh_hostname=" + blockText(member(HOSTNAME)) + "\n";
    text += "export sh_netmask=" + blockText(member(NETMASK)) + "\n";
    if (hasGateway)
        text += "export sh_gateway=" + gateway + "\n";
    // The MAC script takes eth0 down, so it has to run before the lines that bring the interface
    // up.
    text += std::string(MacAddrGroup::SCRIPT) + "\n";
    // The marker comments are what parseLine reads back as the DHCP setting. The DHCP script runs
    // in the background, so the lines after it do not wait for it.
    if (member(DHCP_OR_STATIC)->getInt(CURRENT) != 0)
        text += std::string("#dhcp\n") + DHCP_SCRIPT + " &\n";
    else
        text += "#static\nhostname $sh_hostname\n/sbin/ifconfig eth0 $sh_ipaddr netmask $sh_netmask\n";
    // Depends on the same flag as the export above, so $sh_gateway is never used without being
    // set.
    if (hasGateway)
        text += "/sbin/route add default gw $sh_gateway\n";
    return text;
}

bool NetworkGroup::save(NV_SET)
{
    // Everything is checked before anything is written: one invalid value leaves the script on
    // disk as it was. The set argument is ignored, and current values are written.
    for (const ExportLine& line : EXPORTS) {
        if (!line.isValid(blockText(member(line.item))))
            return false;
    }
    return storedfiles::replace(resolvePath(SCRIPT), scriptText(), SCRIPT_MODE);
}

int NetworkGroup::parseLine(const std::string& line, std::string& value)
{
    if (startsWith(line, "#static") || startsWith(line, "#dhcp")) {
        value = startsWith(line, "#dhcp") ? "1" : "0";
        return DHCP_CODE;
    }
    if (!startsWith(line, "export"))
        return 0;
    const std::string::size_type underscore = line.find('_');
    const std::string::size_type equals = line.find('=');
    if (underscore == std::string::npos || equals == std::string::npos)
        return 0;
    for (const ExportLine& candidate : EXPORTS) {
        if (line.compare(underscore, std::char_traits<char>::length(candidate.prefix), candidate.prefix) == 0) {
            value = line.substr(equals + 1);
            return candidate.code;
        }
    }
    return 0;
}

bool NetworkGroup::load()
{
    const std::string path = resolvePath(SCRIPT);
    std::string text;
    if (!readScript(path, text))
        return false;
    bool hasSetting = false;
    for (const std::string& line : linesOf(text)) {
        std::string value;
        const int code = parseLine(line, value);
        // A recognised line counts even if its value is refused below, so load can succeed while
        // that item keeps its old value. Items without a line are left alone too.
        hasSetting = hasSetting || code != 0;
        if (code == DHCP_CODE) {
            // The marker's value is a bare 0 or 1, whereas the text items below need quotes
            // because a block's scan looks for the opening one. Validated values hold no quote or
            // backslash, so they need no escaping.
            scanOneItem(member(DHCP_OR_STATIC)->getName(), value.c_str(), CURRENT);
            continue;
        }
        for (const ExportLine& candidate : EXPORTS) {
            // A value the shell would read as more than a value is not taken.
            if (candidate.code == code && candidate.isValid(value))
                scanOneItem(member(candidate.item)->getName(), quoted(candidate.kept(value)).c_str(), CURRENT);
        }
    }
    // Every script this program writes holds the settings: one with none of
    // them is not one of its scripts.
    if (!hasSetting)
        reportDamagedFile(path, "holds no network settings");
    return hasSetting;
}

MacAddrGroup::MacAddrGroup(NV_GROUP id, const char* name, const char* longName)
    : AtomicGroup(id, name, longName, false)
{
}

bool MacAddrGroup::save(NV_SET)
{
    const std::string address = blockText(member(MACADDR));
    // Refuses before replace is reached, so an invalid address leaves the existing script in
    // place.
    if (!isMacAddress(address))
        return false;
    const std::string text = std::string("#!/bin/sh\n") + MAC_EXPORT + address +
        "\n/sbin/ifconfig eth0 down\n/sbin/ifconfig eth0 hw ether $macaddr\n";
    return storedfiles::replace(resolvePath(SCRIPT), text, SCRIPT_MODE);
}

bool MacAddrGroup::load()
{
    const std::string path = resolvePath(SCRIPT);
    std::string text;
    if (!readScript(path, text))
        return false;
    for (const std::string& line : linesOf(text)) {
        if (!startsWith(line, MAC_EXPORT))
            continue;
        const std::string address = line.substr(std::char_traits<char>::length(MAC_EXPORT));
        // The first export line decides: if its address is invalid, later lines are not tried and
        // the file is reported as damaged.
        if (!isMacAddress(address))
            break;
        member(MACADDR)->scan(quoted(address).c_str(), CURRENT);
        return true;
    }
    reportDamagedFile(path, "holds no MAC address");
    return false;
}

} // namespace nv
