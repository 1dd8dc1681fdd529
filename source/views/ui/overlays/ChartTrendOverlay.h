#pragma once

#include <QWidget>

#include <memory>

namespace Kestrune {

class AnalyzeOperation;
class TrendChart;
class Ui_ChartsOverlay;

// The trend page of the function overlay: the trend chart over the analyze
// function's chart data, with the statistics frame below it.
class ChartTrendOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ChartTrendOverlay(QWidget* parent = nullptr);
    ~ChartTrendOverlay() override;

    void initialize();
    TrendChart* trendChart() const { return m_pTrendChart; }

signals:
    void startAcquiringData();
    void stopAcquiringData();

public slots:
    void onUpdateCharts();
    void onStatisticsVisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_ChartsOverlay> m_pUi;
    AnalyzeOperation* m_pAnalyze;
    TrendChart* m_pTrendChart;
};

} // namespace Kestrune
