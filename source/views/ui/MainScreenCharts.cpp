// The chart and statistics views that the analyze entry menu opens.
#include "MainScreen.h"

#include "AnalyzeOperation.h"
#include "overlays/FunctionOverlay.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"

namespace Kestrune {

void MainScreen::onChartingSettings()
{
    // A missing overlay skips only its own update; the page switch and the shrunken readings below
    // still take place.
    if (m_pFunctionOverlay != nullptr)
        m_pFunctionOverlay->onChartingSettings();
    showOverlay(FUNCTION_OVERLAY);
    onShowShrunkenMeasurements(true);
}

void MainScreen::onChartWithStatisticsSelected()
{
    // The statistics flag is set first, so it already holds when onChartingSettings brings up the
    // overlay.
    if (AnalyzeOperation* analyze = AnalyzeOperation::instance())
        analyze->setStatisticsVisibility(true);
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&MenuManager::analyzeFunctionTrendMenu, 0, -1);
    onChartingSettings();
}

void MainScreen::onChartOnlySelected()
{
    if (AnalyzeOperation* analyze = AnalyzeOperation::instance())
        analyze->setStatisticsVisibility(false);
    // Opens the same trend menu as the view with statistics; only the visibility flag differs
    // between the two.
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&MenuManager::analyzeFunctionTrendMenu, 0, -1);
    onChartingSettings();
}

void MainScreen::onAnalyzeStatisticsSelected(KeyIndexes const& keyIndex)
{
    MenuManager* menus = menuManager();
    if (menus == nullptr)
        return;
    // The shared pointer keeps the item alive for the rest of this method, whatever the calls
    // below do with it.
    const QSharedPointer<SoftkeyItemBase> item = menus->analyzeStatisticsItem();
    // The path is set before show(), so the item has its breadcrumb by the time it appears.
    item->setBreadcrumb({STR_ANALYZE, STR_STATISTICS});
    m_pSoftkeyManager->addFocusableMenuItem(&MenuManager::analyzeStatisticsMenu, item, keyIndex.item(), -1, -1);
    item->setupHardButton(m_pSoftkeyManager);
    item->show();
    if (AnalyzeOperation* analyze = AnalyzeOperation::instance())
        analyze->setStatisticsVisibility(true);
}

} // namespace Kestrune
