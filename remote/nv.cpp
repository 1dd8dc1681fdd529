/*
 * Builds the stored settings and the groups that save and load them from two tables, then serves
 * typed reads and writes of them under one lock. A write checks the item number, changes the item
 * in memory and, when asked, saves the item's whole group; if that save fails, the earlier values
 * come back. init() puts the defaults in place and then loads the stored groups over them, so it
 * has to run before stored values are read.
 */
#include "nv.h"

#include "NvFile.h"
#include "NvGroup.h"
#include "RemoteStatus.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace nv {

namespace {

constexpr short UNKNOWN_ITEM_ERROR = -26671;

// isBlock decides which fields count: a block item uses blockDefault alone, an integer item uses
// intDefault, minimum and maximum.
struct ItemRow
{
    NV_ITEM id;
    const char* name;
    NV_GROUP group;
    bool isBlock;
    int intDefault;
    // Null in the integer rows; a block row needs a string here, if only an empty one.
    const char* blockDefault;
    // Loaded integers outside this range take the default.
    int minimum;
    // REM_ADDR has the range 1 to 30 and the default 18, so a loaded 31 becomes 18. INT_MIN to
    // INT_MAX lets every integer through.
    int maximum;
};

constexpr ItemRow ITEMS[] = {
    {SERNUM, "SERNUM", SERNUM_GROUP, true, 0, "0000000000", 0, 0},
    {MACADDR, "MACADDR", MACADDR_GROUP, true, 0, "", 0, 0},
    {REM_PORT, "REM_PORT", REMSETUP_GROUP, false, 0, nullptr, 0, 2},
    {REM_LANG, "REM_LANG", REMSETUP_GROUP, false, 0, nullptr, 0, 2},
    {REM_PSC, "REM_PSC", REMSETUP_GROUP, false, 1, nullptr, INT_MIN, INT_MAX},
    {REM_ESE, "REM_ESE", REMSETUP_GROUP, false, 0, nullptr, INT_MIN, INT_MAX},
    {REM_SRE, "REM_SRE", REMSETUP_GROUP, false, 0, nullptr, INT_MIN, INT_MAX},
    {REM_EOF_STRING, "REM_EOF_STRING", REMSETUP_GROUP, true, 0, "", 0, 0},
    {REM_ADDR, "REM_ADDR", REMSETUP_GROUP, false, 18, nullptr, 1, 30},
    {ENET_CONTROL, "ENET_CONTROL", REMSETUP_GROUP, false, 4096, nullptr, INT_MIN, INT_MAX},
    // Port 0 would listen wherever the system chose: no client could find it.
    {REM_ENET_PORT, "REM_ENET_PORT", REMSETUP_GROUP, false, 3490, nullptr, 1, 65535},
    {REM_ENET_VERBOSE, "REM_ENET_VERBOSE", REMSETUP_GROUP, false, 0, nullptr, INT_MIN, INT_MAX},
    // Addresses without leading zeros, as the network script hands them on.
    {IPADDR, "IPADDR", NETWORK_GROUP, true, 0, "127.0.0.1", 0, 0},
    {HOSTNAME, "HOSTNAME", NETWORK_GROUP, true, 0, "KESTRUNE", 0, 0},
    {NETMASK, "NETMASK", NETWORK_GROUP, true, 0, "255.255.255.0", 0, 0},
    {GATEWAY, "GATEWAY", NETWORK_GROUP, true, 0, "192.168.1.1", 0, 0},
    {DHCP_OR_STATIC, "DHCP_OR_STATIC", NETWORK_GROUP, false, 1, nullptr, INT_MIN, INT_MAX},
    {DATE_FORMAT, "DATE_FORMAT", GENSETUP_GROUP, false, 0, nullptr, INT_MIN, INT_MAX},
    {REM_PUD, "REM_PUD", GENSETUP_GROUP, true, 0, "NONE", 0, 0},
    {PORT_CONTROL, "PORT_CONTROL", REMSETUP_GROUP, false, 4096, nullptr, INT_MIN, INT_MAX},
};
// Only the number of rows is checked. An id listed twice would pass while another slot stayed
// null, and init() goes through every slot, so each id must appear exactly once.
static_assert(sizeof ITEMS / sizeof ITEMS[0] == NV_ITEM_COUNT, "one row per item");

// Picks the class in makeGroup(). The store casts whatever is not a MetaGroup to AtomicGroup, so a
// new kind must derive from one of the two.
enum class GroupKind { ATOMIC, META, NETWORK, MAC };

struct GroupRow
{
    NV_GROUP id;
    const char* name;
    const char* longName;
    GroupKind kind;
    // Meta groups only, in calling order.
    std::vector<NV_GROUP> members;
};

// EVERYTHING_GROUP reaches each atomic group once, through the nested meta groups: ALL, ALLSETUP
// and SETUP lead down to REMSETUP. A new group must be named by a meta group on that tree, or
// init() does not load it.
const GroupRow GROUPS[] = {
    {REMSETUP_GROUP, "REMSETUP", "remote setup values", GroupKind::ATOMIC, {}},
    {GENSETUP_GROUP, "GENSETUP", "other setup values", GroupKind::ATOMIC, {}},
    {SETUP_GROUP, "SETUP", "all", GroupKind::META, {REMSETUP_GROUP, GENSETUP_GROUP}},
    {NETWORK_GROUP, "NETWORK", "network setup", GroupKind::NETWORK, {}},
    {ALLSETUP_GROUP, "ALLSETUP", "all", GroupKind::META, {SETUP_GROUP, NETWORK_GROUP}},
    {CALDATE_GROUP, "CALDATE", "calibration dates and counter", GroupKind::ATOMIC, {}},
    {ALL_GROUP, "ALL", "all", GroupKind::META, {ALLSETUP_GROUP, CALDATE_GROUP}},
    {SERNUM_GROUP, "SERNUM", "serial number", GroupKind::ATOMIC, {}},
    {OPTIONS_GROUP, "OPTIONS", "soft options", GroupKind::ATOMIC, {}},
    {MACADDR_GROUP, "MACADDR", "MAC address", GroupKind::MAC, {}},
    {CALPASS_GROUP, "CALPASS", "calibration password", GroupKind::ATOMIC, {}},
    {FACTORYPASS_GROUP, "FACTORYPASS", "factory password", GroupKind::ATOMIC, {}},
    {EVERYTHING_GROUP, "EVERYTHING", "everything", GroupKind::META,
     {ALL_GROUP, SERNUM_GROUP, OPTIONS_GROUP, MACADDR_GROUP, CALPASS_GROUP, FACTORYPASS_GROUP}},
};
static_assert(sizeof GROUPS / sizeof GROUPS[0] == NV_GROUP_COUNT, "one row per group");

std::unique_ptr<Group> makeGroup(const GroupRow& row)
{
    // There is no default label, so compilers can warn about a kind that has no case here.
    switch (row.kind) {
    case GroupKind::META:
        return std::make_unique<MetaGroup>(row.id, row.name, row.longName);
    case GroupKind::NETWORK:
        return std::make_unique<NetworkGroup>(row.id, row.name, row.longName);
    case GroupKind::MAC:
        return std::make_unique<MacAddrGroup>(row.id, row.name, row.longName);
    case GroupKind::ATOMIC:
        break;
    }
    return std::make_unique<AtomicGroup>(row.id, row.name, row.longName, false);
}

// The items and groups, built once from the tables, and the one lock that
// serialises every call.
struct Store
{
    // Works in three passes: items, groups, then the links between them. Linking comes last
    // because a meta group takes pointers to its members, which must exist by then whatever the
    // order of the rows.
    Store()
    {
        for (const ItemRow& row : ITEMS) {
            if (row.isBlock)
                items[row.id] = std::make_unique<BinaryBlockItem>(row.id, row.name, row.group, row.blockDefault);
            else
                items[row.id] = std::make_unique<IntItem>(row.id, row.name, row.group, row.intDefault,
                                                          row.minimum, row.maximum);
        }
        for (const GroupRow& row : GROUPS)
            groups[row.id] = makeGroup(row);
        for (const GroupRow& row : GROUPS) {
            if (auto* meta = dynamic_cast<MetaGroup*>(groups[row.id].get())) {
                for (NV_GROUP member : row.members)
                    meta->addGroup(groups[member].get());
            } else {
                auto* atomic = static_cast<AtomicGroup*>(groups[row.id].get());
                // Walks the array, not the table, so a group receives its items in the order of
                // their NV_ITEM numbers.
                for (const auto& item : items) {
                    if (item->getGroup() == row.id)
                        atomic->addItem(item.get());
                }
            }
        }
    }

