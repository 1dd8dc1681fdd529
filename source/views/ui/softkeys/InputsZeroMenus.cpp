// The soft keys behind the Inputs and Zero keys; which menu opens depends
// on the active function.
#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MeasurementMenuTables.h"
#include "MenuManager.h"
#include "SoftkeyShowRadiolistItem.h"
#include "primary/CounterOperation.h"
#include "setup/TriggerOutput.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// The rows are constexpr and can't hold a text that changes, so GUARD_ROW stores the address of
// this function instead. Without an InputsOperation the caption is STR_NULL.
INTERNATIONAL_STRING guardCaption()
{
    InputsOperation* inputs = InputsOperation::instance();
    return inputs != nullptr ? InputsOperation::guardAsStringIndex(inputs->externalGuarding()) : STR_NULL;
}

INTERNATIONAL_STRING polarityCaption()
{
    TriggerOutput* output = TriggerOutput::m_pInstance;
    return output != nullptr ? TriggerOutput::convertToStringEnum(output->polarity()) : STR_NULL;
}

// A toggle row names three things that must agree: the slot a press goes to, the signal that
// brings a new caption, and the function that gives the current one. The leading 1 and 2 are the
// codes of Qt's SLOT() and SIGNAL() macros.
constexpr MenuRow GUARD_ROW{MenuItemKind::TOGGLE,
                            STR_EXT_GUARD,
                            MenuReceiver::INPUTS,
                            "1onToggleExternalGuard(const Kestrune::KeyIndexes&)",
                            "2externalGuardToggleChanged(const INTERNATIONAL_STRING)",
                            &guardCaption};
// The zero slots take no KeyIndexes, which Qt accepts: a slot may have fewer arguments than the
// signal connected to it.
constexpr MenuRow ZERO_FUNCTION_ROW{MenuItemKind::SELECT, STR_SK_ZERO_FUNCTION, MenuReceiver::ZERO,
                                    "1onZeroFunctionRequested()"};
constexpr MenuRow CLEAR_FUNCTION_ROW{MenuItemKind::SELECT, STR_SK_CLEAR_FUNCTION, MenuReceiver::ZERO,
                                     "1onClearFunctionRequested()"};
constexpr MenuRow ABORT_ZERO_ROW{MenuItemKind::SELECT, STR_SK_ABORT_ZERO, MenuReceiver::ZERO,
                                 "1onAbortZeroFunctionRequested()"};

// Terminals, Front Delay, Rear Delay and Output Signal are popup keys made
// in code; which of them a menu gets is up to its factory.
constexpr MenuRow INPUTS_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, GUARD_ROW, BLANK_ROW};

constexpr MenuRow OUTPUT_SIGNAL_ROWS[] = {
    {MenuItemKind::TOGGLE, STR_TRIGGER_OUT_POLARITY, MenuReceiver::TRIGGER_OUTPUT,
     "1onTogglePolarity(const Kestrune::KeyIndexes&)", "2polarityStringChanged(const INTERNATIONAL_STRING)",
     &polarityCaption},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow ZERO_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_ZERO_RANGE, MenuReceiver::ZERO, "1onZeroRangeRequested()"},
    ZERO_FUNCTION_ROW,
    {MenuItemKind::SELECT, STR_SK_CLEAR_RANGE, MenuReceiver::ZERO, "1onClearRangeRequested()"},
    CLEAR_FUNCTION_ROW,
    ABORT_ZERO_ROW,
};

// Blanks stand in for the two range keys, so Zero Function stays at key 2, Clear Function at key 4
// and Abort at key 5, the same places as in ZERO_ROWS.
constexpr MenuRow NO_RANGE_ZERO_ROWS[] = {BLANK_ROW, ZERO_FUNCTION_ROW, BLANK_ROW, CLEAR_FUNCTION_ROW,
                                          ABORT_ZERO_ROW};

constexpr MenuRow FUNCTION_ONLY_ZERO_ROWS[] = {BLANK_ROW, ZERO_FUNCTION_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW};

const MenuTable INPUTS_TABLE = menuTable("inputs", INPUTS_ROWS);
const MenuTable OUTPUT_SIGNAL_TABLE = menuTable("inputs output signal", OUTPUT_SIGNAL_ROWS);
const MenuTable ZERO_TABLE = menuTable("zero", ZERO_ROWS);
const MenuTable NO_RANGE_ZERO_TABLE = menuTable("zero without range", NO_RANGE_ZERO_ROWS);
const MenuTable FUNCTION_ONLY_ZERO_TABLE = menuTable("zero function only", FUNCTION_ONLY_ZERO_ROWS);

