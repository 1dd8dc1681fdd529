/*
 * Constructs the trigger screen and extended settings models, and resets the latter on an
 * initiate-mode refresh so that attached views read it again.
 */
#include "setup/TriggerSetupAdapters.h"

namespace Kestrune {

TriggerScreenAdapter::TriggerScreenAdapter(int screenIndex, QObject* parent)
    : ModelAdapterBase(parent)
    , m_screenIndex(screenIndex)
{
}

TriggerExtendedSettingsAdapter::TriggerExtendedSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void TriggerExtendedSettingsAdapter::onInitiateModeRefresh()
{
    beginResetModel();
    endResetModel();
}

} // namespace Kestrune