    // Not recursive: code that runs with it held must not call back into the locking functions
    // here, or the thread waits for itself.
    std::mutex mutex;
    // Items and groups are owned here; the groups are linked by plain pointers into these arrays,
    // whose slots are not refilled after construction.
    std::unique_ptr<Item> items[NV_ITEM_COUNT];
    std::unique_ptr<Group> groups[NV_GROUP_COUNT];
};

Store& store()
{
    // Never deleted, so the settings stay usable while other static objects are being destroyed at
    // exit. The first call builds the store, and the language makes that safe between threads.
    static Store* const instance = new Store;
    return *instance;
}

// The item, or null with -26671 queued. The error is pushed outside the
// store's lock: reporting reads the language from the store.
Item* checkedItem(NV_ITEM item)
{
    // The cast lets one comparison cover both ends: -1 turns into the largest unsigned value and
    // fails too. No lock is needed, since the slots stay fixed.
    if (static_cast<unsigned int>(item) < NV_ITEM_COUNT)
        return store().items[item].get();
    RemoteStatus::instance().pushError(UNKNOWN_ITEM_ERROR);
    return nullptr;
}

Group* groupOf(const Item* item)
{
    return store().groups[item->getGroup()].get();
}

// An item's values as they stand, to be put back when a change is not kept.
class ItemValues
{
public:
    // Takes the values as text, which suits integers and blocks alike. The caller holds the lock
    // from here to a possible restore(), so no other change can slip in between and be lost.
    explicit ItemValues(const Item& item)
        : m_current(item.print(CURRENT))
        , m_previous(item.print(PREVIOUS))
        , m_isDefault(item.getIsDefault())
    {
    }

