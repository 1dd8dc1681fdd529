/*
 * Runs the instrument's main page: function title, stacked overlays, five soft keys, shrunken
 * readings and prompt line. Function changes arrive as signals from the function manager;
 * onPrimaryFunction() and onSecondaryFunction() clear what the previous page left and then choose
 * overlay, title and menu. Keys come through FrontPanelEvents, prompts as Qt events, errors
 * through InstrumentException. The constructor prepares enough to show errors, while initialize()
 * builds the overlays and links the other singletons, so it must run before function pages can
 * appear. The current function, the title and the shrunken flag are shared by the handlers.
 */
#include "MainScreen.h"

#include "AnalyzeOperation.h"
#include "BackNavigation.h"
#include "EntryMessage.h"
#include "Errors.h"
#include "FontRepository.h"
#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "InputsOperation.h"
#include "InstrumentException.h"
#include "IoManager.h"
#include "PrimaryFunctionStatus.h"
#include "PromptEvent.h"
#include "RemoteRestoreFunctionAction.h"
#include "ScreenTests.h"
#include "UiEditManager.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "language/Language.h"
#include "overlays/FunctionOverlay.h"
#include "overlays/InputsOverlay.h"
#include "overlays/RfPowerOverlay.h"
#include "overlays/SetupOverlay.h"
#include "primary/AdjustOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/SelfTestOperation.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/ShuntPropertyList.h"
#include "softkeys/MenuManager.h"
#include "softkeys/RemoteMenus.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"
#include "ui_MainScreen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <new>

