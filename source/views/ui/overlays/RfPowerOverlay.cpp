#include "RfPowerOverlay.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "overlays/PrimaryLimitIcons.h"
#include "setup/GlobalSetupOperation.h"
#include "ui_RfPowerOverlay.h"
#include "widgets/DigitalMeter.h"

namespace Kestrune {

RfPowerOverlay::RfPowerOverlay(ModelAdapterBase*, SoftkeyManager*, QWidget* parent)
    : QWidget(parent)
    , m_pUi(std::make_unique<Ui_RfPowerOverlay>())
    , m_pGlobalSetup(GlobalSetupOperation::instance())
{
    setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(this, Qt::white);
    m_pUi->setupUi(this);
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

} // namespace Kestrune