    void restore(Item& item) const
    {
        item.scan(m_current.c_str(), CURRENT);
        item.scan(m_previous.c_str(), PREVIOUS);
        // Set last, so that the recorded flag stands whatever the two scans do to it.
        item.setIsDefault(m_isDefault);
    }

private:
    std::string m_current;
    std::string m_previous;
    bool m_isDefault;
};

// A value whose group cannot be written is not taken: the stored one stays
// in force, as the next start would find it.
template <typename Change>
bool setAndSave(NV_ITEM id, NV_SET set, bool save, Change change)
{
    Item* item = checkedItem(id);
    if (item == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(store().mutex);
    const ItemValues before(*item);
    // A refused change ends here: nothing is saved and nothing is put back.
    if (!change(item))
        return false;
    // Without save the change holds in memory only and counts as a success.
    if (!save || groupOf(item)->save(set))
        return true;
    before.restore(*item);
    return false;
}

template <typename Value, typename Read>
unsigned int getValue(NV_ITEM id, Value* value, Read read)
{
    Item* item = checkedItem(id);
    if (item == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(store().mutex);
    // A null value is allowed and asks for the item's size alone; 0 means an unknown item.
    if (value != nullptr)
        *value = read(item);
    return item->getSize();
}

} // namespace

bool init()
{
    Store& nv = store();
    bool isLoaded = false;
    {
        std::lock_guard<std::mutex> lock(nv.mutex);
        // Defaults go in before the load, so an item the load does not supply still has a value.
        for (const auto& item : nv.items) {
            item->copy(DEFAULT, CURRENT);
            item->copy(DEFAULT, PREVIOUS);
            item->setIsDefault(true);
        }
        isLoaded = nv.groups[EVERYTHING_GROUP]->load();
    }
    // Pushed after the lock is released, for the same reason as in checkedItem().
    for (const short fault : takeFaults())
        RemoteStatus::instance().pushStartupError(fault);
    return isLoaded;
}

// init() copies DEFAULT into CURRENT, so this must come before init() for the address to serve
// when none is loaded. The cast relies on MACADDR being a block row.
void setMacDefault(const std::string& address)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    static_cast<BinaryBlockItem*>(store().items[MACADDR].get())->setDefault(address);
}

bool set(NV_ITEM item, int value, NV_SET set, bool save)
{
    return setAndSave(item, set, save, [&](Item* p) { return p->setInt(value, set); });
}

bool set(NV_ITEM item, unsigned int value, NV_SET set, bool save)
{
    // The parameter named set hides the function, hence the nv:: prefix. Values above INT_MAX pass
    // through as negative integers: 4294967295 is handed on as -1, and the unsigned get() turns it
    // back.
    return nv::set(item, static_cast<int>(value), set, save);
}

bool set(NV_ITEM item, double value, NV_SET set, bool save)
{
    return setAndSave(item, set, save, [&](Item* p) { return p->setDouble(value, set); });
}

bool set(NV_ITEM item, const DATE& value, NV_SET set, bool save)
{
    return setAndSave(item, set, save, [&](Item* p) { return p->setTimestamp(value, set); });
}

bool set(NV_ITEM item, const char* data, unsigned int length, NV_SET set, bool save)
{
    // Null data counts as an empty block, whatever length says. The block is a local that outlives
    // the call using its address.
    const NV_BINARY_BLOCK block = makeBlock(data, data != nullptr ? length : 0);
    return setAndSave(item, set, save, [&](Item* p) { return p->setBinaryBlock(&block, set); });
}

unsigned int get(NV_ITEM item, int* value, NV_SET set)
{
    return getValue(item, value, [set](Item* p) { return p->getInt(set); });
}

unsigned int get(NV_ITEM item, unsigned int* value, NV_SET set)
{
    return getValue(item, value, [set](Item* p) { return static_cast<unsigned int>(p->getInt(set)); });
}

unsigned int get(NV_ITEM item, bool* value, NV_SET set)
{
    return getValue(item, value, [set](Item* p) { return p->getInt(set) != 0; });
}

unsigned int get(NV_ITEM item, double* value, NV_SET set)
{
    return getValue(item, value, [set](Item* p) { return p->getDouble(set); });
}

unsigned int get(NV_ITEM item, DATE* value, NV_SET set)
{
    return getValue(item, value, [set](Item* p) { return p->getTimestamp(set); });
}

// Copies the block as a terminated string, cut to fit: ten characters read into a buffer of 8 give
// seven and the terminator, and 7 is returned. The result does not show that something was cut.
unsigned int get(NV_ITEM item, char* buffer, unsigned int size, NV_SET set)
{
    Item* p = checkedItem(item);
    // Size 0 has to be refused here, because size - 1 below would wrap to a huge count.
    if (p == nullptr || buffer == nullptr || size == 0)
        return 0;
    std::lock_guard<std::mutex> lock(store().mutex);
    const NV_BINARY_BLOCK* block = p->getBinaryBlock(set);
    if (block == nullptr)
        return 0;
    const unsigned int count = std::min(block->length, size - 1);
    std::memcpy(buffer, block->data, count);
    buffer[count] = '\0';
    return count;
}

// Raw bytes without a terminator, so the whole buffer can be filled and the caller must go by the
// returned count. A null buffer gives 0, not the item's size as in the numeric versions.
unsigned int get(NV_ITEM item, unsigned char* buffer, unsigned int size, NV_SET set)
{
    Item* p = checkedItem(item);
    if (p == nullptr || buffer == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(store().mutex);
    const NV_BINARY_BLOCK* block = p->getBinaryBlock(set);
    if (block == nullptr)
        return 0;
    const unsigned int count = std::min(block->length, size);
    std::memcpy(buffer, block->data, count);
    return count;
}

std::string print(NV_ITEM item, NV_SET set)
{
    // An unknown item gives an empty string and, unlike get() and set(), queues no error.
    if (static_cast<unsigned int>(item) >= NV_ITEM_COUNT)
        return std::string();
    std::lock_guard<std::mutex> lock(store().mutex);
    return store().items[item]->print(set);
}

void copy(NV_ITEM item, NV_SET from, NV_SET to)
{
    if (static_cast<unsigned int>(item) >= NV_ITEM_COUNT)
        return;
    std::lock_guard<std::mutex> lock(store().mutex);
    store().items[item]->copy(from, to);
}

// Holds the lock for the whole operation, file access included, so other calls wait while a group
// is saved. False can also mean a group number out of range.
template <typename Operation>
static bool onGroup(NV_GROUP group, Operation operation)
{
    if (static_cast<unsigned int>(group) >= NV_GROUP_COUNT)
        return false;
    std::lock_guard<std::mutex> lock(store().mutex);
    return operation(store().groups[group].get());
}

bool isComplete(NV_GROUP group)
{
    return onGroup(group, [](Group* g) { return g->isComplete(); });
}

bool isChecksumOK(NV_GROUP group)
{
    return onGroup(group, [](Group* g) { return g->isChecksumOK(); });
}

// Unlike set() with save, a failure here puts no values back.
bool save(NV_GROUP group, NV_SET set)
{
    return onGroup(group, [set](Group* g) { return g->save(set); });
}

// The store keeps ownership, and the lock is not held once the pointer is returned, so use through
// it is not serialised with the other calls. Null marks the end for a caller counting upwards.
Item* itemFromIndex(unsigned int index)
{
    return index < NV_ITEM_COUNT ? store().items[index].get() : nullptr;
}

std::string itemBlockAsString(unsigned int index)
{
    if (index >= NV_ITEM_COUNT)
        return std::string();
    std::lock_guard<std::mutex> lock(store().mutex);
    const NV_BINARY_BLOCK* block = store().items[index]->getBinaryBlock(CURRENT);
    // Built from the length, so zero bytes inside the block survive, and copied under the lock, so
    // later changes do not touch it.
    return block != nullptr ? std::string(reinterpret_cast<const char*>(block->data), block->length)
                            : std::string();
}

} // namespace nv
