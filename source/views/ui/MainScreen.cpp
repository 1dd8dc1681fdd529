#include "MainScreen.h"

#include "FontRepository.h"
#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "InputsOperation.h"
#include "InstrumentException.h"
#include "IoManager.h"
#include "PromptEvent.h"
#include "RemoteRestoreFunctionAction.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "language/Language.h"
#include "overlays/FunctionOverlay.h"
#include "primary/DigitizeOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/RfPowerOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/ShuntPropertyList.h"
#include "softkeys/RemoteMenus.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"
#include "ui_MainScreen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>

#include <new>

namespace Kestrune {

namespace {

MainScreen* s_pInstance = nullptr;

const QColor WINDOW_TEXT(187, 189, 191);
const QColor CALIBRATION_TEXT(42, 159, 170);

bool isShuntFunction(FunctionManager::FUNCTION fn)
{
    return fn == FunctionManager::FN_DCI_SHUNT || fn == FunctionManager::FN_ACI_SHUNT;
}

} // namespace

MainScreen::MainScreen(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pPromptTimer(new QTimer(this))
    , m_pSoftkeyManager(new SoftkeyManager(this))
    , m_pUi(std::make_unique<Ui_MainScreen>())
{
    m_pUi->setupUi(this);
    s_pInstance = this;
    m_pPromptTimer->setObjectName(QStringLiteral("m_pPromptTimer"));
    m_pPromptTimer->setSingleShot(false);
    connect(m_pPromptTimer, &QTimer::timeout, this, &MainScreen::onClearPrompt, Qt::QueuedConnection);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, WINDOW_TEXT);
    setPalette(palette);
    setFont(FontRepository::boldLabelFont());
    m_pUi->m_pInputText->setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(m_pUi->m_pInputText, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pCalibrationLabel, CALIBRATION_TEXT);
    UiHelpers::setTextColor(m_pUi->m_pFunctionLabel, UiHelpers::getQuarlYellowColor());
    UiHelpers::setTextColor(m_pUi->m_pShrunkPrimaryReading, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pShrunkSecondaryReading, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pPromptLabel, Qt::white);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    hideBreadCrumbTitle();
    m_softkeyButtons = {m_pUi->m_SoftkeyPushButton_1, m_pUi->m_SoftkeyPushButton_2, m_pUi->m_SoftkeyPushButton_3,
                        m_pUi->m_SoftkeyPushButton_4, m_pUi->m_SoftkeyPushButton_5};
    // Errors go to the screen from its creation: fatal ones queued before the
    // display was ready are shown as soon as the UI manager releases them.
    InstrumentException::attach(this);
}

MainScreen::~MainScreen()
{
    releaseRemoteMenus();
    PromptEvent::detach();
    InstrumentException::detach();
    s_pInstance = nullptr;
}

MainScreen* MainScreen::instance()
{
    return s_pInstance;
}

void MainScreen::initialize()
{
    PromptEvent::attach(this);
    m_pFunctionManager = FunctionManager::instance();
    m_pUiManager = UiManager::instance();

    initializeOverlays();
    initializeAnnunciators();
    m_pUi->m_pFunctionLabel->clear();
    setShrunkPrimaryReading(QString());
    setShrunkSecondaryReading(QString());

    connect(m_pSoftkeyManager, &SoftkeyManager::breadcrumbTextChanged, this, &MainScreen::showBreadcrumb);
    if (FrontPanelEvents* pKeys = FrontPanelEvents::m_pInstance) {
        connect(pKeys, &FrontPanelEvents::selectRequested, m_pSoftkeyManager, &SoftkeyManager::onItemSelect);
        connect(pKeys, &FrontPanelEvents::softkeyRequested, this, &MainScreen::onSoftkeySelect);
    }
    if (IoManager* pIo = IoManager::instance()) {
        connect(pIo, &IoManager::readingComplete, m_pUi->m_pMeasurementIcon,
                &CustomWidget::MeasurementIndicator::onBlinkReady, Qt::QueuedConnection);
        connect(pIo, &IoManager::triggerStateChange, m_pUi->m_pMeasurementIcon,
                &CustomWidget::MeasurementIndicator::onTriggerStateChange, Qt::QueuedConnection);
    }
    if (m_pFunctionManager != nullptr) {
        connect(m_pFunctionManager, &FunctionManager::primaryFunctionChanged, this, &MainScreen::onPrimaryFunction,
                Qt::UniqueConnection);
    }
    if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
        connect(pShunts, &ShuntPropertyList::propertiesChanged, this, &MainScreen::onShuntPropertiesChanged);
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &MainScreen::onLanguageChanged);
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::terminalsSettingChanged, this, &MainScreen::onInputRoutingChanged);
    if (RfPowerOperation* pRfPower = RfPowerOperation::instance())
        connect(pRfPower, &RfPowerOperation::updateScreenTitle, this, &MainScreen::onUpdateScreenTitle);
    m_pSoftkeyManager->setLayout(softkeyLayout());
    setFocus();
}

