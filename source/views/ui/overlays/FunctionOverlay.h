/*
 * Declares the widget that joins a stack of function pages with a stack of status pages, and the
 * page numbers for both. A caller constructs it, calls initialize() once to create the pages, and
 * then uses the show methods, the page getters and the reading texts. The analyze operation drives
 * the charting slots, which may change both stacks without a call from that caller.
 */
#pragma once

#include "AnalyzeOperation.h"
#include "FunctionManager.h"

#include <QWidget>

#include <memory>

namespace Kestrune {

class AdjustmentOverlay;
class ChartHistogramOverlay;
class ChartTrendOverlay;
class DigitizeOverlay;
class MeasurementOverlay;
class PrimaryFunctionStatus;
class StatisticsOverlay;
class StatusGridOverlay;
class Ui_FunctionOverlay;

// The main screen's page for every function but RF power: the function stack
// (0 readings, 1 trend, 2 histogram and harmonics, 3 digitizer, 4 adjustment)
// over the status stack (0 status grid, 1 statistics). The indexes are the
// interface the main screen and the menus rely on.
class FunctionOverlay : public QWidget
{
    Q_OBJECT
public:
    // The values are positions in the stack, fixed by the order in which initialize() adds the
    // pages; both have to change together.
    enum FUNCTION_PAGE { READINGS_PAGE = 0, TREND_PAGE = 1, HISTOGRAM_PAGE = 2, DIGITIZER_PAGE = 3, ADJUST_PAGE = 4 };
    enum STATUS_PAGE { STATUS_GRID_PAGE = 0, STATISTICS_PAGE = 1 };

    explicit FunctionOverlay(PrimaryFunctionStatus* status = nullptr, QWidget* parent = nullptr);
    ~FunctionOverlay() override;

    // A second call would add another set of pages behind the first.
    void initialize();
    void showGenericFunction();
    void showDigitize();
    void showAdjust();
    int currentFunctionOverlayIndex() const;
    int currentStatusOverlayIndex() const;
    bool isStatusShown() const;
    bool isAdjustOverlayActive() const;
    // This getter and the page getters after it return null until initialize() has run.
    MeasurementOverlay* measurementOverlay() const { return m_pMeasurementOverlay; }
    ChartTrendOverlay* trendOverlay() const { return m_pTrendOverlay; }
    ChartHistogramOverlay* histogramOverlay() const { return m_pHistogramOverlay; }
    DigitizeOverlay* digitizeOverlay() const { return m_pDigitizeOverlay; }
    AdjustmentOverlay* adjustmentOverlay() const { return m_pAdjustmentOverlay; }
    StatusGridOverlay* statusGridOverlay() const { return m_pStatusGridOverlay; }
    StatisticsOverlay* statisticsOverlay() const { return m_pStatisticsOverlay; }

    QString primaryReadingAsText(FunctionManager::FUNCTION fn) const;
    QString primaryReadingUnitAsText(FunctionManager::FUNCTION fn) const;
    QString secondaryReadingAsText(FunctionManager::FUNCTION fn) const;
    QString secondaryReadingUnitAsText(FunctionManager::FUNCTION fn) const;

    void updateChartBreadcrumb();
    void updateAfterBack();

public slots:
    void onChartingSettings();
    void onStatisticsVisibilityChanged(bool visible);
    void onChartTypeSettingsChanged(Kestrune::AnalyzeOperation::CHART_TYPE type);

private:
    void showStatus(bool isShown);
    // isBlankForDigitizer gives the digitizer an empty text instead of the measurement page's.
    QString readingText(FunctionManager::FUNCTION fn, QString (MeasurementOverlay::*reading)() const,
                        QString (AdjustmentOverlay::*adjustment)() const, bool isBlankForDigitizer) const;

    std::unique_ptr<Ui_FunctionOverlay> m_pUi;
    // Null when no function manager existed at construction; it is not looked up again.
    AnalyzeOperation* m_pAnalyze;
    PrimaryFunctionStatus* m_pStatus;
    // The pages belong to the stacks they are added to, not to these pointers.
    MeasurementOverlay* m_pMeasurementOverlay = nullptr;
    ChartTrendOverlay* m_pTrendOverlay = nullptr;
    ChartHistogramOverlay* m_pHistogramOverlay = nullptr;
    DigitizeOverlay* m_pDigitizeOverlay = nullptr;
    AdjustmentOverlay* m_pAdjustmentOverlay = nullptr;
    StatisticsOverlay* m_pStatisticsOverlay = nullptr;
    StatusGridOverlay* m_pStatusGridOverlay = nullptr;
};

} // namespace Kestrune
