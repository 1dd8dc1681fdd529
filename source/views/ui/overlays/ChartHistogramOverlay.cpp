/*
 * Shows the bars of the analyze operation's binning and writes the texts on their axes. Once
 * initialize() has connected the page, the operation's two update signals both end in
 * updateGraph(), which hands the matching bins to the chart, rewrites the axis labels and then
 * repaints. Histogram and harmonics share one chart and one set of labels, so the text methods
 * also replace or clear labels left by the other kind of data. Showing the page starts the
 * operation.
 */
#include "overlays/ChartHistogramOverlay.h"

#include "AnalyzeOperation.h"
#include "DisplayNumbers.h"
#include "FontRepository.h"
#include "UiHelpers.h"
#include "charts/HistogramChart.h"
#include "ui_ChartsOverlay.h"

#include <QLocale>
#include <QShowEvent>

#include <algorithm>

namespace Kestrune {

namespace {

constexpr int MAXIMUM_PERCENT = 100;

QString percentText(int percent)
{
    return QString::number(percent) + QStringLiteral(" %");
}

// The manual limits are held in single precision: written with the digits
// they hold (0.2, not 0.20000000298023224).
QString manualLimitText(double value)
{
    // The L in %L1 writes the number in the default locale, so the decimal separator follows it.
    return QStringLiteral("%L1").arg(DisplayNumbers::asEnteredInSinglePrecision(value), 0, 'g',
                                     QLocale::FloatingPointShortest);
}

} // namespace

ChartHistogramOverlay::ChartHistogramOverlay(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_ChartsOverlay>())
    , m_pHistogramChart(new HistogramChart)
{
    setFont(FontRepository::smallFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
    // The chart is created without a parent; the layout hands it to the page, which then deletes
    // it.
    m_pUi->horizontalLayout->addWidget(m_pHistogramChart);
    m_pHistogramChart->show();
}

// Defined here because the unique_ptr can delete Ui_ChartsOverlay only where that type is
// complete.
ChartHistogramOverlay::~ChartHistogramOverlay() = default;

void ChartHistogramOverlay::initialize(AnalyzeOperation* pAnalyze)
{
    // With neither operation at hand the page stays unconnected, and updateGraph() and showEvent()
    // leave the null pointer alone.
    m_pAnalyze = pAnalyze != nullptr ? pAnalyze : AnalyzeOperation::instance();
    if (m_pAnalyze == nullptr)
        return;
    connect(m_pAnalyze, &AnalyzeOperation::updateHistogram, this, &ChartHistogramOverlay::onUpdateHistogram);
    connect(m_pAnalyze, &AnalyzeOperation::updateHarmonics, this, &ChartHistogramOverlay::onUpdateHarmonics);
    connect(m_pAnalyze, &AnalyzeOperation::statisticsVisibilityChanged, this,
            &ChartHistogramOverlay::onStatisticsVisibilityChanged);
    // The signal tells of changes, so the present state is applied once by hand.
    onStatisticsVisibilityChanged(m_pAnalyze->isStatisticsVisible());
}

void ChartHistogramOverlay::onStatisticsVisibilityChanged(bool visible)
{
    m_pUi->m_pStatsFrame->setVisible(visible);
}

void ChartHistogramOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window, and do not start
    // the operation again.
    if (!event->spontaneous() && m_pAnalyze != nullptr)
        m_pAnalyze->start();
}

void ChartHistogramOverlay::updateGraph(bool isHistogram)
{
    if (m_pAnalyze == nullptr)
        return;
    HistogramBinning const& binning = *m_pAnalyze->histogramSettings();
    std::vector<double> const& bins = isHistogram ? binning.histogramData() : binning.harmonicsData();
    // Without bins the picture and texts before stay, and updateHarmonicsTexts() can rely on at
    // least one bar.
    if (bins.empty())
        return;
    m_pHistogramChart->setPlotData(&bins, m_pAnalyze->isInfinite());
    if (isHistogram)
        updateHistogramTexts();
    else
        updateHarmonicsTexts();
    m_pHistogramChart->update();
}

// Without samples the texts of the data before stay.
void ChartHistogramOverlay::updateHistogramTexts()
{
    HistogramBinning const& binning = *m_pAnalyze->histogramSettings();
    if (binning.getHistogramSampleCount() == 0)
        return;
    HistogramChart::AxisLabels& labels = m_pHistogramChart->axisLabels();
    // Multiplied before the division so that integer counts keep their percentage: 37 of 200
    // samples give 3700 / 200, written as 18 %.
    labels.verticalMax = percentText(int(binning.getMaxBinCount() * 100 / binning.getHistogramSampleCount()));
    if (binning.isAutoBinning()) {
        // Automatic bins have no limits of their own: the axis counts the bars.
        labels.horizontalMin.clear();
        labels.horizontalMid.clear();
        labels.horizontalMax = QString::number(binning.histogramData().size());
    } else if (binning.histogramBins() == HistogramBinning::HISTOGRAM_BINS_LOW_HIGH) {
        labels.horizontalMin = manualLimitText(binning.getLowRange());
        labels.horizontalMid.clear();
        labels.horizontalMax = manualLimitText(binning.getHighRange());
    } else if (binning.histogramBins() == HistogramBinning::HISTOGRAM_BINS_CENTRE_SPAN) {
        const double centre = binning.getCentreRange();
        const double halfSpan = binning.getSpanRange() / 2.0;
        // A centre of 5 with a span of 2 is labelled 4, 5 and 6.
        labels.horizontalMin = manualLimitText(centre - halfSpan);
        labels.horizontalMid = manualLimitText(centre);
        labels.horizontalMax = manualLimitText(centre + halfSpan);
    }
}

// The tallest bar's share of the spectrum, rounded up into a whole percent.
void ChartHistogramOverlay::updateHarmonicsTexts()
{
    HistogramBinning const& binning = *m_pAnalyze->histogramSettings();
    std::vector<double> const& bars = binning.harmonicsData();
    // Only the labels wait for samples; the statistics below are passed on with a count of 0 too.
    if (binning.getHarmonicsSampleCount() != 0) {
        const double largest = *std::max_element(bars.begin(), bars.end());
        // A share of 0.425 gives 42 + 1 = 43; a share of 1.0 would give 101 and is held at 100.
        const int percent = std::min(int(largest * 100) + 1, MAXIMUM_PERCENT);
        HistogramChart::AxisLabels& labels = m_pHistogramChart->axisLabels();
        labels.verticalMax = percentText(percent);
        // The bars count harmonics from the left edge: no histogram limits.
        labels.horizontalMin.clear();
        labels.horizontalMid.clear();
        labels.horizontalMax = QString::number(bars.size());
    }
    m_pAnalyze->setHarmonicsStatistics(binning.getTotalHarmonicsDist(), int(binning.getHarmonicsSampleCount()));
}

} // namespace Kestrune
