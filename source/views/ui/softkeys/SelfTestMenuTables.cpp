/*
 * Describes the softkeys of the self-test area as constant rows and resolves the receivers those
 * rows name. The rows are put together at compile time from small helpers and shared keys, then
 * exported as tables that selfTestMenuTables lists. When a menu is built, menuReceiver comes to
 * selfTestMenuReceiver for the live object, and all of these objects are reached through the one
 * SelfTestOperation instance. The meta-object lookup mirrors that mapping without needing the
 * instance.
 */
#include "SelfTestMenuTables.h"

#include "primary/SelfTestOperation.h"
#include "setup/SelfTestAdapters.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// Leaves the caption signal and caption function null, which suits a SELECT key since only TOGGLE
// reads them.
constexpr MenuRow select(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* method)
{
    return MenuRow{MenuItemKind::SELECT, label, receiver, method};
}

// The receiver is fixed, so a slot passed here must belong to the factory-only adapter.
constexpr MenuRow choice(INTERNATIONAL_STRING label, char const* slot)
{
    return MenuRow{MenuItemKind::SELECT_HILIGHTED, label, MenuReceiver::SELF_TEST_FACTORY_ONLY, slot};
}

constexpr MenuReceiver OPERATION = MenuReceiver::SELF_TEST_OPERATION;
constexpr MenuReceiver MANAGER = MenuReceiver::MENU_MANAGER;

constexpr MenuRow SELFTEST =
    select(STR_SK_SELFTEST, MenuReceiver::DIAGNOSTICS, "1onRunSelfTestItem(const Kestrune::KeyIndexes&)");
// Same slot name as SELFTEST but another receiver, so the two keys start their runs through
// different adapters and are not interchangeable.
constexpr MenuRow RUN_TEST =
    select(STR_RUN_TEST, MenuReceiver::SELF_TEST_FACTORY_RUN, "1onRunSelfTestItem(const Kestrune::KeyIndexes&)");
// The slot takes no key argument; Qt lets a slot leave out trailing arguments of the signal
// connected to it.
constexpr MenuRow FACTORY_ONLY = select(STR_SK_FACTORY_ONLY, MANAGER, "1onSelfTestFactoryOnlyPasswordMode()");
constexpr MenuRow SCREEN_TEST = select(STR_SK_SCREEN_TEST, OPERATION, "1onScreenTest()");

// The choices of one setting share a slot and differ only in key position: in LIMITS_ROWS, Factory
// is index 0 and Customer is index 1. Reordering such rows changes what the slot receives.
constexpr char const* LIMITS_SLOT = "1onSelfTestLimitsItem(const Kestrune::KeyIndexes&)";
constexpr char const* RUN_TO_FAIL_SLOT = "1onSelfTestRuntoFailItem(const Kestrune::KeyIndexes&)";
constexpr char const* SAVE_TO_USB_SLOT = "1onSelfTestSaveToUSBItem(const Kestrune::KeyIndexes&)";

constexpr MenuRow DIAGNOSTICS_ROWS[] = {
    SELFTEST,
    BLANK_ROW,
    select(STR_SK_MEMORY_TEST, OPERATION, "1onMemoryTest()"),
    select(STR_SK_INTERFACE_TEST, MANAGER, "1onInterfaceTest()"),
    FACTORY_ONLY,
};

constexpr MenuRow INTERFACE_TEST_ROWS[] = {
    select(STR_SK_LED_TEST, OPERATION, "1onLedTest()"),
    select(STR_SK_KEYBOARD_TEST, OPERATION, "1onKeyboardTest()"),
    SCREEN_TEST,
    BLANK_ROW,
    BLANK_ROW,
};

// Abort is the only live key of this table.
constexpr MenuRow RUN_SELF_TEST_ROWS[] = {
    select(STR_ABORT, OPERATION, "1onAbortRunSelfTest(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// List Failures (key 2 here, key 3 after a factory run) and Pathway (key 5
// of the factory menus) open popups; the menu manager places them.
constexpr MenuRow WITH_FAILURES_ROWS[] = {SELFTEST, BLANK_ROW, BLANK_ROW, SCREEN_TEST, FACTORY_ONLY};
// Index 2 is left free for List Failures and index 4 for Pathway, matching
// LIST_FAILURES_KEY_AFTER_FACTORY_RUN and PATHWAY_KEY. placeItem fills only a key that has no
// item, so a row put there would keep the popup's item out.
constexpr MenuRow WITH_FAILURES_FACTORY_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, RUN_TEST, BLANK_ROW};
constexpr MenuRow FACTORY_MODE_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, RUN_TEST, BLANK_ROW};