void MainScreen::initializeOverlays()
{
    m_pFunctionOverlay = new FunctionOverlay;
    m_pFunctionOverlay->initialize();
    m_pOverlayStack = new QStackedWidget(this);
    m_pOverlayStack->setObjectName(QStringLiteral("m_pOverlayStack"));
    // The setup, inputs and RF power overlays join at their indexes.
    m_pOverlayStack->addWidget(m_pFunctionOverlay);
    m_pOverlayStack->setCurrentIndex(FUNCTION_OVERLAY);
    setOverlayLayout(m_pOverlayStack);
}

void MainScreen::setOverlayLayout(QWidget* widget)
{
    auto* layout = new QHBoxLayout(m_pUi->m_pMeasurementFrame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
}

void MainScreen::initializeAnnunciators()
{
    UiHelpers::retainSize(m_pUi->m_pCalibrationLabel);
    UiHelpers::retainSize(m_pUi->m_pMeasurementIcon);
    m_pUi->m_pCalibrationLabel->clear();
    m_pUi->m_pCalibrationLabel->show();
}

int MainScreen::currentOverlay() const
{
    return m_pOverlayStack != nullptr ? m_pOverlayStack->currentIndex() : FUNCTION_OVERLAY;
}

void MainScreen::showOverlay(int index)
{
    if (m_pOverlayStack != nullptr)
        m_pOverlayStack->setCurrentIndex(index);
}

QLayout* MainScreen::softkeyLayout() const
{
    return m_pUi->m_pSoftkeyFrame->layout();
}

bool MainScreen::isBreadcrumbVisible() const
{
    return !m_pUi->m_pBreadCrumb->isHidden();
}

bool MainScreen::event(QEvent* event)
{
    if (PromptEvent::isEvent(event))
        return onPromptEvent(event);
    return QWidget::event(event);
}

bool MainScreen::onPromptEvent(QEvent* event)
{
    event->accept();
    auto* prompt = static_cast<PromptEvent*>(event);
    m_pPromptTimer->stop();
    showPrompt(prompt->text());
    if (prompt->timeout() > 0)
        m_pPromptTimer->start(prompt->timeout());
    return true;
}

void MainScreen::showPrompt(QString const& text)
{
    UiHelpers::setTextColor(m_pUi->m_pPromptLabel, Qt::white);
    m_pUi->m_pPromptLabel->setText(text);
}

// The timer repeats: it clears the line at every period until the next
// prompt stops it.
void MainScreen::onClearPrompt()
{
    showPrompt(QString());
}

void MainScreen::onShowErrorMessage(QString const& text)
{
    UiHelpers::setTextColor(m_pUi->m_pPromptLabel, UiHelpers::getErrorColor());
    m_pUi->m_pPromptLabel->setText(text);
}

// The box ends all interaction: the keys are locked before it shows, it has
// no button, and it stays without a nested event loop.
void MainScreen::onShowFatalErrorMessage(QString const& text)
{
    FrontPanelManager::lockFrontPanelKeysForFatalError();
    if (m_pFatalErrorBox)
        delete m_pFatalErrorBox;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("m_pFatalErrorBox"));
    UiHelpers::setBlackOnGray(box);
    box->setStyleSheet(QStringLiteral("QMessageBox{ border: 1px solid black; }"));
    box->setFont(FontRepository::messageBoxFont());
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    box->setStandardButtons(QMessageBox::NoButton);
    box->setIcon(QMessageBox::Critical);
    box->setText(text);
    box->setInformativeText(language::translateToString(STR_SUPPORT_CONTACT_INFO) + QLatin1Char('\n')
                            + language::translateToString(STR_SUPPORT_CONTACT_LINK));
    box->setWindowModality(Qt::WindowModal);
    m_pFatalErrorBox = box;
    box->show();
}