using Path = QVector<INTERNATIONAL_STRING>;

// The model may be null, as both callers pass null when there is no InputsOperation.
QSharedPointer<SoftkeyItemBase> delayItem(INTERNATIONAL_STRING label, ModelAdapterBase* model,
                                          INTERNATIONAL_STRING pathEnd)
{
    return QSharedPointer<SoftkeyShowRadiolistItem>::create(label, model, 0, &MenuManager::emptySoftkeyMenu,
                                                            Path{STR_INPUTS, pathEnd}, QString(), -1);
}

QSharedPointer<SoftkeyItemBase> scanFrontDelayFactory()
{
    InputsOperation* inputs = InputsOperation::instance();
    return delayItem(STR_SK_FRONT_DELAY, inputs != nullptr ? inputs->frontDelayInputsModel() : nullptr,
                     STR_FRONT_DELAY);
}

QSharedPointer<SoftkeyItemBase> scanRearDelayFactory()
{
    InputsOperation* inputs = InputsOperation::instance();
    return delayItem(STR_SK_INPUTS_DELAY_REAR, inputs != nullptr ? inputs->rearDelayInputsModel() : nullptr,
                     STR_REAR_DELAY);
}

// The two instances are checked apart: without an InputsOperation the key has no model, and
// without a TriggerOutput it starts at index 0. The popup gets inputsOutputSignalMenu as its menu
// provider, which is how the polarity toggle is reached.
QSharedPointer<SoftkeyItemBase> outputSignalItemFactory()
{
    InputsOperation* inputs = InputsOperation::instance();
    TriggerOutput* output = TriggerOutput::m_pInstance;
    return QSharedPointer<SoftkeyShowRadiolistItem>::create(
        STR_SK_OUTPUT_SIGNAL, inputs != nullptr ? inputs->outputSignalSettingsModel() : nullptr,
        output != nullptr ? output->triggerOutputAsIndex() : 0, &MenuManager::inputsOutputSignalMenu,
        Path{STR_INPUTS, STR_OUTPUT_SIGNAL}, QString(), -1);
}

// The terminal key follows the terminal selection, also when it is changed
// remotely.
QSharedPointer<SoftkeyItemBase> terminalsItem()
{
    InputsOperation* inputs = InputsOperation::instance();
    auto item = QSharedPointer<SoftkeyShowRadiolistItem>::create(
        STR_SK_TERMINALS, inputs != nullptr ? inputs->terminalInputsModel() : nullptr, 0,
        &MenuManager::emptySoftkeyMenu, Path{STR_INPUTS, STR_TERMINALS}, QString(), -1);
    // The item is the receiver, so Qt drops this connection when the item is destroyed. The raw
    // pointer from data() doesn't keep it alive; that is up to whoever holds the returned pointer.
    if (inputs != nullptr)
        QObject::connect(inputs, &InputsOperation::terminalsIndexChanged, item.data(),
                         &SoftkeyShowRadiolistItem::onSelectedItemIndex);
    return item;
}

} // namespace

// Popup keys are added later by the menu methods, so in these tables their positions are still
// blank.
QVector<MenuTable const*> inputsZeroMenuTables()
{
    return {&INPUTS_TABLE, &OUTPUT_SIGNAL_TABLE, &ZERO_TABLE, &NO_RANGE_ZERO_TABLE, &FUNCTION_ONLY_ZERO_TABLE};
}

// Being nested gives it access to the manager's private members. of() answers a null manager with
// null, so the static menu methods need just one check.
struct MenuManager::InputsZeroMenus {
    static InputsZeroMenus* of(MenuManager* manager)
    {
        return manager != nullptr ? areaStore(manager->m_pInputsZeroMenus) : nullptr;
    }

    MENU normal;
    MENU noTerminals;
    MENU guardOnly;
    MENU outputSignal;
    MENU zero;
    MENU noRangeZero;
    MENU functionOnlyZero;
};

