/*
 * Has the trend setup screen read again through a full model reset when either vertical limit
 * changes.
 */
#include "setup/AnalyzeSetupAdapters.h"

namespace Kestrune {

void AnalyzeTrendSetupAdapter::onVerticalMaxChanged()
{
    beginResetModel();
    endResetModel();
}

void AnalyzeTrendSetupAdapter::onVerticalMinChanged()
{
    onVerticalMaxChanged();
}

} // namespace Kestrune