// A press shows its click for 100 ms before the key acts; presses meanwhile
// are ignored.
void MainScreen::onSoftkeySelect(int softkeyIndex)
{
    if (m_isSoftkeyBusy)
        return;
    m_selectedSoftkey = softkeyIndex;
    m_isSoftkeyBusy = true;
    if (softkeyIndex >= 0 && softkeyIndex < SOFTKEY_COUNT)
        m_softkeyButtons.at(std::size_t(softkeyIndex))->animateClick(SOFTKEY_CLICK_MS);
    QTimer::singleShot(SOFTKEY_CLICK_MS, this, &MainScreen::onSoftkeyRelease);
}

void MainScreen::onSoftkeyRelease()
{
    m_isSoftkeyBusy = false;
    PromptEvent::clearPrompt();
    m_pSoftkeyManager->onItemAction(m_selectedSoftkey);
}

// Until the navigation between functions and setup areas exists, Back only
// leaves a level that was entered with a history entry.
void MainScreen::onBack()
{
    if (m_pSoftkeyManager->historySize() > 1)
        m_pSoftkeyManager->onMenuBack();
}

void MainScreen::onRemoteControl(bool isLockedOut)
{
    m_pSoftkeyManager->remoteMenuActivated(true, isLockedOut);
    if (m_pFunctionManager == nullptr)
        return;
    auto* pAction = new (std::nothrow) RemoteRestoreFunctionAction;
    if (pAction != nullptr)
        emit m_pFunctionManager->localAction(pAction);
}

void MainScreen::onLocalControl()
{
    m_pSoftkeyManager->remoteMenuActivated(false, false);
    if (m_pFunctionManager != nullptr) {
        if (PrimaryOperation* pOperation = m_pFunctionManager->activePrimaryOperation())
            pOperation->refreshUserInterface();
    }
}

void MainScreen::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    m_currentPrimaryFunction = fn;
    onShowShrunkenMeasurements(false);
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->resetSecondary();
    PromptEvent::clearPrompt();
    if (fn != FunctionManager::FN_ADJUST && fn != FunctionManager::FN_SELF_TEST)
        hideBreadCrumbTitle();
    setFunctionTitle(fn);
    m_pUi->m_pPromptLabel->clear();

    if (m_pFunctionOverlay == nullptr)
        return;
    switch (fn) {
    case FunctionManager::FN_DIGITIZE: {
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showDigitize();
        DigitizeOperation* pDigitize = DigitizeOperation::instance();
        const bool hasData = pDigitize != nullptr && pDigitize->isDigitizeDataAvailable();
        PromptEvent::postPrompt(hasData ? STR_DIGITIZE_ACQUISITION_COMPLETED : STR_PRESS_TRIG_KEY, 0);
        break;
    }
    case FunctionManager::FN_DCI_SHUNT:
    case FunctionManager::FN_ACI_SHUNT:
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showGenericFunction();
        showShuntTitle();
        break;
    case FunctionManager::FN_RF_POWER:
        showOverlay(RF_POWER_OVERLAY);
        break;
    case FunctionManager::FN_ADJUST:
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showAdjust();
        break;
    default:
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showGenericFunction();
        break;
    }
}

void MainScreen::setFunctionTitle(FunctionManager::FUNCTION fn)
{
    QLabel* label = m_pUi->m_pFunctionLabel;
    const QString title = fn == FunctionManager::FN_NONE ? QString() : FunctionManager::translatedPrimaryTitle(fn);
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideMiddle, label->width()));
}

void MainScreen::showBreadcrumb(QVector<INTERNATIONAL_STRING> const& path)
{
    m_breadcrumb.setBreadcrumbTitle(path);
    showBreadCrumbTitle(m_breadcrumb.formattedTitle());
}

void MainScreen::showBreadCrumbTitle(QString const& title)
{
    m_currentTitle = title;
    m_isBreadcrumbPathShown = true;
    QLabel* label = m_pUi->m_pBreadCrumb;
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideLeft, label->width()));
    label->show();
}

