/*
 * Drives the power-on as a nested state machine and then serves as the relay between the model and
 * the display. initialize() collects the managers, builds the main screen and starts the machine.
 * The power-on state then steps through splash, I/O pending, hardware pending and hardware ready,
 * each step left on a signal from the timer, the I/O manager or the remote manager. Entering each
 * step runs a slot that does the work leading to the next signal. Once running, the slots pass
 * input, math and language changes on to the active operation.
 */
#include "UiManager.h"

#include "FrontPanelEvents.h"
#include "FunctionManager.h"
#include "InstrumentException.h"
#include "IoManager.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "RemoteManager.h"
#include "RemoteStorage.h"
#include "SecondaryOperation.h"
#include "UiEditManager.h"
#include "ViewHooks.h"
#include "WidgetStyle.h"
#include "language/Language.h"
#include "FormattedReading.h"
#include "primary/PrimaryOperation.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/TriggerSetupOperation.h"

#include <QApplication>
#include <QDebug>

namespace Kestrune {

namespace {

const QString FONT_FAMILY = QStringLiteral("DejaVu Sans");
const QString FIELD_TERMINATOR = QStringLiteral(":");

// The parent owns the state and also sets its level: a state given another state as parent becomes
// one of its nested steps. The object name serves only to identify it.
QState* namedState(QString const& name, QState* parent)
{
    auto* state = new QState(parent);
    state->setObjectName(name);
    return state;
}

// The model and the hardware reach the UI manager through this hook.
const bool s_isHooked = ViewHooks::installInstance(
    ViewHooks::UI_MANAGER, [] { return static_cast<QObject*>(UiManager::m_pInstance); });

} // namespace

// Members are initialised in the order the class declares them, so m_pPowerOnState has to stay
// declared ahead of the nested states that take it as parent. The splash starts with an empty
// pixmap; initializeSplashScreen() loads the picture.
UiManager::UiManager()
    : m_splash(QPixmap())
    , m_pStartTimer(std::make_unique<QTimer>())
    , m_pPowerOnState(namedState(QStringLiteral("powerOnState"), this))
    , m_pSplashState(namedState(QStringLiteral("splashState"), m_pPowerOnState))
    , m_pIoPendingState(namedState(QStringLiteral("ioPendingState"), m_pPowerOnState))
    , m_pHardwarePendingState(namedState(QStringLiteral("hardwarePendingState"), m_pPowerOnState))
    , m_pHardwareReadyState(namedState(QStringLiteral("hardwareReadyState"), m_pPowerOnState))
    , m_pPowerUpCompleteState(new QFinalState(m_pPowerOnState))
    , m_pRunningState(namedState(QStringLiteral("runningState"), this))
    , m_pFinalState(new QFinalState(this))
{
    m_pPowerUpCompleteState->setObjectName(QStringLiteral("powerUpCompleteState"));
    m_pFinalState->setObjectName(QStringLiteral("finalState"));
    m_pStartTimer->setInterval(SPLASH_MS);
    m_pStartTimer->setSingleShot(true);
    // Every splash text passes through this relay, so listeners can follow the start-up without
    // access to the splash itself.
    connect(&m_splash, &QSplashScreen::messageChanged, this, &UiManager::splashMessageChanged);
    initStyle();
}

UiManager::~UiManager()
{
    // The main screen is created without a parent, so it is deleted here; the pointer is null if
    // initialize() never ran. The states belong to the machine and go with it.
    delete m_pMainScreen;
    m_pStartTimer.reset();
}

void UiManager::initialize()
{
    // Fetched before the transitions are set up, because these pointers are the senders of the
    // signals that move the machine on. A manager that is null here gets no transition later.
    m_pIoManager = IoManager::instance();
    m_pFunctionManager = FunctionManager::instance();
    m_pRemoteManager = RemoteManager::instance();

    m_pMainScreen = new MainScreen;
    initializeSplashScreen();
    m_splash.show();
    m_pStartTimer->setSingleShot(true);

    // From here fatal errors reach the main screen directly; those raised so
    // far are shown now.
    InstrumentException::flushPendingFatalErrors();

    // Settings such as language and brightness apply before anything shows.
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        pLook->initialize();

    setupPowerOnStateTransitions();
    setInitialState(m_pPowerOnState);
    // The machine only enters its first state once the event loop runs, so the states need their
    // transitions and initial state by now, not their work done.
    start();
}

void UiManager::initStyle()
{
    QFont font = QApplication::font();
    font.setFamily(FONT_FAMILY);
    // A size in pixels keeps the text at the same height whatever resolution the screen reports.
    font.setPixelSize(12);
    font.setWeight(50);
    QApplication::setFont(font);
    // The application takes ownership of the style.
    QApplication::setStyle(new WidgetStyle);
}

void UiManager::initializeSplashScreen()
{
    m_splash.setPixmap(QPixmap(QStringLiteral(":assets_480x272/KestruneSplash.png")));
    // Both corners belong to a QRect, so (0, 0) to (479, 271) is 480 by 272 pixels.
    m_splash.setGeometry(QRect(QPoint(0, 0), QPoint(479, 271)));
    QFont font(FONT_FAMILY);
    font.setPointSize(8);
    m_splash.setFont(font);
}

// Lays out the whole power-on path before the machine starts. Each state gets a slot for its work
// and a transition for the signal that ends it.
void UiManager::setupPowerOnStateTransitions()
{
    showSplashMessage(STR_SETTING_UP_INTERFACE);
    m_pPowerOnState->setInitialState(m_pSplashState);

    // The overload without an argument uses the timer's own interval, so a value given to
    // setSplashDuration() beforehand takes effect.
    connect(m_pSplashState, &QState::entered, m_pStartTimer.get(), QOverload<>::of(&QTimer::start));
    m_pSplashState->addTransition(m_pStartTimer.get(), &QTimer::timeout, m_pIoPendingState);

    // Queued, so the slot runs from the event loop after the state has been entered, not in the
    // middle of the machine's step.
    connect(m_pIoPendingState, &QState::entered, this, &UiManager::onPowerOnIoPending, Qt::QueuedConnection);
    if (m_pIoManager != nullptr)
        m_pIoPendingState->addTransition(m_pIoManager, &IoManager::continueInitialization, m_pHardwarePendingState);

    connect(m_pHardwarePendingState, &QState::entered, this, &UiManager::onPowerOnHardwarePending,
            Qt::QueuedConnection);
    // Without an I/O manager this state has no way out, and the power-on stays here.
    if (m_pIoManager != nullptr) {
        m_pHardwarePendingState->addTransition(m_pIoManager, &IoManager::initializationComplete,
                                               m_pHardwareReadyState);
    }

    connect(m_pHardwareReadyState, &QState::entered, this, &UiManager::onPowerUpHardwareReady);
    if (m_pRemoteManager != nullptr) {
        m_pHardwareReadyState->addTransition(m_pRemoteManager, &RemoteManager::initializationComplete,
                                             m_pPowerUpCompleteState);
    }

    connect(m_pPowerUpCompleteState, &QState::entered, this, &UiManager::onPowerUpComplete);
    // Entering the nested final state makes the power-on state emit finished, which is what leads
    // to the running state.
    m_pPowerOnState->addTransition(m_pPowerOnState, &QState::finished, m_pRunningState);
}

// The I/O manager asks to continue once the inguard has answered its first
// model-number request; until then the splash stays, with no time limit.
void UiManager::onPowerOnIoPending()
{
    if (m_pIoManager == nullptr)
        return;
    // Two signals share this name. The I/O manager's own one brings the machine to the hardware
    // pending state; this class's one is the answer, so it is connected before the thread starts.
    connect(this, &UiManager::continueInitialization, m_pIoManager, &IoManager::onContinueInitialization);
    m_pIoManager->startThread();
}

void UiManager::onPowerOnHardwarePending()
{
    // The store is open and the serial number and versions are known before
    // any model area asks.
    if (RemoteStorage* pStorage = RemoteStorage::instance())
        pStorage->initialize();
    if (Capabilities* pCapabilities = Capabilities::m_pInstance)
        pCapabilities->initialize();
    if (m_pFunctionManager != nullptr)
        m_pFunctionManager->initialize();
    // Hands control back to the I/O manager; its initializationComplete then moves the machine on.
    emit continueInitialization();
}

// Wires model and display together before the remote side starts, so a change to remote control
// already finds the main screen listening. The state is entered once per start-up, so each
// connection is made once.
void UiManager::onPowerUpHardwareReady()
{
    if (m_pFunctionManager != nullptr) {
        connect(m_pFunctionManager, &FunctionManager::underRemoteControl, m_pMainScreen, &MainScreen::onRemoteControl);
        connect(m_pFunctionManager, &FunctionManager::underLocalControl, m_pMainScreen, &MainScreen::onLocalControl);
    }
    connect(this, &UiManager::primaryFormattedReadingChanged, m_pMainScreen,
            &MainScreen::onPrimaryFormattedReadingChanged);
    connect(this, &UiManager::secondaryFormattedReadingChanged, m_pMainScreen,
            &MainScreen::onSecondaryFormattedReadingChanged);
    if (MathOperation* pMath = MathOperation::instance())
        connect(pMath, &MathOperation::mathOperationChanged, this, &UiManager::onMathOperationChanged);
    if (InputsOperation* pInputs = InputsOperation::instance())
        connect(pInputs, &InputsOperation::inputsChanged, this, &UiManager::onInputsChanged);
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        connect(pLook, &LookAndFeel::languageChanged, this, &UiManager::onLanguageChanged);
    setupRemoteInterfaces();
}

void UiManager::setupRemoteInterfaces()
{
    showSplashMessage(STR_STARTING_REMOTE_INTERFACE);
    if (m_pRemoteManager != nullptr)
        m_pRemoteManager->startThread();
}

// Runs on entry to the nested final state, while the splash is still open. Trigger and global
// settings are refreshed to the hardware before the main screen is initialised and shown.
void UiManager::onPowerUpComplete()
{
    if (TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance())
        pTrigger->refreshHardware();
    if (GlobalSetupOperation* pGlobal = GlobalSetupOperation::instance())
        pGlobal->refreshHardware();
    m_pMainScreen->initialize();
    m_pMainScreen->show();
    m_pMainScreen->raise();
    refreshIndicators();
    // Still in time: the running state is entered only after this final state has made its parent
    // finish.
    setupRunningStateTransitions();
}

void UiManager::setupRunningStateTransitions()
{
    showSplashMessage(STR_SETTING_UP_SYSTEM);
    connect(m_pRunningState, &QState::entered, this, &UiManager::onSystemReady, Qt::QueuedConnection);
}

void UiManager::onSystemReady()
{
    if (m_pMainScreen != nullptr && m_pFunctionManager != nullptr) {
        // Function changes are unlocked first, since going to the last primary function is itself
        // such a change.
        m_pFunctionManager->unlockFunctionChanges();
        m_pFunctionManager->gotoLastPrimaryFunction();
        // The keys are connected after the last function is restored, so back and softkey requests
        // reach the edit manager only from then on.
        if (FrontPanelEvents* pKeys = FrontPanelEvents::m_pInstance) {
            connect(pKeys, &FrontPanelEvents::backRequested, UiEditManager::instance(), &UiEditManager::onBackSelected);
            connect(pKeys, &FrontPanelEvents::softkeyRequested, UiEditManager::instance(),
                    &UiEditManager::onSoftkeySelect);
        }
    }
    m_splash.close();
    m_pStartTimer->stop();
    // Non-fatal errors of the start-up appear only now, over the main screen.
    InstrumentException::flushPendingNonFatalErrors();
    qDebug("Power-on complete");
}

void UiManager::refreshIndicators()
{
    if (DateAndTime* pDateAndTime = DateAndTime::m_pInstance)
        emit dateChanged(pDateAndTime->formattedDate());
}

void UiManager::reset()
{
    // Callable by name at any time, so it may arrive before initialize() has made the screen.
    if (m_pMainScreen != nullptr)
        m_pMainScreen->reset();
}

// Adds the terminator to a translated label, so "Range" becomes "Range:". An empty translation
// stays empty instead of showing a lone colon.
QString UiManager::labelTitle(INTERNATIONAL_STRING id)
{
    const QString text = language::translateToString(id);
    return text.isEmpty() ? text : text + FIELD_TERMINATOR;
}

PrimaryOperation* UiManager::activePrimaryOperation() const
{
    // Asks for the instance afresh because m_pFunctionManager is null until initialize(), while
    // the slots using this method can be connected without it.
    FunctionManager* pFunctions = FunctionManager::instance();
    return pFunctions != nullptr ? pFunctions->activePrimaryOperation() : nullptr;
}

void UiManager::onMathOperationChanged()
{
    if (PrimaryOperation* pOperation = activePrimaryOperation())
        pOperation->checkForUnitOverride();
}

void UiManager::onInputsChanged(InputsOperation::INPUT_TYPE terminals)
{
    if (PrimaryOperation* pOperation = activePrimaryOperation())
        pOperation->checkSignalInputStatus(terminals);
}

// Rewrites texts from the active operation outwards: its own labels, its readings, then the
// secondary operation. The inputs come last and are refreshed even when no operation is active.
void UiManager::onLanguageChanged()
{
    if (PrimaryOperation* pOperation = activePrimaryOperation()) {
        pOperation->refreshLanguageDependentText();
        // The readings on show, held ones and placeholders too, are written
        // again with the new language's decimal point.
        if (FormattedReading* pReading = pOperation->primaryReading())
            pReading->redisplayMeasurement();
        // The secondary reading is written again only while its label is on show.
        FormattedReading* pSecondary = pOperation->secondaryReading();
        if (pSecondary != nullptr && m_pMainScreen != nullptr && m_pMainScreen->isSecondaryReadingLabelShown())
            pSecondary->redisplayMeasurement();
        // The instance needs no null check here: the active primary operation was obtained through
        // it.
        if (SecondaryOperation* pSecondary = FunctionManager::instance()->activeSecondaryOperation())
            pSecondary->refreshLanguageDependentText();
    }
    if (InputsOperation* pInputs = InputsOperation::instance())
        pInputs->refreshLanguageDependentText();
}

void UiManager::onUpdateFirmware()
{
    showSplashMessage(STR_UPDATING_FIRMWARE);
}

void UiManager::onShowFirmwareUpdatingProgress(uchar perc)
{
    // The uchar is promoted to int, so 40 is written as the digits "40" and not as a character.
    // The result is the firmware text, a blank, the number and the percentage text.
    showSplashMessage(language::translateToString(STR_UPDATING_FIRMWARE) + QLatin1Char(' ') + QString::number(perc)
                      + language::translateToString(STR_PERCENTAGE));
}

void UiManager::onFinishedUpdatingFirmware()
{
    showSplashMessage(STR_RESUMING_STARTUP);
}

void UiManager::onErrorUpdatingFirmware()
{
    showSplashMessage(STR_ERROR_UPDATING_FIRMWARE);
}

void UiManager::showSplashMessage(INTERNATIONAL_STRING id)
{
    showSplashMessage(language::translateToString(id));
}

void UiManager::showSplashMessage(QString const& message)
{
    // Showing a message makes the splash emit messageChanged, which the constructor relays as
    // splashMessageChanged.
    m_splash.showMessage(message, Qt::AlignBottom | Qt::AlignHCenter, Qt::black);
}

} // namespace Kestrune
