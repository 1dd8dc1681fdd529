/*
 * Places the trend chart on its page and passes the analyze operation's signals to it. The
 * constructor gives the chart its model and links trend mode and scale to it directly;
 * initialize() has to run once afterwards to connect new data and the statistics frame. Without an
 * analyze operation the chart gets no model and nothing is connected.
 */
#include "overlays/ChartTrendOverlay.h"

#include "AnalyzeOperation.h"
#include "charts/TrendChart.h"
#include "ui_ChartsOverlay.h"

#include <QShowEvent>

namespace Kestrune {

// The operation is asked for only when a function manager exists. It has to be declared before the
// chart, whose model is taken from it during construction.
ChartTrendOverlay::ChartTrendOverlay(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_ChartsOverlay>())
    , m_pAnalyze(FunctionManager::m_pInstance != nullptr ? AnalyzeOperation::instance() : nullptr)
    , m_pTrendChart(new TrendChart(m_pAnalyze != nullptr ? &m_pAnalyze->getTrendChartModel() : nullptr, this))
{
    m_pUi->setupUi(this);
    if (m_pAnalyze != nullptr) {
        connect(m_pAnalyze, &AnalyzeOperation::trendModeEnumChanged, m_pTrendChart, &TrendChart::onTrendModeChanged);
        connect(m_pAnalyze, &AnalyzeOperation::trendScaleChanged, m_pTrendChart, &TrendChart::onTrendScaleChanged);
    }
    m_pUi->horizontalLayout->addWidget(m_pTrendChart);
    m_pTrendChart->show();
}

ChartTrendOverlay::~ChartTrendOverlay() = default;

void ChartTrendOverlay::initialize()
{
    if (m_pAnalyze == nullptr)
        return;
    connect(m_pAnalyze, &AnalyzeOperation::updateGraph, this, &ChartTrendOverlay::onUpdateCharts);
    connect(m_pAnalyze, &AnalyzeOperation::statisticsVisibilityChanged, this,
            &ChartTrendOverlay::onStatisticsVisibilityChanged);
    onStatisticsVisibilityChanged(m_pAnalyze->isStatisticsVisible());
}

void ChartTrendOverlay::onUpdateCharts()
{
    m_pTrendChart->receiveNewData();
}

void ChartTrendOverlay::onStatisticsVisibilityChanged(bool visible)
{
    m_pUi->m_pStatsFrame->setVisible(visible);
}

void ChartTrendOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_pAnalyze == nullptr)
        return;
    m_pAnalyze->start();
    // The chart is told at once instead of waiting for the next updateGraph signal.
    onUpdateCharts();
}

} // namespace Kestrune