namespace Kestrune {

namespace {

// Set once the constructor has built the widgets and cleared in the destructor, so instance()
// answers null outside that span and callers have to test for it.
MainScreen* s_pInstance = nullptr;
// Made on first use and kept; a guarded pointer, since the screen that owns
// it can go first.
QPointer<QMessageBox> s_pDowngradeBox;

const QColor WINDOW_TEXT(187, 189, 191);
const QColor CALIBRATION_TEXT(42, 159, 170);

bool isShuntFunction(FunctionManager::FUNCTION fn)
{
    return fn == FunctionManager::FN_DCI_SHUNT || fn == FunctionManager::FN_ACI_SHUNT;
}

// A text wider than the prompt line is drawn smaller rather than cut off at
// both ends: a refusal's limits must be read whole.
QFont fittedFont(QFont font, QString const& text, int width)
{
    // Starting from the screen's 13 pixel font, at most four steps are taken: 12, 11, 10 and 9. At
    // 9 the loop ends even if the text is still too wide.
    constexpr int SMALLEST_PIXEL_SIZE = 9;
    while (font.pixelSize() > SMALLEST_PIXEL_SIZE && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

// The menu manager is handed the soft-key manager, so that one has to be constructed first. The
// timer, the soft-key manager and the screen tests are children of this widget and are deleted
// with it; the others are held by smart pointers.
MainScreen::MainScreen(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pPromptTimer(new QTimer(this))
    , m_pSoftkeyManager(new SoftkeyManager(this))
    , m_pScreenTests(new ScreenTests(this))
    , m_pMenuManager(std::make_unique<MenuManager>(m_pSoftkeyManager))
    , m_pPrimaryFunctionStatus(std::make_unique<PrimaryFunctionStatus>())
    , m_pUi(std::make_unique<Ui_MainScreen>())
{
    // Creates the labels, frames and buttons behind m_pUi, so it comes before any line that styles
    // or collects them.
    m_pUi->setupUi(this);
    s_pInstance = this;
    m_pPromptTimer->setObjectName(QStringLiteral("m_pPromptTimer"));
    m_pPromptTimer->setSingleShot(false);
    connect(m_pPromptTimer, &QTimer::timeout, this, &MainScreen::onClearPrompt, Qt::QueuedConnection);

    // Without this a plain child widget would not paint the black Window colour set in the palette
    // below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, WINDOW_TEXT);
    setPalette(palette);
    // Inherited by child widgets that set no font of their own, and also the full size from which
    // showPrompt() starts fitting a text.
    setFont(FontRepository::boldLabelFont());
    m_pUi->m_pInputText->setFont(FontRepository::labelFont());
    UiHelpers::setTextColor(m_pUi->m_pInputText, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pCalibrationLabel, CALIBRATION_TEXT);
    UiHelpers::setTextColor(m_pUi->m_pFunctionLabel, UiHelpers::getQuarlYellowColor());
    UiHelpers::setTextColor(m_pUi->m_pShrunkPrimaryReading, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pShrunkSecondaryReading, Qt::white);
    UiHelpers::setTextColor(m_pUi->m_pPromptLabel, Qt::white);
    // Mouse events pass through the screen and its children; the page is worked by keys.
    setAttribute(Qt::WA_TransparentForMouseEvents);

    hideBreadCrumbTitle();
    // The array order is the key order: F1 arrives as index 0 and animates the first button, F5 as
    // index 4 and the fifth.
    m_softkeyButtons = {m_pUi->m_SoftkeyPushButton_1, m_pUi->m_SoftkeyPushButton_2, m_pUi->m_SoftkeyPushButton_3,
                        m_pUi->m_SoftkeyPushButton_4, m_pUi->m_SoftkeyPushButton_5};
    // Errors go to the screen from its creation: fatal ones queued before the
    // display was ready are shown as soon as the UI manager releases them.
    InstrumentException::attach(this);
    connect(m_pScreenTests, &ScreenTests::selfTestKeyChanged, this, &MainScreen::selfTestKeyChanged);
}

MainScreen::~MainScreen()
{
    // The menu manager goes first, while the soft-key manager it was given still exists: that one
    // is a child and is deleted only in the base class destructor, after this body has ended.
    m_pMenuManager.reset();
    releaseRemoteMenus();
    PromptEvent::detach();
    InstrumentException::detach();
    s_pInstance = nullptr;
}

MainScreen* MainScreen::instance()
{
    return s_pInstance;
}

// Links the screen to the singletons that exist at the time of the call. One that is missing is
// passed over without an error, and nothing in here tries again later, so the operations should
// have been created beforehand.
void MainScreen::initialize()
{
    PromptEvent::attach(this);
    m_pFunctionManager = FunctionManager::instance();
    m_pUiManager = UiManager::instance();

    // Precedes the function manager's connections: onPrimaryFunction() stops halfway as long as
    // there is no function overlay, and would then show a title without a page or menu.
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
        // Queued, so the icon is updated from the event loop and not in the middle of the I/O
        // manager's emit.
        connect(pIo, &IoManager::readingComplete, m_pUi->m_pMeasurementIcon,
                &CustomWidget::MeasurementIndicator::onBlinkReady, Qt::QueuedConnection);
        connect(pIo, &IoManager::triggerStateChange, m_pUi->m_pMeasurementIcon,
                &CustomWidget::MeasurementIndicator::onTriggerStateChange, Qt::QueuedConnection);
    }
    if (m_pFunctionManager != nullptr) {
        // UniqueConnection keeps a repeated call from linking the slot twice, which would rebuild
        // the page twice for a single function change.
        connect(m_pFunctionManager, &FunctionManager::primaryFunctionChanged, this, &MainScreen::onPrimaryFunction,
                Qt::UniqueConnection);
        connect(m_pFunctionManager, &FunctionManager::secondaryFunctionChanged, this,
                &MainScreen::onSecondaryFunction, Qt::UniqueConnection);
    }
    if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
        connect(pShunts, &ShuntPropertyList::propertiesChanged, this, &MainScreen::onShuntPropertiesChanged);
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &MainScreen::onLanguageChanged);
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::terminalsSettingChanged, this, &MainScreen::onInputRoutingChanged);
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance()) {
        connect(pSelfTest, &SelfTestOperation::displayTestRequested, this, [this] {
            setupDisplayTests();
            startDisplayTest();
        }, Qt::UniqueConnection);
        connect(pSelfTest, &SelfTestOperation::keyboardTestRequested, this, &MainScreen::startKeyboardTest,
                Qt::UniqueConnection);
    }
    if (AdjustOperation* pAdjust = AdjustOperation::instance()) {
        // Queued, so the adjustment has finished the step that sent the notice before the screen
        // replaces the menu.
        connect(pAdjust, &AdjustOperation::certifiedAdjustmentReady, this,
                &MainScreen::onShowCertifiedAdjustmentScreen, Qt::QueuedConnection);
        connect(pAdjust, &AdjustOperation::adjustActiveStoreChanged, this, &MainScreen::onAdjustActiveStoreChanged,
                Qt::UniqueConnection);
    }
    connect(m_pMenuManager.get(), &MenuManager::certifiedStoresAdjustmentSelected, this,
            &MainScreen::onCertifiedStoresAdjustmentSettings, Qt::QueuedConnection);
    // The soft-key manager gets the layout of its frame before the menu manager is initialized, so
    // menus have a place for their keys from the start.
    m_pSoftkeyManager->setLayout(softkeyLayout());
    m_pMenuManager->initialize();
    m_pPrimaryFunctionStatus->initialize();
    setFocus();
}

void MainScreen::initializeOverlays()
{
    m_pFunctionOverlay = new FunctionOverlay(m_pPrimaryFunctionStatus.get());
    m_pFunctionOverlay->initialize();
    m_pOverlayStack = new QStackedWidget(this);
    m_pOverlayStack->setObjectName(QStringLiteral("m_pOverlayStack"));
    // The order of these calls fixes the stack indexes: function 0, setup 1, inputs 2, RF power 3.
    // The overlay constants passed to showOverlay() have to agree with it. The stack becomes the
    // owner of each page added.
    m_pOverlayStack->addWidget(m_pFunctionOverlay);
    m_pOverlayStack->addWidget(new SetupOverlay);
    m_pOverlayStack->addWidget(new InputsOverlay);
    RfPowerOperation* pRfPower = RfPowerOperation::instance();
    // Without an RF power operation the overlay is still created, with a null adapter, so the
    // indexes of the stack do not depend on the operation's presence.
    m_pRfPowerOverlay =
        new RfPowerOverlay(pRfPower != nullptr ? pRfPower->settingsAdapter() : nullptr, m_pSoftkeyManager);
    m_pOverlayStack->addWidget(m_pRfPowerOverlay);
    m_pOverlayStack->setCurrentIndex(FUNCTION_OVERLAY);
    setOverlayLayout(m_pOverlayStack);
}

void MainScreen::setOverlayLayout(QWidget* widget)
{
    // Constructing the layout with the frame installs it there. A widget accepts just one layout,
    // so this is to be called once per frame.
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

void MainScreen::setupDisplayTests()
{
    m_pScreenTests->setupDisplayTests();
}

void MainScreen::startDisplayTest()
{
    m_pScreenTests->startDisplayTest();
}

void MainScreen::startKeyboardTest()
{
    m_pScreenTests->startKeyboardTest();
}

// Null until the downgrade question has been asked for the first time, and again once the screen
// has deleted the box as its child.
QMessageBox* MainScreen::downgradeMessageBox()
{
    return s_pDowngradeBox;
}

// Shown window-modal without a nested event loop: the downgrade menu's soft
// keys answer it, and they must not run inside a loop the box itself holds.
void MainScreen::onDowngradeModel()
{
    if (!s_pDowngradeBox)
        s_pDowngradeBox = new QMessageBox(this);
    QMessageBox* box = s_pDowngradeBox;
    // First: the box's modality sets its window flags afresh.
    box->setWindowModality(Qt::WindowModal);
    UiHelpers::setBlackOnGray(box);
    box->setStyleSheet(QStringLiteral("QMessageBox{ border: 1px solid black; }"));
    box->setFont(FontRepository::messageBoxFont());
    // Changing window flags hides a widget that is already visible, so show() has to stay the last
    // step, also when the kept box is used again.
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    box->setStandardButtons(QMessageBox::NoButton);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Downgrading unit"));
    box->setInformativeText(QStringLiteral("This action is irreversible.\nDo you wish to continue?"));
    box->show();
}

void MainScreen::onHideDowngradeMessage()
{
    // BACK calls this at each press, whether or not the question was ever asked, hence the test.
    if (s_pDowngradeBox)
        s_pDowngradeBox->hide();
}

int MainScreen::currentOverlay() const
{
    // Before the stack exists the function overlay is reported, which is also the page it starts
    // with.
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
    // Tests the label's own hidden state; isVisible() would also be false whenever the screen
    // around it is not on display.
    return !m_pUi->m_pBreadCrumb->isHidden();
}

bool MainScreen::event(QEvent* event)
{
    // Prompts reach the page as events; whatever is not a prompt keeps the normal widget handling.
    if (PromptEvent::isEvent(event))
        return onPromptEvent(event);
    return QWidget::event(event);
}

bool MainScreen::onPromptEvent(QEvent* event)
{
    event->accept();
    auto* prompt = static_cast<PromptEvent*>(event);
    // Stopped before the new text is written, so a period left over from the previous prompt does
    // not cut the new one short.
    m_pPromptTimer->stop();
    showPrompt(prompt->text(), Qt::white);
    // A timeout of 0 leaves the text until something replaces it, as with the digitize prompts;
    // the math refusal's 2000 starts the timer for two seconds.
    if (prompt->timeout() > 0)
        m_pPromptTimer->start(prompt->timeout());
    return true;
}

void MainScreen::showPrompt(QString const& text, QColor const& colour)
{
    QLabel* line = m_pUi->m_pPromptLabel;
    UiHelpers::setTextColor(line, colour);
    // The fit starts from the screen's font and not the label's, so a short prompt after a long
    // one returns to full size. The minimum width stands in while the label has not yet been laid
    // out to its real width.
    line->setFont(fittedFont(font(), text, std::max(line->width(), line->minimumWidth())));
    line->setText(text);
}

// The timer repeats: it clears the line at every period until the next
// prompt stops it.
void MainScreen::onClearPrompt()
{
    showPrompt(QString(), Qt::white);
}

void MainScreen::onShowErrorMessage(QString const& text)
{
    showPrompt(text, UiHelpers::getErrorColor());
}

// The box ends all interaction: the keys are locked before it shows, it has
// no button, and it stays without a nested event loop.
void MainScreen::onShowFatalErrorMessage(QString const& text)
{
    FrontPanelManager::lockFrontPanelKeysForFatalError();
    // A further fatal error replaces the box, so one box with the latest text remains instead of a
    // pile.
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

// A press shows its click for 100 ms before the key acts; soft-key presses
// meanwhile are ignored, the other keys wait for the page it opens.
void MainScreen::onSoftkeySelect(int softkeyIndex)
{
    if (m_isSoftkeyBusy)
        return;
    // Remembered because the action runs later, in onSoftkeyRelease(), which gets no argument from
    // the timer.
    m_selectedSoftkey = softkeyIndex;
    m_isSoftkeyBusy = true;
    // Paired with releaseHeldKeys() in onSoftkeyRelease(); an early return between the two would
    // leave the keys held.
    if (FrontPanelManager* pPanel = FrontPanelManager::instance())
        pPanel->holdKeys();
    // An index outside the five buttons gets no animation, yet still goes on to the soft-key
    // manager after the same delay.
    if (softkeyIndex >= 0 && softkeyIndex < SOFTKEY_COUNT)
        m_softkeyButtons.at(std::size_t(softkeyIndex))->animateClick(SOFTKEY_CLICK_MS);
    QTimer::singleShot(SOFTKEY_CLICK_MS, this, &MainScreen::onSoftkeyRelease);
}

void MainScreen::onSoftkeyRelease()
{
    // The order matters here. The old prompt is cleared before the action so that a prompt posted
    // by the action survives, and the held keys are let go after it so that they act on the page
    // it opened.
    m_isSoftkeyBusy = false;
    // The refusal of an entry the press wrote stays until the next key.
    if (!EntryMessage::isOutlastingEntry())
        PromptEvent::clearPrompt();
    m_pSoftkeyManager->onItemAction(m_selectedSoftkey);
    if (FrontPanelManager* pPanel = FrontPanelManager::instance())
        pPanel->releaseHeldKeys();
}

void MainScreen::onBack()
{
    // The downgrade question is withdrawn first, so it cannot remain above a page that BACK has
    // already left.
    onHideDowngradeMessage();
    try {
        goBack();
        // The overlay is asked for after goBack(), so the page arrived at is refreshed and not the
        // one just left.
        if (currentOverlay() == FUNCTION_OVERLAY && m_pFunctionOverlay != nullptr)
            m_pFunctionOverlay->updateAfterBack();
        else if (currentOverlay() == RF_POWER_OVERLAY && m_pRfPowerOverlay != nullptr)
            m_pRfPowerOverlay->updateAfterBack();
    } catch (std::exception const& exception) {
        // Exceptions end here and are posted as errors, since Qt does not support throwing out of
        // a slot through its signal dispatch.
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
}

// Gathers what the choice of a back step depends on. Where the function manager or the self-test
// is missing, the fields concerned keep the defaults of BackState.
BackState MainScreen::backState() const
{
    BackState state;
    state.historySize = m_pSoftkeyManager->historySize();
    state.primary = m_currentPrimaryFunction;
    if (m_pFunctionManager != nullptr)
        state.secondary = m_pFunctionManager->activeSecondaryFunction();
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance()) {
        state.isCustomerRunTestInProgress = pSelfTest->isCustomerRunTestInProgress();
        state.isFactoryRunTestInProgress = pSelfTest->isFactoryRunTestInProgress();
    }
    state.isCalibrationSelectionMenu = m_pSoftkeyManager->isMenuEqual(&MenuManager::calibrationSelectionMenu);
    return state;
}

void MainScreen::goBack()
{
    // Taken once, before anything moves: the steps below change the function, the secondary area
    // and the menu history, so reading these again halfway would mix old and new state.
    const BackState state = backState();
    const BackAction action = backAction(state);
    // Before the power-on has made the function manager only menu levels
    // can be left.
    if (m_pFunctionManager == nullptr) {
        if (action == BackAction::MENU_BACK || action == BackAction::ADJUST_MENU_BACK)
            m_pSoftkeyManager->onMenuBack();
        return;
    }
    switch (action) {
    case BackAction::NOTHING:
        break;
    case BackAction::LAST_FUNCTION_THEN_SETUP:
        // The primary function has to change first. Its handler resets the secondary area, so
        // setup activated earlier would be closed again at once.
        m_pFunctionManager->gotoLastPrimaryFunction();
        m_pFunctionManager->activateSecondaryOperation(FunctionManager::SUB_FN_SETUP);
        break;
    case BackAction::LAST_FUNCTION:
        m_pFunctionManager->gotoLastPrimaryFunction();
        break;
    case BackAction::PRIMARY_ROOT:
        // The handler is called directly because the function itself stays the same; running it
        // again rebuilds the first page.
        onPrimaryFunction(state.primary);
        break;
    case BackAction::SECONDARY_ROOT:
        onSecondaryFunction(state.secondary);
        break;
    case BackAction::CALIBRATION_SELECTION:
        // Closes the setup area and brings back the full-size page before the calibration choice
        // is requested, so the menu that follows does not stand beside shrunken readings.
        m_pFunctionManager->resetSecondary();
        showOverlay(FUNCTION_OVERLAY);
        onShowShrunkenMeasurements(false);
        if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
            emit pSetup->adjustPasscodeModel()->calibrationSelectOptionRequested();
        break;
    case BackAction::ADJUST_MENU_BACK:
        // The same clearing as for the calibration choice, but the previous menu level is then
        // restored from the history.
        m_pFunctionManager->resetSecondary();
        showOverlay(FUNCTION_OVERLAY);
        onShowShrunkenMeasurements(false);
        m_pSoftkeyManager->onMenuBack();
        break;
    case BackAction::MENU_BACK:
        m_pSoftkeyManager->onMenuBack();
        break;
    }
}

void MainScreen::onRemoteControl(bool isLockedOut)
{
    m_pSoftkeyManager->remoteMenuActivated(true, isLockedOut);
    if (m_pFunctionManager == nullptr)
        return;
    // If the allocation fails the action is simply left out; the remote menu has been activated by
    // then and is not affected.
    auto* pAction = new (std::nothrow) RemoteRestoreFunctionAction;
    if (pAction != nullptr)
        emit m_pFunctionManager->localAction(pAction);
}

void MainScreen::onLocalControl()
{
    m_pSoftkeyManager->remoteMenuActivated(false, false);
    if (m_pFunctionManager != nullptr) {
        // The operation redraws its state on return to local control; with no active operation
        // just the menu changes.
        if (PrimaryOperation* pOperation = m_pFunctionManager->activePrimaryOperation())
            pOperation->refreshUserInterface();
    }
}

void MainScreen::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    // Ends the wait of a soft-key click as well, so the keys of the new page respond without
    // waiting for the timer.
    m_isSoftkeyBusy = false;
    // Leaving the page abandons the entry open on it, as BACK does, and
    // the refusal that ended the last one.
    UiEditManager::instance()->endEdit();
    EntryMessage::dismiss();
    // Stored before the calls below, because handlers they set off, such as
    // showActiveFunctionOverlay(), read the member and not the argument.
    m_currentPrimaryFunction = fn;
    onShowShrunkenMeasurements(false);
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->resetSecondary();
    PromptEvent::clearPrompt();
    // Adjustment and self-test keep the breadcrumb, and further down the menu history too, so the
    // path that led into them stays on screen and BACK can retrace it.
    if (fn != FunctionManager::FN_ADJUST && fn != FunctionManager::FN_SELF_TEST)
        hideBreadCrumbTitle();
    setFunctionTitle(fn);
    m_pUi->m_pPromptLabel->clear();
    updateRfPowerTitleLink(fn);

    // Reached with no overlay when the function changes before initialize(): title and prompt are
    // up to date by then, and the page and menu are left out.
    if (m_pFunctionOverlay == nullptr)
        return;
    switch (fn) {
    case FunctionManager::FN_DIGITIZE: {
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showDigitize();
        DigitizeOperation* pDigitize = DigitizeOperation::instance();
        const bool hasData = pDigitize != nullptr && pDigitize->isDigitizeDataAvailable();
        // Posted after the prompt line was cleared above, or it would be wiped. Captured data
        // gives the completion text, no data or no operation the request to press the trigger key;
        // 0 lets either stand.
        PromptEvent::postPrompt(hasData ? STR_DIGITIZE_ACQUISITION_COMPLETED : STR_PRESS_TRIG_KEY, 0);
        break;
    }
    case FunctionManager::FN_DCI_SHUNT:
    case FunctionManager::FN_ACI_SHUNT:
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showGenericFunction();
        // Written after the breadcrumb was hidden, because the shunt description uses the same
        // label.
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
    m_pMenuManager->showFunction(fn);
    if (fn != FunctionManager::FN_ADJUST && fn != FunctionManager::FN_SELF_TEST)
        m_pSoftkeyManager->resetMenuHistory();
}

// RF power sends its title only while it is the function: a late title
// would overwrite another screen's.
void MainScreen::updateRfPowerTitleLink(FunctionManager::FUNCTION fn)
{
    RfPowerOperation* pRfPower = RfPowerOperation::instance();
    if (fn != FunctionManager::FN_RF_POWER || pRfPower == nullptr) {
        // Harmless when no link was made. The handle is emptied afterwards so that the next entry
        // into RF power connects again.
        disconnect(m_rfPowerTitleLink);
        m_rfPowerTitleLink = {};
    } else if (!m_rfPowerTitleLink) {
        m_rfPowerTitleLink = connect(pRfPower, &RfPowerOperation::updateScreenTitle, this,
                                     &MainScreen::onUpdateScreenTitle);
    }
}

// How each setup area is entered. Shrunken texts are filled before the
// overlay changes, so they are those of the overlay shown until then.
struct MainScreen::SetupEntry {
    enum OVERLAY_CHANGE { UNCHANGED, ACTIVE_FUNCTION, SETUP, INPUTS };
    // KEEP leaves the shrunken readings as they are, OFF clears them because the overlay shows the
    // full-size ones, and ON shows them beside a setup page.
    enum SHRUNKEN { KEEP, OFF, ON };
    bool fillsShrunkenTexts;
    OVERLAY_CHANGE overlay;
    INTERNATIONAL_STRING breadcrumb; // STR_NULL keeps the title line
    void (MenuManager::*showMenu)();
    SHRUNKEN shrunken;
};

namespace {

using Entry = MainScreen::SetupEntry;

} // namespace

// Carries out one entry in a fixed order: readings copied, menu shown, overlay changed, title
// written, shrunken readings switched. Zero, for example, copies nothing, shows its menu over the
// active function's overlay, writes its title and clears the shrunken readings.
void MainScreen::enterSetup(SetupEntry const& entry)
{
    if (entry.fillsShrunkenTexts)
        setShrunkPrimaryAndSecondaryReading();
    (m_pMenuManager.get()->*entry.showMenu)();
    switch (entry.overlay) {
    case SetupEntry::UNCHANGED:
        break;
    case SetupEntry::ACTIVE_FUNCTION:
        showActiveFunctionOverlay();
        break;
    case SetupEntry::SETUP:
        showOverlay(SETUP_OVERLAY);
        break;
    case SetupEntry::INPUTS:
        showOverlay(INPUTS_OVERLAY);
        break;
    }
    if (entry.breadcrumb != STR_NULL)
        showBreadcrumb({entry.breadcrumb});
    if (entry.shrunken != SetupEntry::KEEP)
        onShowShrunkenMeasurements(entry.shrunken == SetupEntry::ON);
}

void MainScreen::showActiveFunctionOverlay()
{
    // RF power has an overlay of its own, so the function overlay needs no preparation and the
    // method ends early.
    if (m_currentPrimaryFunction == FunctionManager::FN_RF_POWER) {
        showOverlay(RF_POWER_OVERLAY);
        return;
    }
    showOverlay(FUNCTION_OVERLAY);
    if (m_currentPrimaryFunction == FunctionManager::FN_DIGITIZE)
        m_pFunctionOverlay->showDigitize();
    else
        m_pFunctionOverlay->showGenericFunction();
}

// Reached by the function manager's signal, by BACK and by a repeated area key, so it must give
// the same first page from any starting point. It therefore clears entry, title and prompt before
// the area is chosen.
void MainScreen::onSecondaryFunction(FunctionManager::SUB_FUNCTION sub)
{
    m_isSoftkeyBusy = false;
    UiEditManager::instance()->endEdit();
    EntryMessage::dismiss();
    hideBreadCrumbTitle();
    PromptEvent::clearPrompt();
    setFunctionTitle(m_currentPrimaryFunction);
    const bool isAdjust = m_currentPrimaryFunction == FunctionManager::FN_ADJUST;
    // During adjustment the menu stays open and its history is kept, here and after the switch,
    // since the adjustment steps still need the way back.
    if (!isAdjust)
        m_pSoftkeyManager->closeMenu();
    switch (sub) {
    case FunctionManager::SUB_FN_INPUTS:
        onInputsSetup();
        break;
    case FunctionManager::SUB_FN_ZERO:
        onZeroSetup();
        break;
    case FunctionManager::SUB_FN_MATH:
        onMathSetup();
        break;
    case FunctionManager::SUB_FN_ANALYZE:
        onAnalyzeSetup();
        break;
    case FunctionManager::SUB_FN_SETUP:
        onInstrumentSetup();
        break;
    case FunctionManager::SUB_FN_MEMORY_SETUP:
        onMemorySetup();
        break;
    case FunctionManager::SUB_FN_TRIGGER_SETUP:
        onTriggerSetup();
        break;
    case FunctionManager::SUB_FN_FUNC:
        onMoreSetup();
        break;
    // An area without a page of its own leaves the cleared screen with just the function title.
    default:
        break;
    }
    if (!isAdjust)
        m_pSoftkeyManager->resetMenuHistory();
}

void MainScreen::onZeroSetup()
{
    enterSetup({false, Entry::ACTIVE_FUNCTION, STR_ZERO, &MenuManager::showZeroMenu, Entry::OFF});
}

// Digitize analyzes its capture straight on the charts, without statistics;
// the chart chosen brings its own keys.
void MainScreen::onAnalyzeSetup()
{
    if (m_currentPrimaryFunction == FunctionManager::FN_DIGITIZE) {
        showOverlay(FUNCTION_OVERLAY);
        m_pFunctionOverlay->showDigitize();
        if (AnalyzeOperation* pAnalyze = AnalyzeOperation::instance())
            pAnalyze->setStatisticsVisibility(false);
        m_pFunctionOverlay->onChartingSettings();
        onShowShrunkenMeasurements(false);
        return;
    }
    // The entry below brings the RF power overlay to the front; the function overlay behind it is
    // put on its generic page here, since showActiveFunctionOverlay() skips that for RF power.
    if (m_currentPrimaryFunction == FunctionManager::FN_RF_POWER)
        m_pFunctionOverlay->showGenericFunction();
    enterSetup({false, Entry::ACTIVE_FUNCTION, STR_ANALYZE, &MenuManager::showNonDigitizeAnalyzeSettings, Entry::OFF});
}

void MainScreen::onInstrumentSetup()
{
    // Both requests are made at each entry and before the menu is shown; an absent operation is
    // passed over.
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance())
        pSelfTest->getSelfTestStepsList();
    if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
        pSetup->getCalInfo(0);
    // Coming from a measurement, the readings are copied from the function overlay. Coming from
    // the inputs page there is nothing to copy, so blanks stand until the next reading arrives.
    enterSetup({true, Entry::SETUP, STR_INSTRUMENT_SETUP, &MenuManager::showSetup, Entry::ON});
}

void MainScreen::onInputsSetup()
{
    enterSetup({true, Entry::INPUTS, STR_INPUTS, &MenuManager::showInputs, Entry::ON});
}

void MainScreen::onMathSetup()
{
    // UNCHANGED leaves the overlay that is in front, and STR_NULL writes no title from here.
    enterSetup({true, Entry::UNCHANGED, STR_NULL, &MenuManager::showMathScreen, Entry::ON});
}

void MainScreen::onTriggerSetup()
{
    enterSetup({true, Entry::UNCHANGED, STR_NULL, &MenuManager::showTriggerSettings, Entry::ON});
}

void MainScreen::onMemorySetup()
{
    enterSetup({true, Entry::SETUP, STR_MEMORY_SETUP, &MenuManager::showMemorySetup, Entry::ON});
}

void MainScreen::onMoreSetup()
{
    // onSecondaryFunction() has just hidden the title line, so a shunt function needs its
    // description written again.
    if (isShuntFunction(m_currentPrimaryFunction))
        showShuntTitle();
    enterSetup({false, Entry::UNCHANGED, STR_NULL, &MenuManager::showMoreFunctions, Entry::KEEP});
}

void MainScreen::setFunctionTitle(FunctionManager::FUNCTION fn)
{
    QLabel* label = m_pUi->m_pFunctionLabel;
    const QString title = fn == FunctionManager::FN_NONE ? QString() : FunctionManager::translatedPrimaryTitle(fn);
    // The text is cut to the label's present width, with the dots in the middle so that both ends
    // of a long title remain readable.
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideMiddle, label->width()));
}

