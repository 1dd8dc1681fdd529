/*
 * Passes the parent on to ModelAdapterBase and adds no state.
 */
#include "primary/CounterSettingsAdapter.h"

namespace Kestrune {

CounterSettingsAdapter::CounterSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
