/*
 * Catches key presses for the whole application before the focused widget sees them and routes
 * them by modifier: plain keys become soft-key and back signals, Shift keys become select and
 * trigger signals or a primary function change, Control keys open a secondary area. Signals leave
 * the reaction to their receivers, while function changes call FunctionManager directly. The
 * singletons are looked up again at each press, so a key that comes before they exist does no
 * harm. A handler's true consumes the press; false lets it travel on to the widget.
 */
#include "FrontPanelEvents.h"

#include "EntryMessage.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "TraceEvent.h"
#include "ViewHooks.h"
#include "language/Language.h"
#include "primary/DigitizeOperation.h"

#include <QApplication>
#include <QKeyEvent>

#include <array>

namespace Kestrune {

namespace {

// The front-panel link and the operations reach the key target through this hook.
const bool s_isHooked = ViewHooks::installInstance(
    ViewHooks::FRONT_PANEL_EVENTS, [] { return static_cast<QObject*>(FrontPanelEvents::m_pInstance); });

constexpr int MATH_PROMPT_TIMEOUT_MS = 2000;

using FunctionSetter = MRESULT (FunctionManager::*)();

// The Shift keys that change the primary function, F13 to F19.
const std::array<FunctionSetter, 7> FUNCTION_KEYS = {
    &FunctionManager::setDcv,    &FunctionManager::setAcv,    &FunctionManager::setDci,
    &FunctionManager::setAci,    &FunctionManager::setOhms,   &FunctionManager::setDigitize,
    &FunctionManager::setMoreFunctions,
};

// The Control keys that open a secondary area, F25 to F31.
struct AREA_KEY {
    Qt::Key key;
    FunctionSetter open;
    // A plain function pointer, which a lambda without captures converts to; the filter is
    // therefore passed in, because most of the checks are its member functions.
    bool (*isAllowed)(FrontPanelEvents const& filter, FunctionManager::FUNCTION fn);
    INTERNATIONAL_STRING name;
};

using FN = FunctionManager::FUNCTION;
// Rows are found by comparing the key, not by position, so their order is free; FUNCTION_KEYS
// above is indexed and must keep its order.
const std::array<AREA_KEY, 7> AREA_KEYS = {{
    {Qt::Key_F25, &FunctionManager::setInputs,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isInputsAllowed(fn); }, STR_INPUTS},
    {Qt::Key_F26, &FunctionManager::setZeroOperation,
     [](FrontPanelEvents const&, FN fn) { return FunctionManager::isZeroingAllowed(fn); }, STR_ZERO},
    {Qt::Key_F27, &FunctionManager::setMath,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isMathAllowed(fn); }, STR_MATH},
    {Qt::Key_F28, &FunctionManager::setAnalyze,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isAnalyzeAllowed(fn); }, STR_ANALYZE},
    {Qt::Key_F29, &FunctionManager::setMemorySetup,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isMemorySetupAllowed(fn); }, STR_MEMORY_SETUP},
    {Qt::Key_F30, &FunctionManager::setInstrumentSetup,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isInstrumentSetupAllowed(fn); },
     STR_INSTRUMENT_SETUP},
    {Qt::Key_F31, &FunctionManager::setTriggerSetup,
     [](FrontPanelEvents const& filter, FN fn) { return filter.isTriggerSetupAllowed(fn); }, STR_TRIGGER_MODE},
}};

// Calibration adjustment and self-test keep the operator out of the setup areas; five of the six
// checks at the end build on this or on a part of it.
bool isSetupArea(FunctionManager::FUNCTION fn)
{
    return fn != FunctionManager::FN_ADJUST && fn != FunctionManager::FN_SELF_TEST;
}

} // namespace

FrontPanelEvents::FrontPanelEvents(QObject* parent)
    : QObject(parent)
{
    registerQueuedType<TraceEvent>("Kestrune::TraceEvent");
    TraceEvent::attach(this);
    // A filter on the application object sees the events of every widget in its thread. Qt drops
    // the filter by itself when this object is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

FrontPanelEvents::~FrontPanelEvents()
{
    TraceEvent::detach();
}

bool FrontPanelEvents::eventFilter(QObject* watched, QEvent* event)
{
    // Any key, a typed character included, moves on from a refusal that
    // ended its entry.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)
        EntryMessage::dismiss();
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const auto key = Qt::Key(keyEvent->key());
    bool isHandled = false;
    // The modifiers are compared as a whole, so Shift and Control held together match no case and
    // the press goes on unhandled.
    switch (keyEvent->modifiers()) {
    case Qt::NoModifier:
        isHandled = performPress(key);
        break;
    case Qt::ShiftModifier:
        isHandled = performPressWithShift(key);
        break;
    case Qt::ControlModifier:
        isHandled = performPressWithControl(key);
        break;
    default:
        break;
    }
    return isHandled || QObject::eventFilter(watched, event);
}

bool FrontPanelEvents::performPress(Qt::Key key)
{
    if (key == Qt::Key_Escape)
        return handleBackKey();
    // The index counts from zero: F1 gives 0 and F5 gives 4, the range MainScreen uses for its
    // five buttons.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F5) {
        emit softkeyRequested(key - Qt::Key_F1);
        return true;
    }
    return false;
}

