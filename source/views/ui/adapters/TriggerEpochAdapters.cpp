/*
 * Shows the trigger's epoch window and lets the user edit it. One list shows start and stop as
 * combined texts and can set either to the current time; two further lists edit the date and the
 * time of one end. The rows are built in layers: shownRow() only reads, typedRow() adds a masked
 * text edit, and dateRow() adds the limits a refusal names. Values stay in TriggerSetupOperation,
 * which the rows reach through member pointers at each read or edit.
 */
#include "adapters/TriggerEpochAdapters.h"

#include "EntryMessage.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// In a Qt input mask 9 demands a digit, 0 permits one, and the part after the semicolon is the
// blank character. The year therefore needs four digits, while the first digit of month and day
// may be left out.
const QString DATE_MASK = QStringLiteral("9999-09-09;_");
const QString TIME_MASK = QStringLiteral("09:09:09;_");
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd");
// Without an AM/PM marker hh counts 24 hours, so five past two in the afternoon is 14:05:00.
const QString TIME_FORMAT = QStringLiteral("hh:mm:ss");

// These have to follow the order in which the start/stop list installs its rows, since the
// repaints address the rows by them.
enum ROW { ROW_START = 0, ROW_STOP = 1 };

TriggerSetupOperation* trigger()
{
    return TriggerSetupOperation::instance();
}

using Getter = QString (TriggerSetupOperation::*)() const;
using Setter = MRESULT (TriggerSetupOperation::*)(QString const&);

SettingRow shownRow(INTERNATIONAL_STRING name, Getter value)
{
    SettingRow row;
    row.name = name;
    // The single cell is column 1; editColumn keeps its default of -1, so the row is for reading
    // only.
    row.cells = {[value] { return (trigger()->*value)(); }};
    return row;
}

SettingRow typedRow(INTERNATIONAL_STRING name, Getter value, Setter set, QString const& mask)
{
    SettingRow row = shownRow(name, value);
    // The column of the one cell that shownRow() filled.
    row.editColumn = 1;
    row.setText = [set](QString const& text) { return (trigger()->*set)(text); };
    row.inputMask = mask;
    return row;
}

// A date outside the years the trigger can wait for is refused with them.
SettingRow dateRow(INTERNATIONAL_STRING name, Getter value, Setter set)
{
    SettingRow row = typedRow(name, value, set, DATE_MASK);
    row.limits = [] {
        return EntryMessage::limits(TriggerSetupOperation::DEFAULT_START_DATE.toString(DATE_FORMAT),
                                    TriggerSetupOperation::DEFAULT_END_DATE.toString(DATE_FORMAT));
    };
    return row;
}

// Selecting a row of the start/stop list only repaints it.
TableStyle startStopList()
{
    TableStyle style;
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    style.selectRow = [](int) {};
    return style;
}

TableStyle editList()
{
    TableStyle style;
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    // A refused edit does not repaint its cell from the model; an accepted one still does, by the
    // style's default.
    style.repaintsRefusedEdits = false;
    return style;
}

// Both halves of now go through the operation's setters, as typed text would.
void setToNow(Setter setDate, Setter setTime)
{
    // The clock is read once so that both halves belong to the same instant. Two reads around
    // midnight could pair the old date with 00:00:00, almost a day too early.
    QDateTime now = trigger()->clock().now();
    (trigger()->*setDate)(now.date().toString(DATE_FORMAT));
    (trigger()->*setTime)(now.time().toString(TIME_FORMAT));
}

} // namespace

TriggerEpochStartStopAdapter::TriggerEpochStartStopAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(startStopList(), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    setRows({shownRow(STR_EPOCH_START_NAME, &TriggerSetupOperation::epochStartDateTime),
        shownRow(STR_EPOCH_STOP_NAME, &TriggerSetupOperation::epochStopDateTime)});
}

void TriggerEpochStartStopAdapter::onEpochCurrentDateItem(KeyIndexes const&)
{
    setToNow(&TriggerSetupOperation::setEpochStartDate, &TriggerSetupOperation::setEpochStartTime);
    // The repaint comes after both setters, so the cell shows what the operation then holds.
    refreshRow(ROW_START, 1);
}

void TriggerEpochStartStopAdapter::onEpochStopCurrentDateItem(KeyIndexes const&)
{
    setToNow(&TriggerSetupOperation::setEpochStopDate, &TriggerSetupOperation::setEpochStopTime);
    refreshRow(ROW_STOP, 1);
}

TriggerEditEpochStartAdapter::TriggerEditEpochStartAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(editList(), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    setRows({dateRow(STR_EPOCH_START_DATE, &TriggerSetupOperation::epochStartDate,
                 &TriggerSetupOperation::setEpochStartDate),
        typedRow(STR_EPOCH_START_TIME, &TriggerSetupOperation::epochStartTime, &TriggerSetupOperation::setEpochStartTime,
            TIME_MASK)});
}

TriggerEditEpochStopAdapter::TriggerEditEpochStopAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(editList(), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    setRows({dateRow(STR_EPOCH_STOP_DATE, &TriggerSetupOperation::epochStopDate,
                 &TriggerSetupOperation::setEpochStopDate),
        typedRow(STR_EPOCH_STOP_TIME, &TriggerSetupOperation::epochStopTime, &TriggerSetupOperation::setEpochStopTime,
            TIME_MASK)});
}

} // namespace Kestrune