void MainScreen::showBreadcrumb(QVector<INTERNATIONAL_STRING> const& path)
{
    m_pSoftkeyManager->setShownBreadcrumb(path);
    // The path is kept as string identifiers, not as text, which lets onLanguageChanged() format
    // the same path in another language.
    m_breadcrumb.setBreadcrumbTitle(path);
    showBreadCrumbTitle(m_breadcrumb.formattedTitle());
}

void MainScreen::showBreadCrumbTitle(QString const& title)
{
    // The full title is stored while the label may hold a shortened one. Cutting at the left keeps
    // the end of the path readable.
    m_currentTitle = title;
    m_isBreadcrumbPathShown = true;
    QLabel* label = m_pUi->m_pBreadCrumb;
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideLeft, label->width()));
    label->show();
}

void MainScreen::onUpdateScreenTitle(QString const& title)
{
    // An empty path tells the soft-key manager that no breadcrumb is on the line any more; the
    // cleared flag says the same to onLanguageChanged().
    m_pSoftkeyManager->setShownBreadcrumb({});
    m_currentTitle = title;
    m_isBreadcrumbPathShown = false;
    QLabel* label = m_pUi->m_pBreadCrumb;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setText(title);
    label->show();
}

void MainScreen::hideBreadCrumbTitle()
{
    // Title and flag are reset along with the label, otherwise a change of language would bring
    // the hidden path back.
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

// The adjustment goes to its step first; the screen follows its notice.
void MainScreen::onCertifiedStoresAdjustmentSettings()
{
    if (AdjustOperation* pAdjust = AdjustOperation::instance())
        pAdjust->setAdjustDefaultStep();
}

void MainScreen::onShowCertifiedAdjustmentScreen()
{
    // Runs from the queued notice, when the adjustment is already at its step. The breadcrumb is
    // set on the item before the item joins the menu.
    const QSharedPointer<SoftkeyItemBase> item = m_pMenuManager->certifiedAdjustmentItem();
    item->setBreadcrumb({STR_INSTRUMENT_SETUP, STR_CALIBRATION, STR_ADJUSTMENT});
    m_pSoftkeyManager->addFocusableMenuItem(&MenuManager::certifiedStoresAdjustmentMenu, item, 0, 2, -1);
    item->setupHardButton(m_pSoftkeyManager);
    item->show();
    onShowShrunkenMeasurements(false);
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
    // Looked up and shortened afresh, because the translated title can have another width.
    setFunctionTitle(m_currentPrimaryFunction);
    // A prompt still on the line is refreshed too; an empty line is left empty.
    if (!PromptEvent::isPromptEmpty())
        PromptEvent::refreshPrompt();
}

void MainScreen::onShowShrunkenMeasurements(bool isEnabled)
{
    if (isEnabled) {
        m_pUi->m_pShrunkPrimaryReading->show();
        // The secondary label is shown just when the function has a secondary reading to display;
        // otherwise its old text is removed.
        if (m_isSecondaryReadingVisible)
            m_pUi->m_pShrunkSecondaryReading->show();
        else
            m_pUi->m_pShrunkSecondaryReading->clear();
    } else {
        // Switching off empties the labels and does not hide them. The flag below then stops new
        // readings from filling them again.
        m_pUi->m_pShrunkPrimaryReading->clear();
        m_pUi->m_pShrunkSecondaryReading->clear();
    }
    m_isShrunkenShown = isEnabled;
}

void MainScreen::onPrimaryFormattedReadingChanged(MeasurementStatus::MEASUREMENT_STATUS, QString valueString,
                                                  NumericUnit unit)
{
    // Readings keep arriving while the full-size display is in front; without this test the next
    // one would write into the cleared label.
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
    // An engineering unit puts the exponent directly after the number and the bare unit behind a
    // space. Otherwise the prefix belongs to the unit: 1.234 with a prefixed unit of mV gives
    // "1.234 mV".
    if (unit.isEngineering())
        return value + unit.asPrefixedExponentString() + QLatin1Char(' ') + unit.asString();
    return value + QLatin1Char(' ') + unit.asPrefixedString();
}

void MainScreen::setShrunkPrimaryAndSecondaryReading()
{
    const QString blank(QLatin1Char(' '));
    // RF power offers one reading, so the secondary text becomes a blank. The setup and inputs
    // overlays have none, and both texts become blanks.
    if (currentOverlay() == RF_POWER_OVERLAY && m_pRfPowerOverlay != nullptr) {
        setShrunkPrimaryReading(m_pRfPowerOverlay->primaryReadingAsText() + blank
                                + m_pRfPowerOverlay->primaryReadingUnitAsText());
        setShrunkSecondaryReading(blank);
        return;
    }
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

// Empties the texts and leaves the shrunken flag alone, so the next reading fills the labels again
// if they are in use.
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