bool FrontPanelEvents::handleBackKey()
{
    emit backRequested();
    return true;
}

bool FrontPanelEvents::performPressWithShift(Qt::Key key)
{
    switch (key) {
    case Qt::Key_F20:
        emit selectRequested();
        return true;
    case Qt::Key_F22:
        emit runStopTriggerEvent();
        return true;
    case Qt::Key_F23:
        emit hardButtonTriggerEvent();
        return true;
    default:
        break;
    }
    if (key < Qt::Key_F13 || key > Qt::Key_F19)
        return false;
    // The function keys are swallowed during calibration adjustment.
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    // The range check above keeps the index within the table: F13 gives 0 and setDcv, F15 gives 2
    // and setDci, F19 gives 6 and setMoreFunctions.
    if (pFunctions != nullptr && pFunctions->activePrimaryFunction() != FunctionManager::FN_ADJUST)
        (pFunctions->*FUNCTION_KEYS.at(std::size_t(key - Qt::Key_F13)))();
    return true;
}

bool FrontPanelEvents::performPressWithControl(Qt::Key key)
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    // Without a manager or an active function no area can be judged, so the key is passed on
    // rather than answered with a refusal.
    if (pFunctions == nullptr)
        return false;
    const FunctionManager::FUNCTION fn = pFunctions->activePrimaryFunction();
    if (fn == FunctionManager::FN_NONE)
        return false;
    // No secondary area opens while the digitizer acquires.
    DigitizeOperation const* pDigitize = DigitizeOperation::instance();
    if (fn == FunctionManager::FN_DIGITIZE && pDigitize != nullptr && pDigitize->dataAcquisitionInProgress())
        return false;
    for (AREA_KEY const& area : AREA_KEYS) {
        if (area.key != key)
            continue;
        if (area.isAllowed(*this, fn)) {
            // Pressed again inside its own area, the key goes back to the
            // area's first page.
            MainScreen* pScreen = MainScreen::instance();
            // Opening an area already open reports MR_NO_CHANGE, and no change signal can then be
            // counted on; the screen's handler is called directly to rebuild the first page.
            if ((pFunctions->*area.open)() == MR_NO_CHANGE && pScreen != nullptr)
                pScreen->onSecondaryFunction(pFunctions->activeSecondaryFunction());
            return true;
        }
        const QString text = language::translateToString(area.name) + QStringLiteral(": ")
            + language::translateToString(STR_OPERATION_NOT_ALLOWED);
        // The refusal for math is timed, 2000 ms, while the others use the self-cancelling prompt.
        // Either way the key counts as handled.
        if (area.key == Qt::Key_F27)
            PromptEvent::postPrompt(text, MATH_PROMPT_TIMEOUT_MS);
        else
            PromptEvent::postSelfCancellingPrompt(text);
        return true;
    }
    return false;
}

bool FrontPanelEvents::isInputsAllowed(FunctionManager::FUNCTION fn) const
{
    // Inputs stay reachable during calibration adjustment, unlike the areas that go through
    // isSetupArea().
    return fn != FunctionManager::FN_SELF_TEST;
}

bool FrontPanelEvents::isMathAllowed(FunctionManager::FUNCTION fn) const
{
    return fn != FunctionManager::FN_DIGITIZE && fn != FunctionManager::FN_RF_POWER && isSetupArea(fn);
}

bool FrontPanelEvents::isAnalyzeAllowed(FunctionManager::FUNCTION fn) const
{
    return isSetupArea(fn);
}

bool FrontPanelEvents::isMemorySetupAllowed(FunctionManager::FUNCTION fn) const
{
    return isSetupArea(fn);
}

bool FrontPanelEvents::isInstrumentSetupAllowed(FunctionManager::FUNCTION fn) const
{
    return isSetupArea(fn);
}

bool FrontPanelEvents::isTriggerSetupAllowed(FunctionManager::FUNCTION fn) const
{
    return isSetupArea(fn);
}

} // namespace Kestrune
