/*
 * Builds the six-row summary of the trigger event layer and turns a chosen row into a request for
 * the matching popup. Row 1 has no fixed meaning: its name, value, arrow and popup follow the
 * current event source, and the helpers that supply them each switch on that source. Nothing is
 * cached, so a changed source shows as soon as the cells are repainted. Choosing a row runs
 * through the style's selectRow into requestOverlay, which emits one signal, while the two count
 * rows are edited through their own setters.
 */
#include "adapters/TriggerSetupAdapter.h"

#include "adapters/CommonRows.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "language/Language.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// These numbers must match the order of the rows given to setRows, because data(),
// requestOverlay() and onResetDefault() address rows by them.
enum ROW { ROW_EVENT = 0, ROW_SOURCE_SETTING = 1, ROW_COUNT = 2, ROW_EVENT_COUNT = 3, ROW_DELAY = 4, ROW_HOLDOFF = 5 };

TriggerSettings* triggerLayer()
{
    // The layer is fetched anew for each use. The callers use the result directly, so the
    // operation and its layer must exist before the rows are read.
    return TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
}

TriggerSettings::EVENT_SOURCE source()
{
    return triggerLayer()->eventSource();
}

// Only these sources have a setting of their own in row 1.
bool hasSourceSetting()
{
    switch (source()) {
    case TriggerSettings::EVENT_EXTERNAL:
    case TriggerSettings::EVENT_INTERNAL:
    case TriggerSettings::EVENT_TIMER:
        return true;
    default:
        return false;
    }
}

QString sourceSettingName()
{
    switch (source()) {
    case TriggerSettings::EVENT_INTERNAL:
        return language::translateToString(STR_TRIGGER_SETUP_SIGNAL_LEVEL);
    case TriggerSettings::EVENT_TIMER:
        return language::translateToString(STR_TRIGGER_TIMER);
    case TriggerSettings::EVENT_EXTERNAL:
        return language::translateToString(STR_EXTERNAL_TRIGGER_EDGE);
    default:
        // Sources without a setting show a single space as both name and value.
        return QStringLiteral(" ");
    }
}

QString sourceSettingValue()
{
    static const QString separator = QStringLiteral(", ");
    switch (source()) {
    case TriggerSettings::EVENT_INTERNAL:
        // Joins the four level trigger settings into one cell, for example "AC, +, 25%, ON".
        return LevelTriggerTexts::coupling() + separator + LevelTriggerTexts::slope() + separator +
            LevelTriggerTexts::level() + separator + LevelTriggerTexts::filter();
    case TriggerSettings::EVENT_TIMER:
        return TriggerSettings::triggerDelayAsformattedString(triggerLayer()->timer());
    case TriggerSettings::EVENT_EXTERNAL:
        return TriggerSetupOperation::translateString(TriggerSetupOperation::instance()->triggerExternalEdge());
    default:
        return QStringLiteral(" ");
    }
}

QString automaticOr(bool isAutomatic, double manual)
{
    // The manual time is used only when the automatic setting is off, though callers read both
    // before the call.
    return isAutomatic ? language::translateToString(STR_SK_AUTO)
                       : TriggerSettings::triggerDelayAsformattedString(manual);
}

// Takes the getter and setter as member pointers, so one function serves both count rows and the
// layer is still looked up at each call. The typed number is cut to a whole one, so 12.9 becomes
// 12, and the setter's result is passed back unchanged.
SettingRow countRow(INTERNATIONAL_STRING name, unsigned (TriggerSettings::*count)() const,
    MRESULT (TriggerSettings::*setCount)(unsigned))
{
    return CommonRows::triggerCount(
        name, [count] { return QString::number((triggerLayer()->*count)()); },
        [setCount](double value) { return (triggerLayer()->*setCount)(unsigned(value)); });
}

SettingRow popupRow(INTERNATIONAL_STRING name, std::function<QString()> value)
{
    SettingRow row;
    row.name = name;
    row.cells = {std::move(value)};
    row.hasArrow = true;
    return row;
}

} // namespace

