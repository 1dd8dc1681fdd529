// Groups of the non-volatile store. An atomic group is one checksummed text
// file (or, for the network and MAC groups, one shell script); a meta group
// bundles other groups and calls them in order.
#pragma once

#include "NvItem.h"

#include <string>
#include <vector>

namespace nv {

class Group
{
public:
    Group(NV_GROUP id, const char* name, const char* longName);
    virtual ~Group() = default;

    // False when a file could not be written or a value was refused.
    virtual bool save(NV_SET set) = 0;
    virtual bool fix() = 0;
    virtual bool load() = 0;
    virtual void flipSet() = 0;
    virtual void copy(NV_SET from, NV_SET to) = 0;
    virtual bool isChecksumOK() = 0;
    virtual bool isComplete() const;
    virtual bool hasPrevious() const = 0;

    const std::vector<Item*>& getItems() const { return m_items; }
    NV_GROUP getID() const { return m_id; }
    const char* getName() const { return m_name; }
    const char* getLongName() const { return m_longName; }
    bool hasItem(NV_ITEM item) const;

protected:
    Item* member(NV_ITEM item) const;

    std::vector<Item*> m_items;

private:
    NV_GROUP m_id;
    const char* m_name;
    const char* m_longName;
};

class AtomicGroup : public Group
{
public:
    // The folder of the group files.
    static constexpr const char* FOLDER = "/home/Kestrune/nv";

    AtomicGroup(NV_GROUP id, const char* name, const char* longName, bool doubleCopy);

    bool save(NV_SET set) override;
    bool fix() override;
    bool load() override;
    void flipSet() override;
    void copy(NV_SET from, NV_SET to) override;
    bool isChecksumOK() override;
    bool hasPrevious() const override { return m_doubleCopy; }

    virtual void addItem(Item* item);
    // Hands value to the member named key; false when there is none.
    virtual bool scanOneItem(const std::string& key, const char* value, NV_SET set);
    // "NAME: value" without the line feed.
    virtual std::string formatOneItem(unsigned int index, NV_SET set) const;
    // Reads a group file into set of the items. A file whose checksum does
    // not match, or whose last line is cut, resets that set to the defaults
    // and answers false; so does a missing file (without the reset).
    virtual bool loadOneFile(const std::string& fixedPath, NV_SET set, bool checkOnly);

    // The item lines and the checksum line of set, as the file holds them.
    std::string fileText(NV_SET set) const;
    const std::string& currentFile() const { return m_currentFile; }
    const std::string& previousFile() const { return m_previousFile; }

private:
    bool writeFile(const std::string& fixedPath, NV_SET set) const;

    bool m_doubleCopy;
    std::string m_currentFile;
    std::string m_previousFile;
};

// The network setup, kept as the script that configures eth0.
class NetworkGroup : public AtomicGroup
{
public:
    static constexpr const char* SCRIPT = "/home/Kestrune/config/ipenet";

    NetworkGroup(NV_GROUP id, const char* name, const char* longName);

    // Always the current values, whatever set; false (and the old script
    // kept) when a value is not well formed or the write failed.
    bool save(NV_SET set) override;
    bool load() override;
    bool isChecksumOK() override { return true; }

    // 1 IP address, 2 host name, 3 net mask, 4 gateway, 5 DHCP choice (value
    // "1" or "0"), 0 anything else; value is the unquoted text.
    static int parseLine(const std::string& line, std::string& value);

    std::string scriptText() const;
};

// The factory MAC address, kept as the script that sets it on eth0.
class MacAddrGroup : public AtomicGroup
{
public:
    static constexpr const char* SCRIPT = "/home/Kestrune/config/setmac";

    MacAddrGroup(NV_GROUP id, const char* name, const char* longName);

    bool save(NV_SET set) override;
    bool load() override;
    bool isChecksumOK() override { return true; }
};

class MetaGroup : public Group
{
public:
    MetaGroup(NV_GROUP id, const char* name, const char* longName);

    void addGroup(Group* group);

    bool save(NV_SET set) override;
    bool fix() override;
    bool load() override;
    void flipSet() override;
    void copy(NV_SET from, NV_SET to) override;
    bool isChecksumOK() override;
    bool isComplete() const override;
    bool hasPrevious() const override { return false; }

private:
    std::vector<Group*> m_groups;
};

// Value checks for the scripts, which the shell runs.
bool isDottedDecimal(const std::string& text);
// A dotted address without leading zeros: the system's tools read "010" as
// octal, and refuse "08". Any other text is returned as it is.
std::string plainDotted(const std::string& text);
bool isMacAddress(const std::string& text);
bool isHostName(const std::string& text);

} // namespace nv
