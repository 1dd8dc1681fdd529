// The typed items of the non-volatile store: each keeps a current value, the
// value before the last change and a compiled-in default, and writes and
// reads its value text for the group files.
#pragma once

#include "nv.h"

#include <string>

namespace nv {

class Item
{
public:
    Item(NV_ITEM id, const char* name, NV_GROUP group);
    virtual ~Item() = default;

    virtual unsigned int getSize() const { return 0; }
    virtual int getInt(NV_SET) const { return 0; }
    virtual bool setInt(int, NV_SET) { return false; }
    virtual double getDouble(NV_SET) const { return 0.0; }
    virtual bool setDouble(double, NV_SET) { return false; }
    virtual bool isTimestamp() const { return false; }
    virtual DATE getTimestamp(NV_SET) const { return DATE(); }
    virtual bool setTimestamp(const DATE&, NV_SET) { return false; }
    virtual const NV_BINARY_BLOCK* getBinaryBlock(NV_SET) const { return nullptr; }
    virtual bool setBinaryBlock(const NV_BINARY_BLOCK*, NV_SET) { return false; }
    virtual void flipValue() = 0;
    virtual std::string print(NV_SET set) const = 0;
    // False when the text held no value.
    virtual bool scan(const char* text, NV_SET set) = 0;
    virtual void copy(NV_SET from, NV_SET to) = 0;

    NV_ITEM getID() const { return m_id; }
    const char* getName() const { return m_name; }
    NV_GROUP getGroup() const { return m_group; }
    bool getIsDefault() const { return m_isDefault; }
    void setIsDefault(bool isDefault) { m_isDefault = isDefault; }

protected:
    // Set 0 moves the current value to the previous one; set 1 stores the
    // previous value; other sets store nothing.
    template <typename Value>
    void store(Value& current, Value& previous, const Value& value, NV_SET set)
    {
        if (set == CURRENT) {
            previous = current;
            current = value;
            m_isDefault = false;
        } else if (set == PREVIOUS) {
            previous = value;
        }
    }

    template <typename Value>
    static void copyTo(Value& current, Value& previous, const Value& value, NV_SET to)
    {
        if (to == CURRENT)
            current = value;
        else if (to == PREVIOUS)
            previous = value;
    }

private:
    NV_ITEM m_id;
    const char* m_name;
    NV_GROUP m_group;
    bool m_isDefault = true;
};

class IntItem : public Item
{
public:
    // Loaded values outside [minimum, maximum] take the default.
    IntItem(NV_ITEM id, const char* name, NV_GROUP group, int defaultValue, int minimum, int maximum);

    unsigned int getSize() const override { return 4; }
    int getInt(NV_SET set) const override;
    bool setInt(int value, NV_SET set) override;
    double getDouble(NV_SET set) const override;
    bool setDouble(double value, NV_SET set) override;
    void flipValue() override;
    std::string print(NV_SET set) const override;
    bool scan(const char* text, NV_SET set) override;
    void copy(NV_SET from, NV_SET to) override;

private:
    int m_default;
    int m_current;
    int m_previous;
    int m_minimum;
    int m_maximum;
};

class BinaryBlockItem : public Item
{
public:
    BinaryBlockItem(NV_ITEM id, const char* name, NV_GROUP group, const char* defaultText);

    unsigned int getSize() const override { return BLOCK_SIZE; }
    const NV_BINARY_BLOCK* getBinaryBlock(NV_SET set) const override;
    bool setBinaryBlock(const NV_BINARY_BLOCK* block, NV_SET set) override;
    void flipValue() override;
    std::string print(NV_SET set) const override;
    bool scan(const char* text, NV_SET set) override;
    void copy(NV_SET from, NV_SET to) override;

    void setDefault(const std::string& text);

private:
    NV_BINARY_BLOCK m_default;
    NV_BINARY_BLOCK m_current;
    NV_BINARY_BLOCK m_previous;
};

// No item of the table is a timestamp yet; the kind is kept for the group
// files that will hold dates.
class TimestampItem : public Item
{
public:
    TimestampItem(NV_ITEM id, const char* name, NV_GROUP group);

    unsigned int getSize() const override { return 6; }
    bool isTimestamp() const override { return true; }
    DATE getTimestamp(NV_SET set) const override;
    bool setTimestamp(const DATE& value, NV_SET set) override;
    void flipValue() override;
    // "month/day/year hh:mm:ss", the year in full.
    std::string print(NV_SET set) const override;
    bool scan(const char* text, NV_SET set) override;
    void copy(NV_SET from, NV_SET to) override;

private:
    DATE m_current;
    DATE m_previous;
};

// A block holding the bytes of text (at most 140).
NV_BINARY_BLOCK makeBlock(const char* data, unsigned int length);

} // namespace nv
