#include "AnalyzeOperation.h"

#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"

namespace Kestrune {

AnalyzeOperation::AnalyzeOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_ANALYZE)
{
}

AnalyzeOperation::~AnalyzeOperation() = default;

AnalyzeOperation* AnalyzeOperation::instance()
{
    return fromManager<AnalyzeOperation>(FunctionManager::SUB_FN_ANALYZE);
}

double AnalyzeOperation::fullScale() const
{
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    PrimaryOperation const* pOperation = pManager != nullptr ? pManager->activePrimaryOperation() : nullptr;
    DevorizeRanges const* pRanges = pOperation != nullptr ? pOperation->activeRanges() : nullptr;
    return pRanges != nullptr ? pRanges->fullScaleLimit() : 0.0;
}

bool AnalyzeOperation::isAcFunction() const
{
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    if (pManager == nullptr)
        return false;
    FunctionManager::FUNCTION fn = pManager->activePrimaryFunction();
    return fn == FunctionManager::FN_ACV || fn == FunctionManager::FN_ACI || fn == FunctionManager::FN_ACI_SHUNT;
}

MRESULT AnalyzeOperation::setVerticalMax(double value)
{
    if (!(value <= fullScale() && value > m_verticalMin))
        return MR_INV_PARAM;
    m_verticalMax = value;
    emit verticalMaxChanged();
    return MR_OK;
}

MRESULT AnalyzeOperation::setVerticalMin(double value)
{
    double lowest = isAcFunction() ? 0.0 : -fullScale();
    if (!(value >= lowest && value < m_verticalMax))
        return MR_INV_PARAM;
    m_verticalMin = value;
    emit verticalMinChanged();
    return MR_OK;
}

AnalyzeTrendSetupAdapter* AnalyzeOperation::trendSetupModel()
{
    if (!m_pTrendSetupModel) {
        m_pTrendSetupModel = std::make_unique<AnalyzeTrendSetupAdapter>(this);
        connect(this, &AnalyzeOperation::verticalMaxChanged, m_pTrendSetupModel.get(),
            &AnalyzeTrendSetupAdapter::onVerticalMaxChanged);
        connect(this, &AnalyzeOperation::verticalMinChanged, m_pTrendSetupModel.get(),
            &AnalyzeTrendSetupAdapter::onVerticalMinChanged);
    }
    return m_pTrendSetupModel.get();
}

AnalyzeHistogramBinSetupAdapter* AnalyzeOperation::histogramBinSetupModel()
{
    if (!m_pHistogramBinSetupModel)
        m_pHistogramBinSetupModel = std::make_unique<AnalyzeHistogramBinSetupAdapter>(this);
    return m_pHistogramBinSetupModel.get();
}

} // namespace Kestrune