TableStyle TriggerSetupAdapter::summaryList(TriggerSetupAdapter* pAdapter)
{
    TableStyle style;
    style.repaintsRefusedEdits = false;
    // Row 1 is out of reach for most sources but never drawn grey.
    style.greysDisabledRows = false;
    // Only the pointer is stored here. The adapter is still under construction when this runs, so
    // the lambda must not be called until a row is chosen later.
    style.selectRow = [pAdapter](int row) { pAdapter->requestOverlay(row); };
    return style;
}

TriggerSetupAdapter::TriggerSetupAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(summaryList(this), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    SettingRow sourceSetting;
    // Uses currentName with a function where the other rows have a fixed name, because this label
    // changes with the event source.
    sourceSetting.currentName = sourceSettingName;
    sourceSetting.cells = {sourceSettingValue};
    sourceSetting.isEnabled = hasSourceSetting;

    setRows({
        popupRow(STR_TRIGGER_EVENT,
            [] { return language::translateToString(TriggerSettings::convertToStringEnum(source())); }),
        sourceSetting,
        countRow(STR_TRIGGER_PER_ARM_COUNT, &TriggerSettings::measurementCount, &TriggerSettings::setMeasurementCount),
        countRow(STR_TRIGGER_PER_READING_COUNT, &TriggerSettings::eventCount, &TriggerSettings::setEventCount),
        popupRow(STR_TRIGGER_DELAY,
            [] { return automaticOr(triggerLayer()->delayType() == TriggerSettings::DELAY_AUTO, triggerLayer()->delay()); }),
        popupRow(STR_HOLDOFF,
            [] {
                return automaticOr(triggerLayer()->isTriggerAutoHoldoffEnabled(), triggerLayer()->triggerEventHoldoff());
            }),
    });
}

QVariant TriggerSetupAdapter::data(QModelIndex const& index, int role) const
{
    if (index.isValid() && index.row() < rowCount() && index.column() < columnCount()) {
        // Row 1 has an arrow only while the source has a popup of its own.
        if (role == Qt::DecorationRole)
            return index.row() == ROW_SOURCE_SETTING ? hasSourceSetting() : SettingTableAdapter::data(index, role).toBool();
        // Reported as false for every valid cell, including the two counts that are typed in
        // place.
        if (role == UserEditableRole)
            return false;
    }
    return SettingTableAdapter::data(index, role);
}

void TriggerSetupAdapter::requestOverlay(int row)
{
    switch (row) {
    case ROW_EVENT:
        emit triggerEventOverlayRequested(row);
        break;
    case ROW_SOURCE_SETTING:
        // The case is chosen from the source at the moment of the request. A timer source, for
        // example, asks for the timer popup, and a source without a setting emits nothing.
        switch (source()) {
        case TriggerSettings::EVENT_INTERNAL:
            emit triggerSignalLevelOverlayRequested(row);
            break;
        case TriggerSettings::EVENT_TIMER:
            emit triggerTimerSettingOverlayRequested(row);
            break;
        case TriggerSettings::EVENT_EXTERNAL:
            emit externalTriggerEdgeOverlayRequested(row);
            break;
        default:
            break;
        }
        break;
    case ROW_DELAY:
        emit triggerDelaySettingOverlayRequested(row);
        break;
    case ROW_HOLDOFF:
        emit triggerHoldoffSettingOverlayRequested(row);
        break;
    // The count rows end here, since they have no popup.
    default:
        break;
    }
}

void TriggerSetupAdapter::onResetDefault(KeyIndexes const&)
{
    TriggerSetupOperation::instance()->restoreDefaults();
    // The defaults are restored first because the cells read the operation when repainted. Column
    // 1 is refreshed for all six rows, but column 0 only for the source setting, the one row whose
    // name can change with the source.
    for (int row = ROW_EVENT; row <= ROW_HOLDOFF; ++row)
        refreshRow(row, 1);
    refreshRow(ROW_SOURCE_SETTING, 0);
}

} // namespace Kestrune
