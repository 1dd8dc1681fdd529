#include "overlays/StatisticsOverlay.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "ui_StatisticsOverlay.h"

#include <QShowEvent>

namespace Kestrune {

StatisticsOverlay::StatisticsOverlay(QWidget* parent)
    : QFrame(parent)
    , m_pUi(std::make_unique<Ui_StatisticsOverlay>())
    , m_pAnalyze(FunctionManager::m_pInstance != nullptr ? AnalyzeOperation::instance() : nullptr)
{
    setFont(FontRepository::smallFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
    m_names = {m_pUi->m_pLabel1, m_pUi->m_pLabel2, m_pUi->m_pLabel3,
               m_pUi->m_pLabel4, m_pUi->m_pLabel5, m_pUi->m_pLabel6};
    m_values = {m_pUi->m_pValue1, m_pUi->m_pValue2, m_pUi->m_pValue3,
                m_pUi->m_pValue4, m_pUi->m_pValue5, m_pUi->m_pValue6};
    // A name ends in its colon and meets its value's column without spacing:
    // a blank's width keeps the value off the colon.
    const int blank = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (QLabel* pValue : m_values)
        pValue->setContentsMargins(blank, 0, 0, 0);
}

StatisticsOverlay::~StatisticsOverlay() = default;

void StatisticsOverlay::initialize()
{
    if (m_pAnalyze != nullptr)
        connect(m_pAnalyze, &AnalyzeOperation::updateStatistics, this, &StatisticsOverlay::onUpdateStatistics);
}

void StatisticsOverlay::onUpdateStatistics(AnalyzeOperation::SettingsSummary const& summary)
{
    for (int row = 0; row < AnalyzeOperation::SettingsSummary::ROWS; ++row) {
        m_names[row]->setText(UiManager::labelTitle(summary.labels[std::size_t(row)]));
        m_values[row]->setText(summary.values[std::size_t(row)]);
    }
}

// Only a show the program asked for starts the feed, not one the window
// system repeats.
void StatisticsOverlay::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (!event->spontaneous() && m_pAnalyze != nullptr)
        m_pAnalyze->start();
}

} // namespace Kestrune
