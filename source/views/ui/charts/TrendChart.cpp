#include "charts/TrendChart.h"

#include "FontRepository.h"
#include "UiFormatters.h"
#include "UiHelpers.h"
#include "charts/AnalyzeChartAdapter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Kestrune {

namespace {

// The recent modes: the last 100 samples, or the last 60 seconds.
constexpr int RECENT_SAMPLES = 100;
constexpr double RECENT_SECONDS = 60.0;
constexpr int NO_ROW_LOW = 9999;
constexpr int NO_ROW_HIGH = -9999;

QString timeLabel(double seconds)
{
    return UiFormatters::formatMeasurementString(seconds, 1, QStringLiteral("s"), QLatin1Char('.'));
}

} // namespace

TrendChart::TrendChart(AnalyzeChartAdapter* pAdapter, QWidget* parent)
    : QWidget(parent)
    , m_pAdapter(pAdapter)
{
    m_repaintTimer.setInterval(REPAINT_INTERVAL_MS);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TrendChart::onRepaintTimeout);
    m_repaintTimer.start();
}

bool TrendChart::isTimeScale() const
{
    return m_pAdapter != nullptr && m_pAdapter->getIsTimeScale();
}

void TrendChart::markForUpdate()
{
    m_needsUpdate = true;
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start();
}

void TrendChart::onTrendModeChanged(AnalyzeOperation::TREND_MODE_TYPE trendmode)
{
    if (trendmode == m_trendMode)
        return;
    m_trendMode = trendmode;
    markForUpdate();
}

// A hidden chart is not painted, so the timer would tick on for nothing;
// the next mark or show draws it.
void TrendChart::onRepaintTimeout()
{
    if (m_needsUpdate && isVisible())
        update();
    else
        m_repaintTimer.stop();
}

void TrendChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_plotWidth = PLOT_RIGHT - m_plotLeft;
    m_plotHeight = height() - AXIS_SPACE;
    update();
}

int TrendChart::getPixelHeight(int index) const
{
    return rowOf(m_pAdapter->getPrimaryData()[std::size_t(index)]);
}

// Equal limits have no scale: the trace lies at half height. Anything
// outside the limits (an overload is +infinity) sits on the plot's edge.
int TrendChart::rowOf(double value) const
{
    if (!std::isfinite(m_verticalScale))
        return m_plotHeight / 2;
    const double row = m_plotHeight - std::trunc((value - m_verticalMin) * m_verticalScale);
    if (!(row >= 0.0))
        return 0;
    return int(std::min(row, double(m_plotHeight)));
}

// Columns outside the plot are kept just beside it, where the clip hides
// them, so the cast never sees an unbounded value.
int TrendChart::columnOf(double position) const
{
    const double column = std::trunc(position);
    if (!(column >= -1.0))
        return -1;
    return int(std::min(column, double(m_plotWidth + 1)));
}

int TrendChart::sampleColumn(int index) const
{
    return columnOf((index - m_firstIndex) * m_sampleScale);
}

int TrendChart::timeColumn(int index) const
{
    const double t = m_pAdapter->getTimeOffset()[std::size_t(index)];
    if (isRecentMode())
        return columnOf(m_plotWidth - (m_windowEnd - t) * m_timeScale);
    return columnOf(t * m_timeScale);
}

void TrendChart::setAxisValues(int sampleCount)
{
    std::tie(m_verticalMin, m_verticalMax) = m_pAdapter->getVerticalLimits();
    m_verticalScale = m_plotHeight / (m_verticalMax - m_verticalMin);
    if (isSampleScale()) {
        m_pointCount = isRecentMode() ? std::min(sampleCount, RECENT_SAMPLES) : sampleCount;
        m_firstIndex = isRecentMode() ? std::max(sampleCount - RECENT_SAMPLES, 0) : 0;
        m_lastIndex = sampleCount - 1;
        m_sampleScale = double(m_plotWidth) / m_pointCount;
        return;
    }
    // A reading without its stamp (or the reverse) is not drawn on time.
    const int stamped = int(std::min(m_pAdapter->getTimeOffset().size(), std::size_t(sampleCount)));
    m_firstIndex = 0;
    m_lastIndex = stamped - 1;
    m_windowEnd = m_pAdapter->getTimeOffset()[std::size_t(m_lastIndex)];
    if (isRecentMode()) {
        m_windowStart = m_windowEnd - RECENT_SECONDS;
        m_timeScale = m_plotWidth / RECENT_SECONDS;
    } else {
        // All stamps at 0 give no span: the trace stays at x 0.
        m_windowStart = 0.0;
        m_timeScale = m_windowEnd > 0.0 ? m_plotWidth / m_windowEnd : 0.0;
    }
}

