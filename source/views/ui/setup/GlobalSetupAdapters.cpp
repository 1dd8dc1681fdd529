#include "setup/GlobalSetupAdapters.h"

namespace Kestrune {

CalibrationAdjustmentAdapter::CalibrationAdjustmentAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void CalibrationAdjustmentAdapter::onCalInfoChanged()
{
    beginResetModel();
    endResetModel();
}

AdjustPasscodeAdapter::AdjustPasscodeAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