void MainScreen::onUpdateScreenTitle(QString const& title)
{
    m_currentTitle = title;
    m_isBreadcrumbPathShown = false;
    QLabel* label = m_pUi->m_pBreadCrumb;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setText(title);
    label->show();
}

void MainScreen::hideBreadCrumbTitle()
{
    m_currentTitle.clear();
    m_isBreadcrumbPathShown = false;
    m_pUi->m_pBreadCrumb->clear();
    m_pUi->m_pBreadCrumb->hide();
}

void MainScreen::onInputRoutingChanged(QString const& text)
{
    m_pUi->m_pInputText->setText(text);
}

void MainScreen::onAdjustActiveStoreChanged(INTERNATIONAL_STRING id)
{
    m_pUi->m_pCalibrationLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pUi->m_pCalibrationLabel->setText(language::translateToString(id));
}

// The shunt functions show the selected shunt as the screen title.
void MainScreen::showShuntTitle()
{
    if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
        onUpdateScreenTitle(pShunts->selectedShuntDescription());
}

void MainScreen::onShuntPropertiesChanged(QString const& text)
{
    onUpdateScreenTitle(text);
}

// Only the title line shown is translated again: a hidden breadcrumb stays
// hidden rather than showing the last menu path over a measurement.
void MainScreen::onLanguageChanged()
{
    if (m_isBreadcrumbPathShown)
        showBreadCrumbTitle(m_breadcrumb.formattedTitle());
    else if (!m_currentTitle.isEmpty() && isShuntFunction(m_currentPrimaryFunction))
        showShuntTitle();
    setFunctionTitle(m_currentPrimaryFunction);
    if (!PromptEvent::isPromptEmpty())
        PromptEvent::refreshPrompt();
}

void MainScreen::onShowShrunkenMeasurements(bool isEnabled)
{
    if (isEnabled) {
        m_pUi->m_pShrunkPrimaryReading->show();
        if (m_isSecondaryReadingVisible)
            m_pUi->m_pShrunkSecondaryReading->show();
        else
            m_pUi->m_pShrunkSecondaryReading->clear();
    } else {
        m_pUi->m_pShrunkPrimaryReading->clear();
        m_pUi->m_pShrunkSecondaryReading->clear();
    }
    m_isShrunkenShown = isEnabled;
}

void MainScreen::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS, QString valueString,
                                                  NumericUnit unit)
{
    if (m_isShrunkenShown)
        m_pUi->m_pShrunkPrimaryReading->setText(formatReading(valueString, unit));
}

void MainScreen::onSecondaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS, QString valueString,
                                                    NumericUnit unit)
{
    if (m_isShrunkenShown)
        m_pUi->m_pShrunkSecondaryReading->setText(formatReading(valueString, unit));
}

QString MainScreen::formatReading(QString const& value, NumericUnit const& unit)
{
    if (unit.isEngineering())
        return value + unit.asPrefixedExponentString() + QLatin1Char(' ') + unit.asString();
    return value + QLatin1Char(' ') + unit.asPrefixedString();
}

void MainScreen::setShrunkPrimaryAndSecondaryReading()
{
    const QString blank(QLatin1Char(' '));
    if (currentOverlay() != FUNCTION_OVERLAY || m_pFunctionOverlay == nullptr) {
        setShrunkPrimaryReading(blank);
        setShrunkSecondaryReading(blank);
        return;
    }
    const FunctionManager::FUNCTION fn = m_currentPrimaryFunction;
    setShrunkPrimaryReading(m_pFunctionOverlay->primaryReadingAsText(fn) + blank
                            + m_pFunctionOverlay->primaryReadingUnitAsText(fn));
    setShrunkSecondaryReading(m_pFunctionOverlay->secondaryReadingAsText(fn) + blank
                              + m_pFunctionOverlay->secondaryReadingUnitAsText(fn));
}

void MainScreen::reset()
{
    setShrunkPrimaryReading(QString());
    setShrunkSecondaryReading(QString());
}

void MainScreen::setShrunkPrimaryReading(QString const& text)
{
    m_pUi->m_pShrunkPrimaryReading->setText(text);
}

void MainScreen::setShrunkSecondaryReading(QString const& text)
{
    m_pUi->m_pShrunkSecondaryReading->setText(text);
}

} // namespace Kestrune