void TrendChart::paintEvent(QPaintEvent*)
{
    m_needsUpdate = false;
    m_repaintTimer.stop();
    m_lastPlotPath = NOTHING_PLOTTED;
    if (m_pAdapter == nullptr || m_pAdapter->getPrimaryData().empty()
        || (isTimeScale() && m_pAdapter->getTimeOffset().empty()))
        return;

    QPainter painter(this);
    painter.setFont(FontRepository::chartFont());
    const QString maximum = m_pAdapter->getVerticalMaxAsString();
    const QString minimum = m_pAdapter->getVerticalMinAsString();
    fitPlotBeside(painter.fontMetrics(), maximum, minimum);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_plotLeft, PLOT_TOP, m_plotWidth - 1, m_plotHeight - 1);
    setAxisValues(int(m_pAdapter->getPrimaryData().size()));
    drawAxis(painter, maximum, minimum);

    painter.setPen(m_pAdapter->isInfinite() ? QColor(Qt::red) : UiHelpers::getQuarlYellowColor());
    painter.save();
    painter.translate(m_plotLeft, PLOT_TOP);
    painter.setClipRect(0, 0, m_plotWidth, m_plotHeight);
    m_lastPlotPath = plot(painter);
    painter.restore();
}

TrendChart::PLOT_PATH TrendChart::plot(QPainter& painter) const
{
    if (isSampleScale()) {
        if (isAllMode() && m_pointCount >= SAMPLES_PER_COLUMN_FOR_TREE * m_plotWidth) {
            plotSampleMinMax(painter);
            return SAMPLE_MIN_MAX;
        }
        plotSampleSteps(painter);
        return SAMPLE_STEPS;
    }
    if (isTimeDenseEnough()) {
        plotTimescaleMinMax(painter);
        return TIME_MIN_MAX;
    }
    if (isRecentMode()) {
        plotTimescaleRecent(painter);
        return TIME_RECENT_STEPS;
    }
    plotTimescaleAll(painter);
    return TIME_ALL_STEPS;
}

QString TrendChart::horizontalStartLabel() const
{
    return isTimeScale() ? timeLabel(m_windowStart) : QString::number(m_firstIndex);
}

QString TrendChart::horizontalEndLabel() const
{
    return isTimeScale() ? timeLabel(m_windowEnd) : QString::number(m_lastIndex + 1);
}

// The vertical labels end left of the ticks: a label wider than the room
// beside the plot moves the plot's left edge right, and the plot narrows,
// so that every label is read whole.
void TrendChart::fitPlotBeside(QFontMetrics const& metrics, QString const& maximum, QString const& minimum)
{
    const int widest = std::max(metrics.size(0, maximum).width(), metrics.size(0, minimum).width());
    m_plotLeft = std::max(PLOT_LEFT, widest + LABEL_GAP);
    m_plotWidth = PLOT_RIGHT - m_plotLeft;
}

void TrendChart::drawAxis(QPainter& painter, QString const& maximum, QString const& minimum) const
{
    const QFontMetrics metrics(painter.font());
    const int left = m_plotLeft;
    const int bottom = PLOT_TOP + m_plotHeight;
    const int right = left + m_plotWidth;
    painter.drawLine(left - 2, PLOT_TOP, left - 5, PLOT_TOP);
    painter.drawLine(left - 2, bottom, left - 5, bottom);
    painter.drawLine(left, bottom + 2, left, bottom + 5);
    painter.drawLine(right, bottom + 2, right, bottom + 5);

    QRect maximumArea(QPoint(), metrics.size(0, maximum));
    maximumArea.moveTopRight(QPoint(left - LABEL_GAP, PLOT_TOP - maximumArea.height() / 2));
    painter.drawText(maximumArea, Qt::AlignRight, maximum);
    const int minimumHeight = metrics.height();
    painter.drawText(QRect(0, bottom - minimumHeight / 2, left - LABEL_GAP, minimumHeight), Qt::AlignRight, minimum);

    const QString start = horizontalStartLabel();
    const QString end = horizontalEndLabel();
    const QSize startSize = metrics.size(0, start);
    painter.drawText(QRect(QPoint(left - startSize.width() / 2, bottom + 8), startSize), Qt::AlignCenter, start);
    const QSize endSize = metrics.size(0, end);
    painter.drawText(QRect(QPoint(right - endSize.width(), bottom + 8), endSize), Qt::AlignRight, end);
}

// One stroke per column over the rows of the column's samples and of the
// sample the trace steps to, then the step to the next column.
void TrendChart::plotForwardSteps(QPainter& painter, int (TrendChart::*columnOfSample)(int) const) const
{
    int low = NO_ROW_LOW;
    int high = NO_ROW_HIGH;
    for (int i = m_firstIndex; i < m_lastIndex; ++i) {
        const int row = getPixelHeight(i);
        const int nextRow = getPixelHeight(i + 1);
        low = std::min({low, row, nextRow});
        high = std::max({high, row, nextRow});
        const int x = (this->*columnOfSample)(i);
        const int nextX = (this->*columnOfSample)(i + 1);
        if (x != nextX) {
            painter.drawLine(x, low, x, high);
            painter.drawLine(x, nextRow, nextX, nextRow);
            low = NO_ROW_LOW;
            high = NO_ROW_HIGH;
        }
    }
}

