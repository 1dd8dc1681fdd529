/*
 * Switches between the function pages and the status pages, and answers for the readings shown.
 * initialize() builds the pages and has to run before the readings are asked for, since
 * readingText() calls into two of them. From then on the show methods select the pages for a
 * function, while signals of the analyze operation switch to the charts with their statistics,
 * breadcrumb and menu. After a step back, updateAfterBack() restores the breadcrumb or prompt that
 * belongs to the current page.
 */
#include "FunctionOverlay.h"

#include "FontRepository.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiHelpers.h"
#include "overlays/AdjustmentOverlay.h"
#include "overlays/ChartHistogramOverlay.h"
#include "overlays/ChartTrendOverlay.h"
#include "overlays/DigitizeOverlay.h"
#include "overlays/MeasurementOverlay.h"
#include "overlays/StatisticsOverlay.h"
#include "overlays/StatusGridOverlay.h"
#include "primary/DigitizeOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "ui_FunctionOverlay.h"

namespace Kestrune {

// The analyze operation is asked for only when a function manager exists. Otherwise m_pAnalyze
// stays null, and the connections, the chart setup and the breadcrumb are skipped.
FunctionOverlay::FunctionOverlay(PrimaryFunctionStatus* status, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_FunctionOverlay>())
    , m_pAnalyze(FunctionManager::m_pInstance != nullptr ? AnalyzeOperation::instance() : nullptr)
    , m_pStatus(status)
{
    setFont(FontRepository::functionTitleFont());
    UiHelpers::setTextColor(this, QColor(120, 120, 120));
    m_pUi->setupUi(this);
}

FunctionOverlay::~FunctionOverlay() = default;

void FunctionOverlay::initialize()
{
    m_pMeasurementOverlay = new MeasurementOverlay(m_pStatus);
    m_pMeasurementOverlay->initialize();
    m_pTrendOverlay = new ChartTrendOverlay;
    m_pTrendOverlay->initialize();
    m_pHistogramOverlay = new ChartHistogramOverlay;
    m_pHistogramOverlay->initialize(m_pAnalyze);
    m_pDigitizeOverlay = new DigitizeOverlay(m_pStatus);
    m_pDigitizeOverlay->initialize();
    m_pAdjustmentOverlay = new AdjustmentOverlay;
    QStackedWidget* functions = m_pUi->m_pStackedWidgetOverlay;
    // addWidget() appends, so this order makes the indexes of FUNCTION_PAGE, given a stack that
    // starts empty: the trend overlay comes second and gets index 1. The stack also becomes the
    // parent of each page and deletes it.
    for (QWidget* page : {static_cast<QWidget*>(m_pMeasurementOverlay), static_cast<QWidget*>(m_pTrendOverlay),
                          static_cast<QWidget*>(m_pHistogramOverlay), static_cast<QWidget*>(m_pDigitizeOverlay),
                          static_cast<QWidget*>(m_pAdjustmentOverlay)})
        functions->addWidget(page);
    functions->setCurrentIndex(READINGS_PAGE);

    m_pStatusGridOverlay = new StatusGridOverlay(m_pStatus);
    m_pStatusGridOverlay->initialize();
    m_pStatisticsOverlay = new StatisticsOverlay;
    m_pStatisticsOverlay->initialize();
    // Again the order of adding gives the STATUS_PAGE indexes, the grid 0 and the statistics 1.
    m_pUi->m_pStackedWidgetStatus->addWidget(m_pStatusGridOverlay);
    m_pUi->m_pStackedWidgetStatus->addWidget(m_pStatisticsOverlay);
    m_pUi->m_pStackedWidgetStatus->setCurrentIndex(STATUS_GRID_PAGE);

    if (m_pAnalyze != nullptr) {
        // Connected last, so that the slots find the pages in place.
        connect(m_pAnalyze, &AnalyzeOperation::statisticsVisibilityChanged, this,
                &FunctionOverlay::onStatisticsVisibilityChanged);
        connect(m_pAnalyze, &AnalyzeOperation::chartTypeSettingsChanged, this,
                &FunctionOverlay::onChartTypeSettingsChanged);
    }
}

void FunctionOverlay::showStatus(bool isShown)
{
    // Puts the status stack beneath its sibling widgets, so it does not cover them where they
    // overlap.
    m_pUi->m_pStackedWidgetStatus->lower();
    m_pUi->m_pStackedWidgetStatus->setVisible(isShown);
}

void FunctionOverlay::showGenericFunction()
{
    m_pUi->m_pStackedWidgetOverlay->setCurrentIndex(READINGS_PAGE);
    // The grid is chosen anew because the charts may have left the statistics page selected.
    m_pUi->m_pStackedWidgetStatus->setCurrentIndex(STATUS_GRID_PAGE);
    showStatus(true);
}

void FunctionOverlay::showDigitize()
{
    m_pUi->m_pStackedWidgetOverlay->setCurrentIndex(DIGITIZER_PAGE);
    m_pUi->m_pStackedWidgetStatus->setCurrentIndex(STATUS_GRID_PAGE);
    showStatus(true);
}

void FunctionOverlay::showAdjust()
{
    m_pUi->m_pStackedWidgetOverlay->setCurrentIndex(ADJUST_PAGE);
    // The status stack is only hidden and keeps its page; showGenericFunction() and showDigitize()
    // bring it back with the grid.
    showStatus(false);
}

int FunctionOverlay::currentFunctionOverlayIndex() const
{
    return m_pUi->m_pStackedWidgetOverlay->currentIndex();
}

int FunctionOverlay::currentStatusOverlayIndex() const
{
    return m_pUi->m_pStackedWidgetStatus->currentIndex();
}

bool FunctionOverlay::isStatusShown() const
{
    // isHidden() tells whether the stack itself was hidden; isVisible() would also be false while
    // a parent is not shown.
    return !m_pUi->m_pStackedWidgetStatus->isHidden();
}

bool FunctionOverlay::isAdjustOverlayActive() const
{
    return currentFunctionOverlayIndex() == ADJUST_PAGE;
}

// Adjustment shows its own reading; the digitizer shows none, but keeps the
// reading page's secondary unit.
QString FunctionOverlay::readingText(FunctionManager::FUNCTION fn, QString (MeasurementOverlay::*reading)() const,
                                     QString (AdjustmentOverlay::*adjustment)() const, bool isBlankForDigitizer) const
{
    // The two pointers to members name the same reading, one for each page that can supply it.
    // Adjustment is picked first, whatever the flag says.
    if (fn == FunctionManager::FN_ADJUST)
        return (m_pAdjustmentOverlay->*adjustment)();
    if (fn == FunctionManager::FN_DIGITIZE && isBlankForDigitizer)
        return QString();
    return (m_pMeasurementOverlay->*reading)();
}

QString FunctionOverlay::primaryReadingAsText(FunctionManager::FUNCTION fn) const
{
    return readingText(fn, &MeasurementOverlay::primaryReadingAsText, &AdjustmentOverlay::primaryReadingAsText, true);
}

QString FunctionOverlay::primaryReadingUnitAsText(FunctionManager::FUNCTION fn) const
{
    return readingText(fn, &MeasurementOverlay::primaryReadingUnitAsText,
                       &AdjustmentOverlay::primaryReadingUnitAsText, true);
}

QString FunctionOverlay::secondaryReadingAsText(FunctionManager::FUNCTION fn) const
{
    return readingText(fn, &MeasurementOverlay::secondaryReadingAsText, &AdjustmentOverlay::secondaryReadingAsText,
                       true);
}

QString FunctionOverlay::secondaryReadingUnitAsText(FunctionManager::FUNCTION fn) const
{
    return readingText(fn, &MeasurementOverlay::secondaryReadingUnitAsText,
                       &AdjustmentOverlay::secondaryReadingUnitAsText, false);
}

void FunctionOverlay::updateChartBreadcrumb()
{
    MainScreen* pScreen = MainScreen::instance();
    if (pScreen == nullptr || m_pAnalyze == nullptr)
        return;
    // The harmonics chart goes by STR_FREQUENCY. Another chart type matches no case and leaves the
    // breadcrumb as it is.
    switch (m_pAnalyze->chartType()) {
    case AnalyzeOperation::CHART_TREND:
        pScreen->showBreadcrumb({STR_ANALYZE, STR_TREND});
        break;
    case AnalyzeOperation::CHART_HISTOGRAM:
        pScreen->showBreadcrumb({STR_ANALYZE, STR_HISTOGRAM});
        break;
    case AnalyzeOperation::CHART_HARMONICS:
        pScreen->showBreadcrumb({STR_ANALYZE, STR_FREQUENCY});
        break;
    }
}

void FunctionOverlay::updateAfterBack()
{
    switch (currentFunctionOverlayIndex()) {
    case TREND_PAGE:
    case HISTOGRAM_PAGE: {
        // While a popup of the chart's menu is still open its title stays.
        MainScreen* pScreen = MainScreen::instance();
        if (pScreen != nullptr && pScreen->softkeyManager()->openItem().isNull())
            updateChartBreadcrumb();
        break;
    }
    case DIGITIZER_PAGE: {
        DigitizeOperation* pDigitize = DigitizeOperation::instance();
        // The TRIG prompt is the default, also without an operation; an acquisition in progress
        // counts before data already available.
        INTERNATIONAL_STRING prompt = STR_PRESS_TRIG_KEY;
        if (pDigitize != nullptr && pDigitize->dataAcquisitionInProgress())
            prompt = STR_DIGITIZE_ACQUISITION_IN_PROGRESS;
        else if (pDigitize != nullptr && pDigitize->isDigitizeDataAvailable())
            prompt = STR_DIGITIZE_ACQUISITION_COMPLETED;
        PromptEvent::postPrompt(prompt, 0);
        break;
    }
    default:
        break;
    }
}

void FunctionOverlay::onChartingSettings()
{
    if (m_pAnalyze == nullptr)
        return;
    // Set here too, because onChartTypeSettingsChanged() returns before its own setVisible() for a
    // type outside the three charts.
    m_pUi->m_pStackedWidgetStatus->setVisible(m_pAnalyze->isStatisticsVisible());
    onChartTypeSettingsChanged(m_pAnalyze->chartType());
}

// Only the page changes here; whether the status stack is shown at all is decided by showStatus()
// and the charting slots.
void FunctionOverlay::onStatisticsVisibilityChanged(bool visible)
{
    m_pUi->m_pStackedWidgetStatus->setCurrentIndex(visible ? STATISTICS_PAGE : STATUS_GRID_PAGE);
}

// A chart type outside the three charts only starts charting for the
// statistics.
void FunctionOverlay::onChartTypeSettingsChanged(AnalyzeOperation::CHART_TYPE type)
{
    if (m_pAnalyze == nullptr)
        return;
    m_pAnalyze->enableCharting();
    // Comes before the type is tested, so that the statistics are selected for every type.
    m_pUi->m_pStackedWidgetStatus->setCurrentIndex(STATISTICS_PAGE);
    if (type != AnalyzeOperation::CHART_TREND && type != AnalyzeOperation::CHART_HISTOGRAM
        && type != AnalyzeOperation::CHART_HARMONICS)
        return;
    // Histogram and harmonics share one page: CHART_HARMONICS selects index 2, as CHART_HISTOGRAM
    // does.
    m_pUi->m_pStackedWidgetOverlay->setCurrentIndex(type == AnalyzeOperation::CHART_TREND ? TREND_PAGE
                                                                                          : HISTOGRAM_PAGE);
    m_pUi->m_pStackedWidgetStatus->setVisible(m_pAnalyze->isStatisticsVisible());
    // Reads the type from the operation and not from the argument, so the operation has to hold
    // the new type by the time this slot runs.
    updateChartBreadcrumb();
    if (MenuManager* menus = MenuManager::instance())
        menus->analyzeChartSoftkeyMenu(type);
}

} // namespace Kestrune
