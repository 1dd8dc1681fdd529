/*
 * Routes values from the managers to the widgets of the page. Readings come from UiManager,
 * connected in the constructor; function, limit, warning, scan ratio and math changes are
 * connected only by initialize(), which therefore has to be called once after construction. Two
 * flags, for scan ratio and math, choose the unit page, and that page in turn decides which labels
 * a primary reading fills and which ones the text getters read. A third flag gates the secondary
 * reading. The primary limit icons are left to PrimaryLimitIcons, while a change of function
 * resets both sides.
 */
#include "MeasurementOverlay.h"

#include "FontRepository.h"
#include "InputsOperation.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "PrimaryFunctionStatus.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "overlays/PrimaryLimitIcons.h"
#include "setup/GlobalSetupOperation.h"
#include "ui_MeasurementOverlay.h"
#include "widgets/DigitalMeter.h"

namespace Kestrune {

namespace {

// The math annunciator's cell of the status grid.
constexpr int MATH_STATUS_CELL = 7;

} // namespace

// FunctionManager and GlobalSetupOperation are looked up here and kept, so they have to exist
// before the page does: a null pointer stays null, and initialize() then skips their connections.
// The status object may be null too and is not owned.
MeasurementOverlay::MeasurementOverlay(PrimaryFunctionStatus* status, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_MeasurementOverlay>())
    , m_pFunctionManager(FunctionManager::m_pInstance)
    , m_pGlobalSetup(GlobalSetupOperation::instance())
    , m_pStatus(status)
{
    setFont(FontRepository::functionTitleFont());
    UiHelpers::setTextColor(this, QColor(120, 120, 120));
    m_pUi->setupUi(this);
    // Has to follow setupUi(), which creates the two labels handed over. The page is the parent,
    // so Qt deletes the object with it.
    m_pPrimaryLimits = new PrimaryLimitIcons(m_pUi->m_pPrimaryUpperLimit, m_pUi->m_pPrimaryLowerLimit, this);
    for (QLabel* icon : {m_pUi->m_pSecondaryUpperLimit, m_pUi->m_pSecondaryLowerLimit}) {
        icon->hide();
        // The reading keeps its place when an icon comes or goes.
        UiHelpers::retainSize(icon);
    }
    m_pUi->m_pPrimaryReadingUnits->setFont(FontRepository::unitFont());
    m_pUi->m_pSecondaryReadingUnits->setFont(FontRepository::secondaryUnitFont());
    m_pUi->m_pMathReadingExponent->setFont(FontRepository::mathUnitFont());
    m_pUi->m_pMathReadingUnits->setFont(FontRepository::mathUnitFont());
    // The labels exist only after setupUi(), so the white that sets them off from the page's grey
    // is applied here.
    for (QLabel* label : {m_pUi->m_pPrimaryReadingUnits, m_pUi->m_pSecondaryReadingUnits,
                          m_pUi->m_pMathReadingExponent, m_pUi->m_pMathReadingUnits})
        UiHelpers::setTextColor(label, Qt::white);
    // Matches the two activation flags, which both start false; setEngineeringView() picks the
    // page from then on.
    m_pUi->m_pStackedPrimaryUnits->setCurrentIndex(PRIMARY_UNITS_PAGE);
    m_pUi->m_pPrimaryReading->initializeLargeDisplay();
    m_pUi->m_pSecondaryReading->initializeSmallDisplay();
    m_pUi->m_pWarningArea->hide();

    if (UiManager* pUi = UiManager::instance()) {
        connect(pUi, &UiManager::primaryFormattedReadingChanged, this,
                &MeasurementOverlay::onPrimaryFormattedReadingChanged);
        connect(pUi, &UiManager::secondaryFormattedReadingChanged, this,
                &MeasurementOverlay::onSecondaryFormattedReadingChanged);
        connect(pUi, &UiManager::secondaryReadingVisible, this, &MeasurementOverlay::onSecondaryReadingVisible);
    }
}

// Defaulted here and not in the header, because unique_ptr needs the complete
// Ui_MeasurementOverlay to delete it and the header only declares that class.
MeasurementOverlay::~MeasurementOverlay() = default;

// Call it once: the connections are not unique, so a second call would run each slot twice per
// signal. InputsOperation and MathOperation are looked up at this point, not in the constructor,
// and a manager that is null is left unconnected.
void MeasurementOverlay::initialize()
{
    if (m_pFunctionManager != nullptr)
        connect(m_pFunctionManager, &FunctionManager::primaryFunctionChanged, this,
                &MeasurementOverlay::onPrimaryFunction);
    m_pPrimaryLimits->initialize();
    if (m_pGlobalSetup != nullptr) {
        connect(m_pGlobalSetup, &GlobalSetupOperation::limitsToggleChanged, this,
                &MeasurementOverlay::onGlobalLimitsStatusChanged);
        connect(m_pGlobalSetup, &GlobalSetupOperation::highVoltageWarning, this,
                &MeasurementOverlay::onHighVoltageWarning);
    }
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::scanRatioChanged, this, &MeasurementOverlay::onScanRatioActivationChanged);
    if (MathOperation* pMath = MathOperation::instance())
        connect(pMath, &MathOperation::mathActivationChanged, this, &MeasurementOverlay::onMathActivationChanged);
}