MenuManager::MENU MenuManager::inputsMenuNormal(int)
{
    InputsZeroMenus* area = InputsZeroMenus::of(instance());
    if (area == nullptr)
        return nullptr;
    // Built once and then reused, so the operations have to exist before the first opening for the
    // popup keys to get their models. Positions count from 0: the items take keys 1, 2, 3 and 5,
    // and the table's guard toggle keeps key 4.
    if (!area->normal) {
        area->normal = menuWithItems(INPUTS_TABLE, {{0, terminalsItem()},
                                                    {1, scanFrontDelayFactory()},
                                                    {2, scanRearDelayFactory()},
                                                    {4, outputSignalItemFactory()}});
    }
    return area->normal;
}

MenuManager::MENU MenuManager::inputsMenuNoTerminals(int)
{
    InputsZeroMenus* area = InputsZeroMenus::of(instance());
    if (area == nullptr)
        return nullptr;
    // The same table with nothing for position 0, so key 1 stays blank and the other keys don't
    // move. The popup items are made anew, not shared with the normal menu.
    if (!area->noTerminals) {
        area->noTerminals = menuWithItems(
            INPUTS_TABLE, {{1, scanFrontDelayFactory()}, {2, scanRearDelayFactory()}, {4, outputSignalItemFactory()}});
    }
    return area->noTerminals;
}

MenuManager::MENU MenuManager::inputsMenuExtGuardOnly(int)
{
    InputsZeroMenus* area = InputsZeroMenus::of(instance());
    if (area == nullptr)
        return nullptr;
    // With no items passed, the guard toggle at key 4 is all that is left. The three variants
    // start from the same table, so each needs a field of its own.
    if (!area->guardOnly)
        area->guardOnly = menuWithItems(INPUTS_TABLE);
    return area->guardOnly;
}

MenuManager::MENU MenuManager::inputsOutputSignalMenu(int)
{
    InputsZeroMenus* area = InputsZeroMenus::of(instance());
    if (area == nullptr)
        return nullptr;
    if (!area->outputSignal)
        area->outputSignal = menuWithItems(OUTPUT_SIGNAL_TABLE);
    return area->outputSignal;
}

MenuManager::MENU MenuManager::zeroMenu(int)
{
    return tableMenu(ZERO_TABLE);
}

MenuManager::MENU MenuManager::noRangeZeroMenu(int)
{
    return tableMenu(NO_RANGE_ZERO_TABLE);
}

MenuManager::MENU MenuManager::functionOnlyZeroMenu(int)
{
    return tableMenu(FUNCTION_ONLY_ZERO_TABLE);
}

namespace {

// FN_NONE matches no case in the two switches below, so without a FunctionManager both keys open
// their full menus.
FunctionManager::FUNCTION activeFunction()
{
    FunctionManager* functions = FunctionManager::m_pInstance;
    return functions != nullptr ? functions->activePrimaryFunction() : FunctionManager::FN_NONE;
}

} // namespace

void MenuManager::showInputs()
{
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider = &inputsMenuNormal;
    switch (activeFunction()) {
    case FunctionManager::FN_RF_POWER:
        provider = &inputsMenuNoTerminals;
        break;
    // The counter loses the terminal key just when its input is the rear BNC. A missing
    // CounterOperation leaves the normal menu.
    case FunctionManager::FN_COUNTER: {
        CounterOperation* counter = CounterOperation::instance();
        if (counter != nullptr && counter->counterInputPath() == CounterOperation::PATH_REAR_BNC)
            provider = &inputsMenuNoTerminals;
        break;
    }
    case FunctionManager::FN_ADJUST:
        provider = &inputsMenuExtGuardOnly;
        break;
    default:
        break;
    }
    // The provider function is passed on, not a menu. The item is a default-made one because no
    // popup opens with this menu, unlike in showMathScreen().
    m_pSoftkeyManager->addFocusableMenuItem(provider, ITEM_PTR(), 0, -1, -1);
}

// Thermocouple and capacitance lose the two range keys, RF power keeps Zero Function alone, and
// any other function gets all five keys.
void MenuManager::showZeroMenu()
{
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider = &zeroMenu;
    switch (activeFunction()) {
    case FunctionManager::FN_THERMOCOUPLE:
    case FunctionManager::FN_CAPACITANCE:
        provider = &noRangeZeroMenu;
        break;
    case FunctionManager::FN_RF_POWER:
        provider = &functionOnlyZeroMenu;
        break;
    default:
        break;
    }
    m_pSoftkeyManager->addFocusableMenuItem(provider, ITEM_PTR(), 0, -1, -1);
}

} // namespace Kestrune
