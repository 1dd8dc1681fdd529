#pragma once

#include "AnalyzeOperation.h"

#include <QTimer>
#include <QWidget>

class QFontMetrics;
class QPainter;

namespace Kestrune {

class AnalyzeChartAdapter;

// The analyze function's trend: the charted readings as a step plot against
// the sample number or time, all of them or the most recent. Data arrivals
// only mark the chart; the repaint timer draws at most once a period and
// stops while nothing changes. Far more samples than pixel columns are
// drawn one min-to-max stroke per column from the adapter's min/max tree.
class TrendChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int REPAINT_INTERVAL_MS = 32;
    // From this many samples a column on, a column is one min-to-max stroke.
    static constexpr int SAMPLES_PER_COLUMN_FOR_TREE = 10;

    // How the last repaint drew the trace; tests read it.
    enum PLOT_PATH { NOTHING_PLOTTED, SAMPLE_STEPS, SAMPLE_MIN_MAX, TIME_ALL_STEPS, TIME_RECENT_STEPS, TIME_MIN_MAX };

    explicit TrendChart(AnalyzeChartAdapter* pAdapter, QWidget* parent = nullptr);

    bool isTimeScale() const;
    bool isSampleScale() const { return !isTimeScale(); }
    bool isRecentMode() const { return m_trendMode == AnalyzeOperation::TREND_MODE_RECENT; }
    bool isAllMode() const { return m_trendMode == AnalyzeOperation::TREND_MODE_ALL; }
    int getPixelHeight(int index) const;

    bool needsUpdate() const { return m_needsUpdate; }
    bool isRepaintTimerActive() const { return m_repaintTimer.isActive(); }
    PLOT_PATH lastPlotPath() const { return m_lastPlotPath; }
    // The horizontal axis texts of the last repaint.
    QString horizontalStartLabel() const;
    QString horizontalEndLabel() const;
    QRect plotRect() const { return QRect(m_plotLeft, PLOT_TOP, m_plotWidth, m_plotHeight); }

public slots:
    void receiveNewData() { markForUpdate(); }
    void markForUpdate();
    void onTrendModeChanged(Kestrune::AnalyzeOperation::TREND_MODE_TYPE trendmode);
    void onTrendScaleChanged() { markForUpdate(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int PLOT_WIDTH = 380;
    // The plot's left edge unless a vertical label needs more room; its
    // right edge stays put.
    static constexpr int PLOT_LEFT = 90;
    static constexpr int PLOT_RIGHT = PLOT_LEFT + PLOT_WIDTH;
    static constexpr int PLOT_TOP = 5;
    // From a vertical label's right edge to the plot, past the ticks.
    static constexpr int LABEL_GAP = 8;
    // Widget height less the plot height: the margins and the axis labels.
    static constexpr int AXIS_SPACE = 31;

    void onRepaintTimeout();
    void setAxisValues(int sampleCount);
    void fitPlotBeside(QFontMetrics const& metrics, QString const& maximum, QString const& minimum);
    void drawAxis(QPainter& painter, QString const& maximum, QString const& minimum) const;
    PLOT_PATH plot(QPainter& painter) const;
    int rowOf(double value) const;
    int columnOf(double position) const;
    int sampleColumn(int index) const;
    int timeColumn(int index) const;
    void plotForwardSteps(QPainter& painter, int (TrendChart::*columnOfSample)(int) const) const;
    void plotSampleSteps(QPainter& painter) const;
    void plotSampleMinMax(QPainter& painter) const;
    void plotTimescaleAll(QPainter& painter) const;
    void plotTimescaleRecent(QPainter& painter) const;
    void plotTimescaleMinMax(QPainter& painter) const;
    void drawColumn(QPainter& painter, int x, double minimum, double maximum) const;
    bool isTimeDenseEnough() const;

    QTimer m_repaintTimer;
    AnalyzeChartAdapter* m_pAdapter;
    AnalyzeOperation::TREND_MODE_TYPE m_trendMode = AnalyzeOperation::TREND_MODE_ALL;
    bool m_needsUpdate = true;
    PLOT_PATH m_lastPlotPath = NOTHING_PLOTTED;
    int m_plotLeft = PLOT_LEFT;
    int m_plotWidth = PLOT_WIDTH;
    int m_plotHeight = 70;
    int m_pointCount = 0;
    int m_firstIndex = 0;
    int m_lastIndex = 0;
    double m_windowStart = 0.0;
    double m_windowEnd = 0.0;
    double m_verticalMin = 0.0;
    double m_verticalMax = 0.0;
    double m_sampleScale = 0.0;
    double m_timeScale = 0.0;
    double m_verticalScale = 0.0;
};

} // namespace Kestrune