QString MeasurementOverlay::primaryReadingAsText() const
{
    return m_pUi->m_pPrimaryReading->text();
}

QString MeasurementOverlay::primaryReadingUnitAsText() const
{
    // Reads the labels of the page on show, since the other page's labels may still hold the text
    // of an earlier reading.
    if (m_pUi->m_pStackedPrimaryUnits->currentIndex() == PRIMARY_UNITS_PAGE)
        return m_pUi->m_pPrimaryReadingUnits->text();
    return m_pUi->m_pMathReadingExponent->text() + QLatin1Char(' ') + m_pUi->m_pMathReadingUnits->text();
}

QString MeasurementOverlay::secondaryReadingAsText() const
{
    return m_pUi->m_pSecondaryReading->text();
}

QString MeasurementOverlay::secondaryReadingUnitAsText() const
{
    return m_pUi->m_pSecondaryReadingUnits->text();
}

void MeasurementOverlay::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                          QString valueString, NumericUnit unit)
{
    m_pUi->m_pPrimaryReading->setText(valueString, status);
    // Only the current page's labels are written. After a page switch the new labels therefore get
    // their text with the next reading, not with the switch itself.
    if (m_pUi->m_pStackedPrimaryUnits->currentIndex() == PRIMARY_UNITS_PAGE) {
        m_pUi->m_pPrimaryReadingUnits->setText(unit.asPrefixedString());
    } else if (unit.isEngineering()) {
        m_pUi->m_pMathReadingExponent->setText(unit.asPrefixedExponentString());
        m_pUi->m_pMathReadingUnits->setText(unit.asString());
    } else {
        // An exponent left from an earlier engineering unit would otherwise stand beside a unit
        // that already carries its prefix.
        m_pUi->m_pMathReadingExponent->clear();
        m_pUi->m_pMathReadingUnits->setText(unit.asPrefixedString());
    }
}

void MeasurementOverlay::onSecondaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS status,
                                                            QString valueString, NumericUnit unit)
{
    // Drops readings that arrive while the secondary is off; they would refill the labels that
    // onSecondaryReadingVisible() has cleared.
    if (!m_isSecondaryVisible)
        return;
    m_pUi->m_pSecondaryReading->setText(valueString, status);
    m_pUi->m_pSecondaryReadingUnits->setText(unit.isEngineering() ? unit.asPrefixedExponentString()
                                                                  : unit.asPrefixedString());
}

void MeasurementOverlay::onSecondaryReadingVisible(bool isVisible)
{
    if (!isVisible) {
        m_pUi->m_pSecondaryReading->clear();
        m_pUi->m_pSecondaryReadingUnits->clear();
    }
    // Opens or closes the gate for secondary readings. Turning it on writes no text, so after a
    // hide the labels stay blank until the next reading arrives.
    m_isSecondaryVisible = isVisible;
    if (MainScreen* pScreen = MainScreen::instance())
        pScreen->setSecondaryReadingLabelStatus(isVisible);
}

// Scan ratio always shows the math page; otherwise math decides.
void MeasurementOverlay::setEngineeringView()
{
    // With scan ratio on, switching math off gives true || false, so the math page stays; only
    // when both are off does the index return to 0.
    const bool isMathPage = m_isScanRatioActive || m_isMathActive;
    m_pUi->m_pStackedPrimaryUnits->setCurrentIndex(isMathPage ? MATH_UNITS_PAGE : PRIMARY_UNITS_PAGE);
}

void MeasurementOverlay::onScanRatioActivationChanged(bool isActive)
{
    m_isScanRatioActive = isActive;
    setEngineeringView();
}

void MeasurementOverlay::onMathActivationChanged(bool isActive)
{
    m_isMathActive = isActive;
    setEngineeringView();
    // Emits the status object's own signal on its behalf: STR_MATH fills cell 7, STR_NULL goes to
    // the same cell when math ends. This follows math alone, so scan ratio can show the math page
    // without the annunciator.
    if (m_pStatus != nullptr)
        emit m_pStatus->statusIdChanged(isActive ? STR_MATH : STR_NULL, MATH_STATUS_CELL);
}

// The secondary icons go with the master switch; the primary ones follow
// their own flags as well.
void MeasurementOverlay::onGlobalLimitsStatusChanged(INTERNATIONAL_STRING limits)
{
    // Any value other than STR_SK_OFF leaves the secondary icons as they are.
    if (limits == STR_SK_OFF) {
        m_pUi->m_pSecondaryUpperLimit->hide();
        m_pUi->m_pSecondaryLowerLimit->hide();
    }
}

// A new function starts without a secondary reading and with limits off.
void MeasurementOverlay::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    // A repeated notice of the same function must not drop the secondary reading or the user's
    // limits. As the member starts at FN_NONE, a first notice of FN_NONE does nothing either.
    if (fn == m_currentFunction)
        return;
    onSecondaryReadingVisible(false);
    m_currentFunction = fn;
    if (m_pGlobalSetup != nullptr)
        m_pGlobalSetup->setLimitsEnabled(false);
    // Called directly because the icons' onClearAlarm() ignores alarms while limits are off, so it
    // could not bring back the armed images here.
    m_pPrimaryLimits->reset();
}

void MeasurementOverlay::onHighVoltageWarning(bool isVisible)
{
    m_pUi->m_pWarningArea->setVisible(isVisible);
}

} // namespace Kestrune
