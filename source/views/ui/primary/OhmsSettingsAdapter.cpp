/*
 * Stores the entry row, fixed at construction, for entry() to return.
 */
#include "primary/OhmsSettingsAdapter.h"

namespace Kestrune {

OhmsSettingsAdapter::OhmsSettingsAdapter(int entry, QObject* parent)
    : ModelAdapterBase(parent)
    , m_entry(entry)
{
}

} // namespace Kestrune
