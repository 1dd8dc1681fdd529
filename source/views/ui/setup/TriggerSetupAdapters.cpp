#include "setup/TriggerSetupAdapters.h"

namespace Kestrune {

TriggerScreenAdapter::TriggerScreenAdapter(int screenIndex, QObject* parent)
    : ModelAdapterBase(parent)
    , m_screenIndex(screenIndex)
{
}

TriggerInitiateModeAdapter::TriggerInitiateModeAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void TriggerInitiateModeAdapter::onInitiateModeRefresh()
{
    beginResetModel();
    endResetModel();
}

} // namespace Kestrune
