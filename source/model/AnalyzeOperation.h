#pragma once

#include "MResult.h"
#include "SecondaryOperation.h"
#include "calculations/HistogramBinning.h"

#include <memory>

namespace Kestrune {

class AnalyzeHistogramBinSetupAdapter;
class AnalyzeTrendSetupAdapter;

// The analyze function, so far the settings its setup lists edit: the trend
// chart's manual vertical limits and the histogram's manual bins.
class AnalyzeOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    AnalyzeOperation();
    ~AnalyzeOperation() override;

    static AnalyzeOperation* instance();

    double getVerticalMax() const { return m_verticalMax; }
    double getVerticalMin() const { return m_verticalMin; }
    // The maximum stays within the active range's full scale and above the
    // minimum; the minimum at or above the range's lower end (0 for the AC
    // functions) and below the maximum.
    MRESULT setVerticalMax(double value);
    MRESULT setVerticalMin(double value);

    HistogramBinning* histogramSettings() { return &m_histogram; }

    // The setup lists, created on first use and owned.
    AnalyzeTrendSetupAdapter* trendSetupModel();
    AnalyzeHistogramBinSetupAdapter* histogramBinSetupModel();

signals:
    void verticalMaxChanged();
    void verticalMinChanged();

private:
    // The active primary function's full scale; 0 without one.
    double fullScale() const;
    bool isAcFunction() const;

    double m_verticalMax = 0.0;
    double m_verticalMin = 0.0;
    HistogramBinning m_histogram;
    std::unique_ptr<AnalyzeTrendSetupAdapter> m_pTrendSetupModel;
    std::unique_ptr<AnalyzeHistogramBinSetupAdapter> m_pHistogramBinSetupModel;
};

} // namespace Kestrune
