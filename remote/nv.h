// The non-volatile store: the settings that survive a power cycle outside
// the user-interface settings file (remote setup, network setup, serial
// number, MAC address). Every call is serialised by one lock; the parser,
// the transports, the hub, the remote manager and the GUI call it.
#pragma once

#include "NvItems.h"

#include <string>
#include <sys/types.h>

namespace nv {

// Which value of an item: current, previous (also the second copy of a
// double-copied group) or the compiled-in default (read only).
enum NV_SET { CURRENT = 0, PREVIOUS = 1, DEFAULT = 2 };

enum NV_GROUP {
    REMSETUP_GROUP = 0, GENSETUP_GROUP, SETUP_GROUP, NETWORK_GROUP, ALLSETUP_GROUP, CALDATE_GROUP,
    ALL_GROUP, SERNUM_GROUP, OPTIONS_GROUP, MACADDR_GROUP, CALPASS_GROUP, FACTORYPASS_GROUP,
    EVERYTHING_GROUP,
    NV_GROUP_COUNT
};

constexpr unsigned int BLOCK_SIZE = 140;

// Queued when a stored file is damaged: it is kept aside and the defaults of
// its items are used.
constexpr short DAMAGED_FILE_ERROR = -32625;
// Queued when a stored value lies outside its item's range: the default is used.
constexpr short OUT_OF_RANGE_ERROR = -31763;

struct NV_BINARY_BLOCK
{
    unsigned int length = 0;
    unsigned char data[BLOCK_SIZE] = {};
};

// A date and time: year minus 1900, month, day, hour, minute, second.
struct DATE
{
    unsigned char year = 0;
    unsigned char month = 1;
    unsigned char day = 1;
    unsigned char hour = 0;
    unsigned char minute = 0;
    unsigned char second = 0;
};

class Item;

// Resets every item to its default and loads every group; false when a
// file was missing or damaged (the items then keep their defaults). A damaged
// file or a value out of range is logged and queued as an error once the
// remote side has powered on.
bool init();

// Stores the value; with save, the item's group is written too. False for
// an unknown item (error -26671 queued), a refused value or a failed write
// (the item then keeps the value it had).
bool set(NV_ITEM item, int value, NV_SET set, bool save);
bool set(NV_ITEM item, unsigned int value, NV_SET set, bool save);
bool set(NV_ITEM item, double value, NV_SET set, bool save);
bool set(NV_ITEM item, const DATE& value, NV_SET set, bool save);
// A length above 140 counts as 140.
bool set(NV_ITEM item, const char* data, unsigned int length, NV_SET set, bool save);

// Stores the value when the pointer is not null; answers the item's size
// (0 for an unknown item, error -26671 queued).
unsigned int get(NV_ITEM item, int* value, NV_SET set);
unsigned int get(NV_ITEM item, unsigned int* value, NV_SET set);
unsigned int get(NV_ITEM item, bool* value, NV_SET set);
unsigned int get(NV_ITEM item, double* value, NV_SET set);
unsigned int get(NV_ITEM item, DATE* value, NV_SET set);
// At most size - 1 bytes of the block and a zero; answers the bytes copied.
unsigned int get(NV_ITEM item, char* buffer, unsigned int size, NV_SET set);
// At most size bytes of the block, no terminator; answers the bytes copied.
unsigned int get(NV_ITEM item, unsigned char* buffer, unsigned int size, NV_SET set);

// The item's value as written in a group file; empty for an unknown item.
std::string print(NV_ITEM item, NV_SET set);
// Copies one value of the item to another (from DEFAULT restores it).
void copy(NV_ITEM item, NV_SET from, NV_SET to);

bool isComplete(NV_GROUP group);
bool isChecksumOK(NV_GROUP group);
// Writes the group's file(s); false when a write failed or a value was
// refused.
bool save(NV_GROUP group, NV_SET set);

Item* itemFromIndex(unsigned int index);
std::string itemBlockAsString(unsigned int index);

// Folder that stands for the file-system root (empty: the real root); the
// program hands over its own root before init.
void setRoot(const std::string& root);
// The factory MAC address (six colon-separated hexadecimal bytes), the
// default of MACADDR; set before init.
void setMacDefault(const std::string& address);

// Every file byte goes out through this; tests make it fail part-way.
// Null restores ::write.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void setWriteFunction(WriteFunction write);

} // namespace nv
