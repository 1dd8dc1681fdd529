/*
 * Provides the texts of the level trigger settings and the four-row table that edits them. The
 * texts are free functions so that other trigger screens can show the same wording as this table.
 * Coupling, slope and filter change through soft keys: each slot translates a key value into an
 * enum value and hands it to chooseByKey. The level is typed in place and goes through the row's
 * setValue. All of them read and write the shared trigger operation, so the adapter stores only
 * its screen entry index.
 */
#include "adapters/TriggerSignalLevelAdapter.h"

#include "EntryMessage.h"
#include "language/Language.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// The order must match setRows in the constructor, since chooseByKey repaints by these numbers.
enum ROW { COUPLING_ROW = 0, SLOPE_ROW = 1, LEVEL_ROW = 2, FILTER_ROW = 3 };
constexpr int TWO_KEYS = 2;

TriggerSetupOperation* trigger()
{
    return TriggerSetupOperation::instance();
}

// The slope keys read "+" first.
int slopeKey(TriggerSetupOperation::SLOPE_SETTINGS slope)
{
    // The key position comes from a comparison, so it does not depend on the numeric values of the
    // slope enum. Coupling and filter are cast directly instead, so their enum values must equal
    // their key positions.
    return slope == TriggerSetupOperation::SLOPE_POSITIVE ? 0 : 1;
}

SettingRow keyRow(INTERNATIONAL_STRING name, std::function<QString()> text, std::function<int()> key)
{
    SettingRow row;
    row.name = name;
    row.cells = {std::move(text)};
    row.choice = std::move(key);
    row.choiceCount = TWO_KEYS;
    return row;
}

TableStyle levelList()
{
    TableStyle style;
    // Without the selectable flag the name cells cannot be selected, though they are still drawn
    // enabled.
    style.nameFlags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    style.repaintsRefusedEdits = false;
    return style;
}

} // namespace

namespace LevelTriggerTexts {

QString coupling()
{
    return language::translateToString(trigger()->isCouplingAc() ? STR_SK_AC : STR_SK_DC);
}

QString slope()
{
    return language::translateToString(TriggerSetupOperation::convertToStringEnum(trigger()->slopeSetting()));
}

QString level()
{
    return QString::number(trigger()->signalLevel()) + QLatin1Char('%');
}

QString filter()
{
    return language::translateToString(TriggerSetupOperation::convertToStringEnum(trigger()->filterSetting()));
}

} // namespace LevelTriggerTexts

TriggerSignalLevelAdapter::TriggerSignalLevelAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(levelList(), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    SettingRow level;
    level.name = STR_LEVEL;
    level.cells = {LevelTriggerTexts::level};
    level.editColumn = 1;
    // The setter's result is handed back to the table, which gets its entry range from limits
    // below: the same maximum on either side of zero.
    level.setValue = [](double percent) { return trigger()->setSignalLevel(percent); };
    level.limits = [] {
        return EntryMessage::limits(-TriggerSetupOperation::MAX_SIGNAL_LEVEL, TriggerSetupOperation::MAX_SIGNAL_LEVEL);
    };

    setRows({keyRow(STR_COUPLING, LevelTriggerTexts::coupling, [] { return int(trigger()->couplingMode()); }),
        keyRow(STR_TRIGGER_SIGNAL_SLOPE, LevelTriggerTexts::slope, [] { return slopeKey(trigger()->slopeSetting()); }),
        level, keyRow(STR_FILTER, LevelTriggerTexts::filter, [] { return int(trigger()->filterSetting()); })});
}

// The setting travels as an int so that three different enums can share this path; it is cast back
// according to the row.
void TriggerSignalLevelAdapter::chooseByKey(int row, int setting, KeyIndexes const& keyIndexes)
{
    switch (row) {
    case COUPLING_ROW:
        trigger()->setCouplingMode(OperationBase::COUPLING(setting));
        break;
    case SLOPE_ROW:
        trigger()->setSlopeSetting(TriggerSetupOperation::SLOPE_SETTINGS(setting));
        break;
    // Stands for the filter row, so a new key row needs a case of its own above this one.
    default:
        trigger()->setFilterSetting(TriggerSetupOperation::FILTER_SETTINGS(setting));
        break;
    }
    // Runs after the setter because the value cell in column 1 reads the operation again.
    refreshRow(row, 1);
    emit selectionChanged(keyIndexes);
}

void TriggerSignalLevelAdapter::onAdvancedSignalCouplingItem(KeyIndexes const& keyIndexes)
{
    // Key value 0 selects AC and any other value DC.
    chooseByKey(COUPLING_ROW, keyIndexes.value() != 0 ? OperationBase::DC_COUPLING : OperationBase::AC_COUPLING,
        keyIndexes);
}

void TriggerSignalLevelAdapter::onAdvancedSignalSlopeItem(KeyIndexes const& keyIndexes)
{
    chooseByKey(SLOPE_ROW,
        keyIndexes.value() == 0 ? TriggerSetupOperation::SLOPE_POSITIVE : TriggerSetupOperation::SLOPE_NEGATIVE,
        keyIndexes);
}

void TriggerSignalLevelAdapter::onAdvancedSignalFilterItem(KeyIndexes const& keyIndexes)
{
    // Here 0 means on and any other value off.
    chooseByKey(FILTER_ROW,
        keyIndexes.value() != 0 ? TriggerSetupOperation::FILTER_OFF : TriggerSetupOperation::FILTER_ON, keyIndexes);
}

} // namespace Kestrune