// The leading 2 marks a signal, not a slot: a press makes the failures adapter emit its own page
// request, and whoever listens to that does the paging.
constexpr MenuRow FAILURE_LIST_ROWS[] = {
    select(STR_SK_PAGE_DOWN, MenuReceiver::SELF_TEST_FAILURES, "2pageDownRequested(const Kestrune::KeyIndexes&)"),
    select(STR_SK_PAGE_UP, MenuReceiver::SELF_TEST_FAILURES, "2pageUpRequested(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow LIMITS_ROWS[] = {
    choice(STR_SK_SELFTEST_FACTORY, LIMITS_SLOT), choice(STR_SK_SELFTEST_CUSTOMER, LIMITS_SLOT), BLANK_ROW, RUN_TEST,
    BLANK_ROW,
};
constexpr MenuRow RUN_TO_FAIL_ROWS[] = {
    choice(STR_SK_YES, RUN_TO_FAIL_SLOT), choice(STR_SK_NO, RUN_TO_FAIL_SLOT), BLANK_ROW, RUN_TEST, BLANK_ROW,
};
// Offers no choices, but keeps Run Test at index 3, where the other factory-only tables have it.
constexpr MenuRow LOOPS_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, RUN_TEST, BLANK_ROW};
constexpr MenuRow SAVE_TO_USB_ROWS[] = {
    choice(STR_SK_YES, SAVE_TO_USB_SLOT), choice(STR_SK_NO, SAVE_TO_USB_SLOT), BLANK_ROW, RUN_TEST, BLANK_ROW,
};

// Called through the row's initialCaption when the toggle is built, so it gives the setting as it
// is at that moment; later changes arrive by the caption signal.
INTERNATIONAL_STRING autoRepeatCaption()
{
    // Without an operation object, or in any state but AUTO_REPEAT_ON, the caption is Off.
    SelfTestOperation const* pSelfTest = SelfTestOperation::instance();
    return pSelfTest != nullptr && pSelfTest->selfTestAutoRepeat() == SelfTestOperation::AUTO_REPEAT_ON ? STR_SK_ON
                                                                                                      : STR_SK_OFF;
}

// The signal's argument type has to be spelled as in the toggle's onCaptionChanged slot. Qt
// compares these strings only at run time, so a mismatch compiles, fails to connect and leaves the
// caption stuck at its initial value.
constexpr MenuRow PATHWAY_ROWS[] = {
    {MenuItemKind::TOGGLE, STR_AUTO_REPEAT, OPERATION, "1onToggleAutoRepeat(const Kestrune::KeyIndexes&)",
     "2selfTestAutoRepeatChanged(INTERNATIONAL_STRING)", &autoRepeatCaption},
    select(STR_REMEASURE, OPERATION, "1onRemeasure(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
    select(STR_SK_PREVIOUS_STEP, OPERATION, "1onPreviousStep(const Kestrune::KeyIndexes&)"),
    select(STR_SK_NEXT_STEP, OPERATION, "1onNextStep(const Kestrune::KeyIndexes&)"),
};

} // namespace

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header give these tables external linkage.
MenuTable const DIAGNOSTICS_MENU_TABLE = menuTable("diagnostics", DIAGNOSTICS_ROWS);
MenuTable const INTERFACE_TEST_MENU_TABLE = menuTable("interface test", INTERFACE_TEST_ROWS);
MenuTable const RUN_SELF_TEST_MENU_TABLE = menuTable("self test running", RUN_SELF_TEST_ROWS);
MenuTable const SELF_TEST_WITH_FAILURES_MENU_TABLE = menuTable("self test failed", WITH_FAILURES_ROWS);
MenuTable const SELF_TEST_WITH_FAILURES_FACTORY_MENU_TABLE =
    menuTable("factory self test failed", WITH_FAILURES_FACTORY_ROWS);
