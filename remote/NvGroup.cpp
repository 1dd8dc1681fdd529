/*
 * Saves and loads groups of items as text files of "NAME: value" lines closed by a CRC line. Items
 * carry a CURRENT and a PREVIOUS set of values; with a double copy each set has its own file, and
 * a load falls back on the second when the first is missing or damaged. A meta group forwards
 * calls to its members and lists their items as its own. Items and groups are held by plain
 * pointers and not freed here, so they must outlive the group that holds them.
 */
#include "NvGroup.h"

#include "NvFile.h"
#include "StoredFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace nv {

namespace {

constexpr const char* CHECKSUM_KEY = "checksum";
// Longest key a group file line may carry.
constexpr std::string::size_type MAX_KEY = 31;
constexpr std::string::size_type MAX_CHECKSUM_DIGITS = 5;

// Why a checksum line does not match the item lines' CRC, or null when it
// does. A line without a number after its colon checks nothing (a hand-edited
// file is meant to load); a number is all digits within 16 bits.
const char* checksumDamage(const char* text, unsigned short crc)
{
    std::string digits(text);
    // For text that is all blanks the search gives npos and erase() removes everything, which then
    // counts as no number.
    digits.erase(0, digits.find_first_not_of(' '));
    if (digits.empty() || digits.find_first_of("0123456789") != 0)
        return nullptr;
    // The length is tested first, so strtoul() sees five digits at most and cannot overflow; 65536
    // is refused as beyond 16 bits.
    if (digits.size() > MAX_CHECKSUM_DIGITS || digits.find_first_not_of("0123456789") != std::string::npos
        || std::strtoul(digits.c_str(), nullptr, 10) > 0xFFFF)
        return "has a checksum that is not a 16-bit number";
    return std::strtoul(digits.c_str(), nullptr, 10) != crc ? "fails its checksum" : nullptr;
}

// What the group writer produces: printable ASCII lines (blocks escape every
// other byte). Anything else is no group file, with or without a checksum.
bool isGroupText(const std::string& text)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are either below 0x20 or above
    // 0x7E.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '\n' || c == '\r' || c == '\t' || (c >= 0x20 && c < 0x7F);
    });
}

} // namespace

Group::Group(NV_GROUP id, const char* name, const char* longName)
    : m_id(id)
    , m_name(name)
    , m_longName(longName)
{
}

bool Group::isComplete() const
{
    return std::none_of(m_items.begin(), m_items.end(), [](const Item* item) { return item->getIsDefault(); });
}

bool Group::hasItem(NV_ITEM item) const
{
    return member(item) != nullptr;
}

Item* Group::member(NV_ITEM item) const
{
    for (Item* candidate : m_items) {
        if (candidate->getID() == item)
            return candidate;
    }
    return nullptr;
}

// With doubleCopy the name abc gives abc_1.yml and abc_2.yml; without it there is abc.yml and an
// empty second path, which save() and load() do not use.
AtomicGroup::AtomicGroup(NV_GROUP id, const char* name, const char* longName, bool doubleCopy)
    : Group(id, name, longName)
    , m_doubleCopy(doubleCopy)
    , m_currentFile(std::string(FOLDER) + "/" + name + (doubleCopy ? "_1.yml" : ".yml"))
    , m_previousFile(doubleCopy ? std::string(FOLDER) + "/" + name + "_2.yml" : std::string())
{
}

// The order of adding is the order of the lines in the file, and so enters its checksum.
void AtomicGroup::addItem(Item* item)
{
    m_items.push_back(item);
}

bool AtomicGroup::scanOneItem(const std::string& key, const char* value, NV_SET set)
{
    for (Item* item : m_items) {
        if (key == item->getName()) {
            item->scan(value, set);
            return true;
        }
    }
    return false;
}

std::string AtomicGroup::formatOneItem(unsigned int index, NV_SET set) const
{
    const Item* item = m_items.at(index);
    return std::string(item->getName()) + ": " + item->print(set);
}

// The CRC covers the item lines without their line feeds, just as loadOneFile() computes it.
// Changing one side alone would make existing files fail their checksum.
std::string AtomicGroup::fileText(NV_SET set) const
{
    std::string text;
    unsigned short crc = 0;
    for (unsigned int i = 0; i < m_items.size(); ++i) {
        const std::string line = formatOneItem(i, set);
        crc = crcOf(crc, line);
        text += line + "\n";
    }
    return text + CHECKSUM_KEY + ": " + std::to_string(crc) + "\n";
}

bool AtomicGroup::writeFile(const std::string& fixedPath, NV_SET set) const
{
    return storedfiles::replace(resolvePath(fixedPath), fileText(set), 0644);
}

bool AtomicGroup::save(NV_SET set)
{
    if (!m_doubleCopy)
        return writeFile(m_currentFile, set);
    // PREVIOUS rewrites the second file alone. Any other set rotates the files: the first becomes
    // the second and a new first one is written.
    if (set == PREVIOUS)
        return writeFile(m_previousFile, PREVIOUS);
    // The old previous copy goes aside until the new current one is written.
    const std::string spare = resolvePath(std::string(FOLDER) + "/DeleteMe");
    std::rename(resolvePath(m_previousFile).c_str(), spare.c_str());
    std::rename(resolvePath(m_currentFile).c_str(), resolvePath(m_previousFile).c_str());
    // Once the renames have gone through there is no first file until this write succeeds; a
    // load() in that state falls back on the second, which holds the values saved before.
    const bool isWritten = writeFile(m_currentFile, set);
    ::unlink(spare.c_str());
    return isWritten;
}

