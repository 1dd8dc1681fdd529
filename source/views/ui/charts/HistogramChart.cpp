/*
 * Paints a histogram with its frame, axis labels and one bar per bin. The widget borrows the bin
 * data through a pointer and works out bar width, gap and vertical scale again on each paint.
 * Resizing sets the plot area, which the later steps depend on. Painting then runs in a fixed
 * order: frame and labels in widget coordinates, the scaling, and last the bars in coordinates
 * moved to the plot's corner.
 */
#include "charts/HistogramChart.h"

#include "FontRepository.h"
#include "UiHelpers.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

namespace Kestrune {

namespace {

// The bars' share of each bin's slot; the rest is the gap before the bar.
constexpr double BAR_SHARE = 0.8;
// Must add up to 1 with the bar share, so that a gap and a bar fill exactly one slot.
constexpr double GAP_SHARE = 0.2;

} // namespace

HistogramChart::HistogramChart(QWidget* parent)
    : QWidget(parent)
{
}

void HistogramChart::setPlotData(std::vector<double> const* data, bool infinite)
{
    // Only the pointer is kept, so the vector must outlive its use here or be replaced by another
    // call. The new data appears at the next paint.
    m_pData = data;
    m_isInfinite = infinite;
}

// A bin that is not a number has no height to scale to.
double HistogramChart::findMaximum() const
{
    double maximum = 0.0;
    if (m_pData == nullptr)
        return maximum;
    for (double value : *m_pData) {
        // Infinite values are left out too, as an infinite maximum would shrink the scale to zero.
        if (std::isfinite(value) && value > maximum)
            maximum = value;
    }
    return maximum;
}

void HistogramChart::prepareForDrawData()
{
    const std::size_t bins = m_pData != nullptr ? m_pData->size() : 0;
    // The extra gap share leaves a gap after the last bar as well. With 10 bins on 510 pixels a
    // slot is 50, so bars are 40 and gaps 10 wide, and 10 slots plus the last gap make 510. It
    // also keeps the divisor above zero when there are no bins.
    const double unit = m_plotWidth / (bins + GAP_SHARE);
    m_barWidth = float(unit * BAR_SHARE);
    m_gap = float(unit * GAP_SHARE);
    // All bins zero keep the scale of the data before.
    const double maximum = findMaximum();
    // The threshold also keeps the division away from zero. With a height of 200 and a maximum of
    // 50 the scale is 4, so the largest bin fills the plot.
    if (maximum > double(std::numeric_limits<float>::epsilon()))
        m_verticalScale = float(m_plotHeight / maximum);
}

void HistogramChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width is a constant; only the height follows the widget, less the room for the top
    // margin and the labels.
    m_plotWidth = PLOT_WIDTH;
    m_plotHeight = height() - PLOT_TOP - LABEL_SPACE;
    update();
}

void HistogramChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(PLOT_LEFT, PLOT_TOP, m_plotWidth - 1, m_plotHeight - 1);
    drawAxisLabels(painter);
    // Has to come before drawData, which uses the widths and the scale computed here.
    prepareForDrawData();
    painter.translate(PLOT_LEFT, PLOT_TOP);
    painter.setClipRect(1, 1, m_plotWidth, m_plotHeight);
    drawData(painter);
}

void HistogramChart::drawAxisLabels(QPainter& painter) const
{
    if (!hasData())
        return;
    painter.setFont(FontRepository::chartFont());
    const QFontMetrics metrics(painter.font());
    const int bottom = PLOT_TOP + m_plotHeight;
    const int right = PLOT_LEFT + m_plotWidth;
    if (!m_labels.verticalMax.isEmpty())
        painter.drawLine(PLOT_LEFT - 2, PLOT_TOP, PLOT_LEFT - 5, PLOT_TOP);
    if (!m_labels.horizontalMax.isEmpty()) {
        painter.drawLine(right, bottom + 2, right, bottom + 5);
        painter.drawLine(PLOT_LEFT, bottom + 2, PLOT_LEFT, bottom + 5);
    }

    const QSize maximumSize = metrics.size(0, m_labels.verticalMax);
    painter.drawText(QRect(QPoint(PLOT_LEFT - maximumSize.width() - 7, PLOT_TOP - maximumSize.height() / 2),
                           maximumSize),
                     Qt::AlignRight, m_labels.verticalMax);

    QString left = m_labels.horizontalMin;
    // An empty minimum is shown as 0, but only when the axis has a maximum label.
    if (left.isEmpty() && !m_labels.horizontalMax.isEmpty())
        left = QStringLiteral("0");
    const QSize leftSize = metrics.size(0, left);
    painter.drawText(QRect(QPoint(PLOT_LEFT - leftSize.width() / 2, bottom + 8), leftSize), Qt::AlignCenter, left);
    const QSize middleSize = metrics.size(0, m_labels.horizontalMid);
    painter.drawText(QRect(QPoint(PLOT_LEFT + m_plotWidth / 2 - middleSize.width() / 2, bottom + 8), middleSize),
                     Qt::AlignCenter, m_labels.horizontalMid);
    const QSize rightSize = metrics.size(0, m_labels.horizontalMax);
    painter.drawText(QRect(QPoint(right - 1 - rightSize.width(), bottom + 8), rightSize), Qt::AlignRight,
                     m_labels.horizontalMax);
}

void HistogramChart::drawData(QPainter& painter) const
{
    if (!hasData())
        return;
    const QColor colour = m_isInfinite ? QColor(Qt::red) : UiHelpers::getQuarlYellowColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    double x = 0.0;
    for (double value : *m_pData) {
        x += m_gap;
        // Bins that are not finite get height 0 but still take up their slot, so the bars after
        // them stay in place. The limit keeps a bar inside the plot when an earlier scale is still
        // in use.
        const double height = std::isfinite(value) ? std::min(value * m_verticalScale, double(m_plotHeight)) : 0.0;
        // The y axis points down, so a bar starts at the plot height less its own: 100 high in a
        // plot of 200 starts at 100.
        painter.drawRect(QRectF(x, m_plotHeight - height, m_barWidth, height));
        x += m_barWidth;
    }
}

} // namespace Kestrune