// The last sample's step is held to the plot's right edge.
void TrendChart::plotSampleSteps(QPainter& painter) const
{
    plotForwardSteps(painter, &TrendChart::sampleColumn);
    const int x = sampleColumn(m_lastIndex);
    const int row = getPixelHeight(m_lastIndex);
    painter.drawLine(x, getPixelHeight(std::max(m_lastIndex - 1, m_firstIndex)), x, row);
    painter.drawLine(x, row, m_plotWidth, row);
}

void TrendChart::drawColumn(QPainter& painter, int x, double minimum, double maximum) const
{
    const int top = rowOf(maximum);
    const int bottom = rowOf(minimum);
    if (top == bottom)
        painter.drawPoint(x, top);
    else
        painter.drawLine(x, top, x, bottom);
}

void TrendChart::plotSampleMinMax(QPainter& painter) const
{
    const MinMaxTree<double>& tree = m_pAdapter->getPrimaryDataTree();
    const double perColumn = 1.0 / m_sampleScale;
    for (int x = 0; x < m_plotWidth; ++x) {
        const auto first = unsigned(std::trunc(x * perColumn));
        const auto last = unsigned(std::min(std::trunc((x + 1) * perColumn) - 1.0, double(m_lastIndex)));
        const MinMax<double> range = tree.getMinMaxInRange(first, last);
        drawColumn(painter, x, range.min, range.max);
    }
}

// The first reading is held from the start of time; the last one ends the
// trace.
void TrendChart::plotTimescaleAll(QPainter& painter) const
{
    const int firstRow = getPixelHeight(0);
    painter.drawLine(0, firstRow, timeColumn(0), firstRow);
    plotForwardSteps(painter, &TrendChart::timeColumn);
}

void TrendChart::plotTimescaleRecent(QPainter& painter) const
{
    std::vector<double> const& times = m_pAdapter->getTimeOffset();
    int low = NO_ROW_LOW;
    int high = NO_ROW_HIGH;
    for (int i = m_lastIndex; i > 1; --i) {
        const int row = getPixelHeight(i);
        const int previousRow = getPixelHeight(i - 1);
        low = std::min({low, row, previousRow});
        high = std::max({high, row, previousRow});
        const int x = timeColumn(i);
        const int previousX = timeColumn(i - 1);
        if (x != previousX) {
            painter.drawLine(x, low, x, high);
            painter.drawLine(x, row, previousX, row);
            low = NO_ROW_LOW;
            high = NO_ROW_HIGH;
        }
        if (times[std::size_t(i - 1)] < m_windowStart)
            break;
    }
}

bool TrendChart::isTimeDenseEnough() const
{
    std::vector<double> const& times = m_pAdapter->getTimeOffset();
    const auto end = times.begin() + m_lastIndex + 1;
    const auto first = isRecentMode() ? std::lower_bound(times.begin(), end, m_windowStart) : times.begin();
    return end - first >= std::ptrdiff_t(SAMPLES_PER_COLUMN_FOR_TREE) * m_plotWidth;
}

// Each column spans a slice of time; its samples are found by binary search
// over the rising stamps. The sample before the slice is held into it, as
// the step plot holds a reading until the next one.
void TrendChart::plotTimescaleMinMax(QPainter& painter) const
{
    std::vector<double> const& times = m_pAdapter->getTimeOffset();
    const MinMaxTree<double>& tree = m_pAdapter->getPrimaryDataTree();
    const auto begin = times.begin();
    const auto end = begin + m_lastIndex + 1;
    // Stamps all at 0 give no span: every reading is in the first column.
    if (!(m_timeScale > 0.0)) {
        const MinMax<double> range = tree.getMinMaxInRange(0, unsigned(m_lastIndex));
        drawColumn(painter, 0, range.min, range.max);
        return;
    }
    for (int x = 0; x < m_plotWidth; ++x) {
        const double sliceStart = m_windowStart + x / m_timeScale;
        const double sliceEnd = m_windowStart + (x + 1) / m_timeScale;
        const auto inSlice = std::lower_bound(begin, end, sliceStart);
        const auto afterSlice = std::lower_bound(inSlice, end, sliceEnd);
        int last = int(afterSlice - begin) - 1;
        // Time-all leads in with the first reading.
        if (last < 0 && isAllMode())
            last = 0;
        if (last < 0)
            continue;
        const int first = std::min(std::max(int(inSlice - begin) - 1, 0), last);
        const MinMax<double> range = tree.getMinMaxInRange(unsigned(first), unsigned(last));
        drawColumn(painter, x, range.min, range.max);
    }
}

} // namespace Kestrune