bool AtomicGroup::loadOneFile(const std::string& fixedPath, NV_SET set, bool checkOnly)
{
    const std::string path = resolvePath(fixedPath);
    std::string text;
    const storedfiles::ReadResult result = storedfiles::readWhole(path, MAX_FILE_SIZE, text);
    if (result == storedfiles::ReadResult::MISSING)
        return false;
    unsigned short crc = 0;
    // A file without its checksum line is accepted with the values it holds.
    const char* damage = result == storedfiles::ReadResult::DAMAGED ? "is not a readable group file"
        : !isGroupText(text)                                        ? "is no group file"
                                                                    : nullptr;
    std::string::size_type start = 0;
    while (damage == nullptr && start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        const bool isWhole = end != std::string::npos;
        const std::string line = text.substr(start, isWhole ? end - start : std::string::npos);
        start = isWhole ? end + 1 : text.size();
        const std::string::size_type colon = line.find(':');
        const bool hasKey = colon != std::string::npos && colon <= MAX_KEY;
        // The value starts after the colon and one blank: in "abc: 5" the colon is at 3 and the
        // value at 5. The size test keeps the pointer inside the line when nothing follows the
        // colon. It points into line, so it is good for this pass only.
        const char* value = hasKey && colon + 2 <= line.size() ? line.c_str() + colon + 2 : "";
        // Tested before the line end is, so a checksum line without its line feed still counts.
        // Lines after it are not read.
        if (hasKey && line.compare(0, colon, CHECKSUM_KEY) == 0) {
            damage = checksumDamage(value, crc);
            break;
        }
        // An item line without its line end was cut short: its value is not taken.
        if (!isWhole)
            break;
        // Whole lines count whether or not their key is known, so a file with an item this group
        // lacks can still match its checksum.
        crc = crcOf(crc, line);
        if (!checkOnly && hasKey)
            scanOneItem(line.substr(0, colon), value, set);
    }
    if (damage == nullptr)
        return true;
    // Values were taken line by line before the checksum at the end could be tested, so damage
    // found late has to reset the whole set.
    for (Item* item : m_items)
        item->copy(DEFAULT, set);
    if (!checkOnly)
        reportDamagedFile(path, damage);
    return false;
}

bool AtomicGroup::load()
{
    // The first file decides the result: trouble with the second affects just the PREVIOUS set.
    // With a single file PREVIOUS becomes a copy of CURRENT.
    if (loadOneFile(m_currentFile, CURRENT, false)) {
        if (m_doubleCopy)
            loadOneFile(m_previousFile, PREVIOUS, false);
        else
            copy(CURRENT, PREVIOUS);
        return true;
    }
    // The second file is read into CURRENT here, as it stands in for the lost first one.
    if (!m_doubleCopy || !loadOneFile(m_previousFile, CURRENT, false))
        return false;
    // Only the lost first file is written again: a full save would move the
    // second copy aside and lose it.
    writeFile(m_currentFile, CURRENT);
    return true;
}

bool AtomicGroup::isChecksumOK()
{
    const bool isCurrentOK = loadOneFile(m_currentFile, CURRENT, true);
    // The first result is already in hand and is joined last, so a bad first file does not keep
    // the second from being checked.
    return (!m_doubleCopy || loadOneFile(m_previousFile, PREVIOUS, true)) && isCurrentOK;
}

bool AtomicGroup::fix()
{
    if (isComplete() && isChecksumOK())
        return true;
    // CURRENT goes first: its rotation puts the old first file in second place, and saving
    // PREVIOUS then overwrites that with its own set.
    save(CURRENT);
    if (m_doubleCopy)
        save(PREVIOUS);
    return load();
}

void AtomicGroup::flipSet()
{
    // A single file holds no second set to swap with, so the values stay as they are.
    if (!m_doubleCopy)
        return;
    for (Item* item : m_items)
        item->flipValue();
    save(CURRENT);
    save(PREVIOUS);
}

void AtomicGroup::copy(NV_SET from, NV_SET to)
{
    for (Item* item : m_items)
        item->copy(from, to);
}

MetaGroup::MetaGroup(NV_GROUP id, const char* name, const char* longName)
    : Group(id, name, longName)
{
}

// Copies the item pointers the group has at this moment, so a group must get its items before it
// is added; hasItem() would not find later ones.
void MetaGroup::addGroup(Group* group)
{
    m_groups.push_back(group);
    m_items.insert(m_items.end(), group->getItems().begin(), group->getItems().end());
}

// Every member is called, even after one answered false.
template <typename Operation>
static bool allOf(const std::vector<Group*>& groups, Operation operation)
{
    // The call stands left of the && below; the other way round, one failed save would leave the
    // later groups unsaved. No groups at all gives true.
    bool isAll = true;
    for (Group* group : groups)
        isAll = operation(group) && isAll;
    return isAll;
}

bool MetaGroup::save(NV_SET set)
{
    return allOf(m_groups, [set](Group* group) { return group->save(set); });
}

bool MetaGroup::fix()
{
    return allOf(m_groups, [](Group* group) { return group->fix(); });
}

bool MetaGroup::load()
{
    return allOf(m_groups, [](Group* group) { return group->load(); });
}

void MetaGroup::flipSet()
{
    for (Group* group : m_groups)
        group->flipSet();
}

void MetaGroup::copy(NV_SET from, NV_SET to)
{
    for (Group* group : m_groups)
        group->copy(from, to);
}

bool MetaGroup::isChecksumOK()
{
    return allOf(m_groups, [](Group* group) { return group->isChecksumOK(); });
}

// Asks the members rather than testing the joined item list, so a member with its own isComplete()
// is heard.
bool MetaGroup::isComplete() const
{
    return allOf(m_groups, [](Group* group) { return group->isComplete(); });
}

} // namespace nv
