#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The screens of the memory menus, created by the memory setup operation on
// first use.

class MemorySetupAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    MemorySetupAdapter(int entryRow, QObject* parent = nullptr);

    int entryRow() const { return m_entryRow; }

private:
    int m_entryRow;
};

class MemorySetupStoreAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit MemorySetupStoreAdapter(QObject* parent = nullptr);
};

class MemorySetupGridAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit MemorySetupGridAdapter(QObject* parent = nullptr);
};

} // namespace Kestrune
