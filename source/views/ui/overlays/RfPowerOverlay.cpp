#include "RfPowerOverlay.h"

#include "FontRepository.h"
#include "ModelAdapterBase.h"
#include "UiEditManager.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "overlays/PrimaryLimitIcons.h"
#include "popups/PopupCatalog.h"
#include "setup/GlobalSetupOperation.h"
#include "softkeys/SoftkeyManager.h"
#include "ui_RfPowerOverlay.h"
#include "widgets/DigitalMeter.h"

#include <QShowEvent>

namespace Kestrune {

namespace {

constexpr int STRIP_WIDTH = 480;
constexpr int STRIP_HEIGHT = 45;
constexpr int NAME_COLUMN_WIDTH = 170;
constexpr int VALUE_COLUMN_WIDTH = 130;

} // namespace

RfPowerOverlay::RfPowerOverlay(ModelAdapterBase* settings, SoftkeyManager* softkeyManager, QWidget* parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui_RfPowerOverlay>())
    , m_pGlobalSetup(GlobalSetupOperation::instance())
{
    setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
    setUpStrip(settings);
    m_pUi->m_pPrimaryReadingUnits->setFont(FontRepository::unitFont());
    UiHelpers::setTextColor(m_pUi->m_pPrimaryReadingUnits, Qt::white);
    m_pPrimaryLimits =
        new PrimaryLimitIcons(m_pUi->m_pPrimaryReadingUpperLimit, m_pUi->m_pPrimaryReadingLowerLimit, this);
    m_pUi->m_pPrimaryReading->initializeLargeDisplay();
    setFocusPolicy(Qt::StrongFocus);

    m_pPrimaryLimits->initialize();
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance)
        connect(pFunctions, &FunctionManager::primaryFunctionChanged, this, &RfPowerOverlay::onPrimaryFunction);
    if (UiManager* pUi = UiManager::instance())
        connect(pUi, &UiManager::primaryFormattedReadingChanged, this,
                &RfPowerOverlay::onPrimaryFormattedReadingChanged);
    CustomWidget::PopupCatalog* strip = m_pUi->m_pTableView;
    if (settings != nullptr)
        connect(strip, &CustomWidget::PopupCatalog::menuSelectionChanged, settings, &ModelAdapterBase::onSelectMenu);
    if (softkeyManager != nullptr)
        connect(strip, &CustomWidget::PopupCatalog::menuSelectionChanged, softkeyManager,
                &SoftkeyManager::onSelectMenu);
    connect(strip, &CustomWidget::PopupCatalog::menuSelectionChanged, this, &RfPowerOverlay::onMenuSelectionChanged);
    // No soft key owns the strip as one owns a popup, so the page ties the
    // strip's entries to the edit manager itself: BACK, a soft key or another
    // page ends them as they end a popup's.
    UiEditManager* edits = UiEditManager::instance();
    connect(strip, &CustomWidget::PopupCatalog::editModeChanged, edits,
            qOverload<bool>(&UiEditManager::onEditModeChanged));
    connect(edits, qOverload<bool, QEvent*>(&UiEditManager::editModeChanged), this, &RfPowerOverlay::onEditEnded);
}

void RfPowerOverlay::setUpStrip(ModelAdapterBase* settings)
{
    CustomWidget::PopupCatalog* strip = m_pUi->m_pTableView;
    if (settings != nullptr)
        strip->initialize(settings);
    // After the model: the catalog fits its height to the rows it is given.
    strip->changeTableSize(STRIP_WIDTH, STRIP_HEIGHT);
    strip->setContentsMargins(-10, 0, 0, 0);
    strip->resizeColumn(0, NAME_COLUMN_WIDTH);
    strip->resizeColumn(1, VALUE_COLUMN_WIDTH);
    UiHelpers::setWhiteOnBlack(strip);
    strip->setFont(FontRepository::labelFont());
}

RfPowerOverlay::~RfPowerOverlay() = default;

QString RfPowerOverlay::primaryReadingAsText() const
{
    return m_pUi->m_pPrimaryReading->text();
}

QString RfPowerOverlay::primaryReadingUnitAsText() const
{
    return m_pUi->m_pPrimaryReadingUnits->text();
}

// The unit seldom changes: its label is written only when it does.
void RfPowerOverlay::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                      QString valueString, NumericUnit unit)
{
    m_pUi->m_pPrimaryReading->setText(valueString, status);
    const QString unitText = unit.asPrefixedString();
    if (m_pUi->m_pPrimaryReadingUnits->text() != unitText)
        m_pUi->m_pPrimaryReadingUnits->setText(unitText);
}

// Every notice clears the unit; only a new function switches limits off.
void RfPowerOverlay::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    m_pUi->m_pPrimaryReadingUnits->clear();
    if (fn != m_currentFunction) {
        if (m_pGlobalSetup != nullptr)
            m_pGlobalSetup->setLimitsEnabled(false);
        m_pPrimaryLimits->reset();
    }
    m_currentFunction = fn;
}

// Rows that get the focus while another page is shown do not count.
void RfPowerOverlay::onMenuSelectionChanged(QModelIndex const& index)
{
    if (!isVisible() || index.row() < 0 || index.column() < 0 || index.model() == nullptr)
        return;
    m_selectedRow = index.row();
}

// Only an entry of the strip's own is closed: closing gives the strip the
// focus, which would reopen its soft keys over another page's.
void RfPowerOverlay::onEditEnded(bool isBeginEdit)
{
    CustomWidget::PopupCatalog* strip = m_pUi->m_pTableView;
    if (!isBeginEdit && strip->isEditing())
        strip->onEditModeChanged(false);
}

void RfPowerOverlay::updateAfterBack()
{
    m_pUi->m_pTableView->setFocusToTable(m_selectedRow);
}

void RfPowerOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        updateAfterBack();
}

} // namespace Kestrune
