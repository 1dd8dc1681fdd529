#pragma once

#include <QWidget>

#include <memory>

namespace Kestrune {

class AnalyzeOperation;
class HistogramChart;
class Ui_ChartsOverlay;

// The histogram page of the function overlay, also the harmonics chart:
// the bars of the analyze function's binning with their axis texts.
class ChartHistogramOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ChartHistogramOverlay(QWidget* parent = nullptr);
    ~ChartHistogramOverlay() override;

    // The analyze function's own operation unless another is given.
    void initialize(AnalyzeOperation* pAnalyze = nullptr);
    HistogramChart* histogramChart() const { return m_pHistogramChart; }

public slots:
    void onUpdateHistogram() { updateGraph(true); }
    void onUpdateHarmonics() { updateGraph(false); }
    void onStatisticsVisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateGraph(bool isHistogram);
    void updateHistogramTexts();
    void updateHarmonicsTexts();

    std::unique_ptr<Ui_ChartsOverlay> m_pUi;
    HistogramChart* m_pHistogramChart;
    AnalyzeOperation* m_pAnalyze = nullptr;
};

} // namespace Kestrune