MenuTable const SELF_TEST_FACTORY_MODE_MENU_TABLE = menuTable("factory self test passed", FACTORY_MODE_ROWS);
MenuTable const SELF_TEST_FAILURE_LIST_MENU_TABLE = menuTable("self test failure list", FAILURE_LIST_ROWS);
MenuTable const SELF_TEST_LIMITS_MENU_TABLE = menuTable("factory only limits", LIMITS_ROWS);
MenuTable const SELF_TEST_RUN_TO_FAIL_MENU_TABLE = menuTable("factory only run to fail", RUN_TO_FAIL_ROWS);
MenuTable const SELF_TEST_LOOPS_MENU_TABLE = menuTable("factory only loops", LOOPS_ROWS);
MenuTable const SELF_TEST_SAVE_TO_USB_MENU_TABLE = menuTable("factory only save to usb", SAVE_TO_USB_ROWS);
MenuTable const SELF_TEST_PATHWAY_MENU_TABLE = menuTable("pathway", PATHWAY_ROWS);

QVector<MenuTable const*> selfTestMenuTables()
{
    // registeredMenuTables takes this area's tables from here, so a table left out can still be
    // built but is not seen by the menu walker.
    return {&DIAGNOSTICS_MENU_TABLE,
            &INTERFACE_TEST_MENU_TABLE,
            &RUN_SELF_TEST_MENU_TABLE,
            &SELF_TEST_WITH_FAILURES_MENU_TABLE,
            &SELF_TEST_WITH_FAILURES_FACTORY_MENU_TABLE,
            &SELF_TEST_FACTORY_MODE_MENU_TABLE,
            &SELF_TEST_FAILURE_LIST_MENU_TABLE,
            &SELF_TEST_LIMITS_MENU_TABLE,
            &SELF_TEST_RUN_TO_FAIL_MENU_TABLE,
            &SELF_TEST_LOOPS_MENU_TABLE,
            &SELF_TEST_SAVE_TO_USB_MENU_TABLE,
            &SELF_TEST_PATHWAY_MENU_TABLE};
}

QObject* selfTestMenuReceiver(MenuReceiver receiver)
{
    // The adapters below are reached through this object, so until it exists every value resolves
    // to null and toggles built then get no caption connection.
    SelfTestOperation* pSelfTest = SelfTestOperation::instance();
    if (pSelfTest == nullptr)
        return nullptr;
    switch (receiver) {
    case MenuReceiver::SELF_TEST_OPERATION:
        return pSelfTest;
    case MenuReceiver::DIAGNOSTICS:
        return pSelfTest->diagnosticsSettingsModel();
    case MenuReceiver::SELF_TEST_FACTORY_ONLY:
        return pSelfTest->selfTestFactoryOnlyAdapterModel();
    case MenuReceiver::SELF_TEST_FACTORY_RUN:
        return pSelfTest->selfRunTestFactoryModel();
    case MenuReceiver::SELF_TEST_FAILURES:
        return pSelfTest->selfRunTestFailuresModel();
    // Null for a foreign value lets menuReceiver go on to the next area's resolver.
    default:
        return nullptr;
    }
}

// Each case must name the class of the object that selfTestMenuReceiver returns for the same
// value, as DIAGNOSTICS pairs diagnosticsSettingsModel() with DiagnosticsSettingsAdapter. A new
// receiver needs a case in both switches.
QMetaObject const* selfTestMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::SELF_TEST_OPERATION:
        return &SelfTestOperation::staticMetaObject;
    case MenuReceiver::DIAGNOSTICS:
        return &DiagnosticsSettingsAdapter::staticMetaObject;
    case MenuReceiver::SELF_TEST_FACTORY_ONLY:
        return &SelfTestFactoryOnlyAdapter::staticMetaObject;
    case MenuReceiver::SELF_TEST_FACTORY_RUN:
        return &SelfFactoryRunTestAdapter::staticMetaObject;
    case MenuReceiver::SELF_TEST_FAILURES:
        return &SelfRunTestFailuresAdapter::staticMetaObject;
    default:
        return nullptr;
    }
}

} // namespace Kestrune
