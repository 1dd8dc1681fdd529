/*
 * Builds the adapter by passing its parent to ModelAdapterBase, nothing more.
 */
#include "RfPowerSettingsAdapter.h"

namespace Kestrune {

RfPowerSettingsAdapter::RfPowerSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
