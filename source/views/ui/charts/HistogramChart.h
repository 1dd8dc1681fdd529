#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace Kestrune {

// A bar chart of bin values, scaled to the tallest bin: the analyze
// function's histogram and the harmonics bars. The owner hands it the bins
// and writes the four axis texts, then repaints it.
class HistogramChart : public QWidget
{
    Q_OBJECT
public:
    explicit HistogramChart(QWidget* parent = nullptr);

    // The bins are borrowed and must outlive their use here.
    void setPlotData(std::vector<double> const* data, bool infinite);
    double findMaximum() const;
    void prepareForDrawData();

    float barWidth() const { return m_barWidth; }
    float gap() const { return m_gap; }
    float verticalScale() const { return m_verticalScale; }
    QRect plotRect() const { return QRect(PLOT_LEFT, PLOT_TOP, m_plotWidth, m_plotHeight); }

    // The texts at the plot's top left and under its left edge, centre and
    // right edge; the owner writes them.
    struct AxisLabels
    {
        QString verticalMax;
        QString horizontalMin;
        QString horizontalMid;
        QString horizontalMax;
    };
    AxisLabels& axisLabels() { return m_labels; }
    AxisLabels const& axisLabels() const { return m_labels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int PLOT_WIDTH = 410;
    static constexpr int PLOT_LEFT = 60;
    static constexpr int PLOT_TOP = 5;
    // Below the plot: the ticks and the horizontal labels.
    static constexpr int LABEL_SPACE = 26;

    bool hasData() const { return m_pData != nullptr && !m_pData->empty(); }
    void drawAxisLabels(QPainter& painter) const;
    void drawData(QPainter& painter) const;

    AxisLabels m_labels;
    int m_plotWidth = PLOT_WIDTH;
    int m_plotHeight = 70;
    std::vector<double> const* m_pData = nullptr;
    bool m_isInfinite = false;
    float m_barWidth = 0.0F;
    float m_gap = 0.0F;
    float m_verticalScale = 0.0F;
};

} // namespace Kestrune
