#include "setup/AnalyzeSetupAdapters.h"

namespace Kestrune {

AnalyzeHistogramBinSetupAdapter::AnalyzeHistogramBinSetupAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

AnalyzeTrendSetupAdapter::AnalyzeTrendSetupAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void AnalyzeTrendSetupAdapter::onVerticalMaxChanged()
{
    beginResetModel();
    endResetModel();
}

void AnalyzeTrendSetupAdapter::onVerticalMinChanged()
{
    beginResetModel();
    endResetModel();
}

} // namespace Kestrune
