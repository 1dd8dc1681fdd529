/*
 * Shows the input terminals as a radio list and decides from the active primary function which
 * rows can be chosen and which are drawn black. The rows and the style go to the base class once,
 * in the constructor, and a row number doubles as the InputsOperation input index both when the
 * current row is read and when one is selected. ruleOfActiveFunction() condenses the instrument
 * state into one TERMINAL_RULE. data() and flags() ask for that rule anew whenever they need it,
 * so no copy of it is kept here that could go stale.
 */
#include "adapters/TerminalInputsAdapter.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "primary/AdjustOperation.h"
#include "primary/CounterOperation.h"
#include "primary/OhmsOperation.h"

#include <QPen>

namespace Kestrune {

namespace {

// The order is the row order and has to match the input indexes: choosing row 0 sets
// INPUT_TYPE(0), and terminalsAsIndex() is taken as a row. Moving a name alone would make its row
// set a different input.
constexpr INTERNATIONAL_STRING TERMINAL_NAMES[] = {STR_TERMINALS_FRONT, STR_TERMINALS_REAR, STR_SCAN_DIFF, STR_SCAN_DIV,
                                                   STR_SCAN_DEVIATION, STR_TERMINALS_ISOLATED};

// Which rows the active function lets the user choose and which it draws black.
enum class TERMINAL_RULE {
    NOTHING,        // no function: nothing selectable, no pen
    ALL,            // every row
    NO_SCANS,       // the scans grey and disabled
    NONE_GREY,      // every row grey and disabled
    FRONT_ONLY,     // adjust: only the front row selectable
};

TERMINAL_RULE ruleOfActiveFunction()
{
    FunctionManager* pManager = FunctionManager::instance();
    switch (pManager->activePrimaryFunction()) {
    case FunctionManager::FN_NONE:
        return TERMINAL_RULE::NOTHING;
    case FunctionManager::FN_DCV:
    case FunctionManager::FN_ACV:
    case FunctionManager::FN_CAPACITANCE:
    case FunctionManager::FN_THERMOCOUPLE:
        return TERMINAL_RULE::ALL;
    case FunctionManager::FN_OHMS:
        // The scans are withheld only while both conditions hold; true ohms without active inguard
        // autoranging still offers every row.
        return OhmsOperation::instance()->isTrueOhms() && pManager->activePrimaryOperation()->isInguardAutoRangingActive()
            ? TERMINAL_RULE::NO_SCANS
            : TERMINAL_RULE::ALL;
    case FunctionManager::FN_COUNTER:
        switch (CounterOperation::instance()->counterInputPath()) {
        case CounterOperation::PATH_REAR_BNC:
            return TERMINAL_RULE::NONE_GREY;
        case CounterOperation::PATH_ACV_SIGNAL:
            return TERMINAL_RULE::ALL;
        case CounterOperation::PATH_ACI_SIGNAL:
            return TERMINAL_RULE::NO_SCANS;
        }
        // Reached when the path matches none of the cases; it is then treated like the rear BNC.
        return TERMINAL_RULE::NONE_GREY;
    case FunctionManager::FN_RF_POWER:
        return TERMINAL_RULE::NONE_GREY;
    case FunctionManager::FN_ADJUST:
        return TERMINAL_RULE::FRONT_ONLY;
    default:
        // Digitize, DCI, ACI, PRT, the shunts and self test.
        return TERMINAL_RULE::NO_SCANS;
    }
}

bool isSelectable(TERMINAL_RULE rule, int row)
{
    switch (rule) {
    case TERMINAL_RULE::ALL:
        return true;
    case TERMINAL_RULE::NO_SCANS:
        return !TerminalInputsAdapter::isScanIndex(row);
    case TERMINAL_RULE::FRONT_ONLY:
        return row == InputsOperation::TERMINALS_FRONT;
    case TERMINAL_RULE::NOTHING:
    case TERMINAL_RULE::NONE_GREY:
        return false;
    }
    return false;
}

// In adjust the row drawn black is the input the adjustment point uses.
bool isBlack(TERMINAL_RULE rule, int row)
{
    // Outside adjust the black rows are exactly the selectable ones. In adjust the two differ:
    // when the input is not front, the isolated row is black though it cannot be chosen, and the
    // front row is grey though it can.
    if (rule != TERMINAL_RULE::FRONT_ONLY)
        return isSelectable(rule, row);
    AdjustOperation const* pAdjust = AdjustOperation::instance();
    // Without an adjust operation the input counts as not front, so the isolated row is the black
    // one.
    int used = pAdjust != nullptr && pAdjust->isInputFront() ? InputsOperation::TERMINALS_FRONT
                                                              : InputsOperation::TERMINALS_ISOLATED;
    return row == used;
}

TableStyle terminalList()
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.background = Qt::black;
    style.currentRow = [] { return InputsOperation::instance()->terminalsAsIndex(); };
    // A choice the active function forbids is refused; the repaint shows the old one.
    style.selectRow = [](int row) { InputsOperation::instance()->setTerminals(InputsOperation::INPUT_TYPE(row)); };
    return style;
}

} // namespace

TerminalInputsAdapter::TerminalInputsAdapter(QObject* parent)
    : SettingTableAdapter(terminalList(), parent)
{
    std::vector<SettingRow> rows;
    for (INTERNATIONAL_STRING name : TERMINAL_NAMES) {
        SettingRow row;
        row.name = name;
        rows.push_back(std::move(row));
    }
    setRows(std::move(rows));
}

bool TerminalInputsAdapter::isScanIndex(int row)
{
    // Both ends are scans themselves, so the test relies on the scan indexes staying adjacent.
    return row >= InputsOperation::TERMINALS_SCAN_DIFFERENCE && row <= InputsOperation::TERMINALS_SCAN_DEVIATION;
}

QVariant TerminalInputsAdapter::data(QModelIndex const& index, int role) const
{
    // Only the pen of a cell inside the list is decided here; everything else gets the base
    // class's answer.
    if (role != Qt::ForegroundRole || !index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return SettingTableAdapter::data(index, role);
    TERMINAL_RULE rule = ruleOfActiveFunction();
    // An empty variant answers no pen, unlike NONE_GREY, which answers a grey one.
    if (rule == TERMINAL_RULE::NOTHING)
        return QVariant();
    return QPen(isBlack(rule, index.row()) ? Qt::black : Qt::gray);
}

Qt::ItemFlags TerminalInputsAdapter::flags(QModelIndex const& index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return NO_ITEM_FLAGS;
    return isSelectable(ruleOfActiveFunction(), index.row()) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

} // namespace Kestrune
