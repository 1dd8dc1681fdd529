/*
 * Builds the high and low limit rows with one helper, which differs between them only in the name,
 * the row number and the GlobalSetupOperation methods it is given. Soft keys switch a limit on or
 * off through the slots and applyChoice, while its number is typed into the last column. Values
 * are read from the singleton when needed.
 */
#include "adapters/LimitsAdapter.h"

#include "EntryMessage.h"
#include "adapters/MathSetupAdapter.h"
#include "language/Language.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

constexpr int ON_OFF_CHOICES = 2;
constexpr int STATE_COLUMN = 1;
constexpr int LIMIT_COLUMN = 2;

GlobalSetupOperation* setup()
{
    return GlobalSetupOperation::instance();
}

TableStyle limitsList()
{
    TableStyle style;
    style.columns = 3;
    style.nameSuffix = QStringLiteral(": ");
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    return style;
}

// The method pointers are captured by value and called on the singleton later. The row must be the
// one at which the result is placed in setRows, or a switched state would refresh the other
// limit's cell.
SettingRow limit(INTERNATIONAL_STRING name, int row, bool (GlobalSetupOperation::*isEnabled)() const,
    MRESULT (GlobalSetupOperation::*setEnabled)(bool), double (GlobalSetupOperation::*value)() const,
    MRESULT (GlobalSetupOperation::*setValue)(double))
{
    SettingRow limit;
    limit.name = name;
    // The cells follow the name column, so the state lands in STATE_COLUMN and the number in
    // LIMIT_COLUMN.
    limit.cells = {[isEnabled] { return language::translateBoolToString((setup()->*isEnabled)()); },
        [value] { return MathSetupAdapter::numberText((setup()->*value)()); }};
    // The keys count the other way round from a bool: choice 0 is on and 1 is off. setChoice below
    // turns it back with the same rule, so the two must change together.
    limit.choice = [isEnabled] { return (setup()->*isEnabled)() ? 0 : 1; };
    limit.choiceCount = ON_OFF_CHOICES;
    limit.setChoice = [setEnabled](int choice) { (setup()->*setEnabled)(choice == 0); };
    limit.refreshed = {{row, STATE_COLUMN}};
    limit.editColumn = LIMIT_COLUMN;
    limit.setValue = [setValue](double number) { return (setup()->*setValue)(number); };
    limit.limits = [] {
        return EntryMessage::limits(GlobalSetupOperation::MINIMUM_LIMIT, GlobalSetupOperation::MAXIMUM_LIMIT);
    };
    return limit;
}

} // namespace

LimitsAdapter::LimitsAdapter(QObject* parent)
    : SettingTableAdapter(limitsList(), parent)
{
    setRows({limit(STR_MAIN_HIGH_LIMIT, ROW_HIGH_LIMIT, &GlobalSetupOperation::isPrimaryUpperLimitEnabled,
                 &GlobalSetupOperation::setPrimaryUpperLimitEnabled, &GlobalSetupOperation::primaryUpperLimit,
                 &GlobalSetupOperation::setPrimaryUpperLimit),
        limit(STR_MAIN_LOW_LIMIT, ROW_LOW_LIMIT, &GlobalSetupOperation::isPrimaryLowerLimitEnabled,
            &GlobalSetupOperation::setPrimaryLowerLimitEnabled, &GlobalSetupOperation::primaryLowerLimit,
            &GlobalSetupOperation::setPrimaryLowerLimit)});
}

void LimitsAdapter::onPrimaryUpperLimitsItemChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_HIGH_LIMIT, keyIndex);
}

void LimitsAdapter::onPrimaryLowerLimitsItemChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_LOW_LIMIT, keyIndex);
}

} // namespace Kestrune
