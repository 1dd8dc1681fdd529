/*
 * Constructs the memory menu screens; the first also keeps its entry row, the other two just pass
 * on their parent.
 */
#include "setup/MemorySetupAdapters.h"

namespace Kestrune {

MemorySetupAdapter::MemorySetupAdapter(int entryRow, QObject* parent)
    : ModelAdapterBase(parent)
    , m_entryRow(entryRow)
{
}

MemorySetupStoreAdapter::MemorySetupStoreAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

MemorySetupGridAdapter::MemorySetupGridAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
