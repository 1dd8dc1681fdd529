/*
 * Presents the extended trigger settings as a fixed table of seven rows and five columns: the
 * initiate mode, a header, three trigger layers, the signal level and the external edge. Texts are
 * read from TriggerSetupOperation when drawn; only the translated row names are cached, in
 * m_names. Choosing a row takes two steps: onSelectMenu() remembers it, then onSelect() emits the
 * signal asking for that row's menu or overlay. The external edge has no such signal and is set
 * through onExtTrigBncSettingItem().
 */
#include "adapters/TriggerExtendedSettingsAdapter.h"

#include "adapters/TriggerSignalLevelAdapter.h"
#include "DisplayNumbers.h"
#include "language/Language.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

#include <QColor>

namespace Kestrune {

namespace {

// The values are the table rows and also the indexes into s_names, so a new or moved row needs its
// name at the same position.
enum ROW {
    ROW_INITIATE_MODE = 0,
    ROW_HEADER = 1,
    ROW_ARM_2 = 2,
    ROW_ARM_1 = 3,
    ROW_TRIGGER_EVENT = 4,
    ROW_SIGNAL_LEVEL = 5,
    ROW_EXTERNAL_EDGE = 6,
    ROW_COUNT = 7,
};
// Column 0 holds the row name and has no enumerator, which is why the numbering starts at 1.
enum COLUMN { COLUMN_SOURCE = 1, COLUMN_COUNT = 2, COLUMN_DELAY = 3, COLUMN_EVENT_COUNT = 4, COLUMNS = 5 };

// One past the last edge, which holds as long as BIPOLAR_POSITIVE has the highest value and the
// edges count from 0.
constexpr int EDGE_COUNT = TriggerSetupOperation::BIPOLAR_POSITIVE + 1;
constexpr int DELAY_DIGITS = 6;

const INTERNATIONAL_STRING s_names[ROW_COUNT] = {STR_TRIGGER_INITIATE_MODE, STR_NULL, STR_TRIGGER_ARM_EVENT_2,
    STR_TRIGGER_ARM_EVENT_1, STR_TRIGGER_EVENT, STR_TRIGGER_SIGNAL_LEVEL, STR_TRIGGER_EXT_TRIG_TYPE};
const INTERNATIONAL_STRING s_headers[COLUMNS] = {STR_NULL, STR_TRIGGER_EXTENDED_HEADER_SOURCE,
    STR_TRIGGER_EXTENDED_HEADER_COUNT, STR_TRIGGER_EXTENDED_HEADER_DELAY, STR_TRIGGER_EXTENDED_HEADER_ECOUNT};

TriggerSetupOperation* trigger()
{
    return TriggerSetupOperation::instance();
}

// Every row other than the two arms yields the trigger event layer, so callers must pass layer
// rows only. text() does so by handling the remaining rows first.
TriggerSettings::TRIGGER_LAYER layerOfRow(int row)
{
    return row == ROW_ARM_2   ? TriggerSettings::ARM_2_LAYER
         : row == ROW_ARM_1   ? TriggerSettings::ARM_1_LAYER
                              : TriggerSettings::TRIGGER_EVENT_LAYER;
}

QString layerText(TriggerSettings const& layer, int column)
{
    switch (column) {
    case COLUMN_SOURCE:
        return TriggerSettings::eventAsCompactString(layer.eventSource());
    case COLUMN_COUNT:
        return QString::number(layer.measurementCount());
    case COLUMN_DELAY:
        // An automatic delay shows the translated word instead of a number; otherwise the stored
        // delay appears in seconds.
        return layer.delayType() == TriggerSettings::DELAY_AUTO
            ? language::translateToString(STR_SK_AUTO)
            : DisplayNumbers::significant(layer.delay(), DELAY_DIGITS) + QStringLiteral(" s");
    default:
        // Stands for the event count, the one column left, because text() answers column 0 itself.
        return QString::number(layer.eventCount());
    }
}

QString initiateModeText()
{
    QString const mode = language::translateToString(TriggerSetupOperation::convertToStringEnum(trigger()->initiateMode()));
    // Epoch mode is shown alone; the others are followed by the continuous mode, separated by a
    // space.
    if (trigger()->isInitiateModeIsEpoch())
        return mode;
    return mode + QLatin1Char(' ')
        + language::translateToString(TriggerSetupOperation::convertToStringEnum(trigger()->initiateContinuousMode()));
}

// Unlike the summary, the filter comes before the level here.
QString signalLevelText()
{
    static const QString separator = QStringLiteral(", ");
    return LevelTriggerTexts::coupling() + separator + LevelTriggerTexts::slope() + separator +
        LevelTriggerTexts::filter() + separator + LevelTriggerTexts::level() + QLatin1Char(' ') +
        language::translateToString(STR_SK_RANGE);
}

// The arrow stands in the first value column for the one-text rows and in the last column for the
// layers. The external edge row has none, as it opens nothing.
bool hasArrow(int row, int column)
{
    switch (row) {
    case ROW_INITIATE_MODE:
    case ROW_SIGNAL_LEVEL:
        return column == COLUMN_SOURCE;
    case ROW_ARM_2:
    case ROW_ARM_1:
    case ROW_TRIGGER_EVENT:
        return column == COLUMN_EVENT_COUNT;
    default:
        return false;
    }
}

} // namespace

TriggerExtendedSettingsAdapter::TriggerExtendedSettingsAdapter(QObject* parent)
    : FixedSizeAdapter(ROW_COUNT, COLUMNS, parent)
{
    // Fills m_names, which would otherwise stay empty and leave the rows with a bare colon until
    // the first translation.
    onTranslate();
}

QString TriggerExtendedSettingsAdapter::text(int row, int column) const
{
    if (column == 0)
        return row == ROW_HEADER ? QStringLiteral(" ") : m_names.value(row) + QLatin1Char(':');
    // The initiate mode, signal level and external edge ignore the column, so columns 1 to 4
    // answer the same text there.
    switch (row) {
    case ROW_INITIATE_MODE:
        return initiateModeText();
    case ROW_HEADER:
        return language::translateToString(s_headers[column]);
    case ROW_SIGNAL_LEVEL:
        return signalLevelText();
    case ROW_EXTERNAL_EDGE:
        return TriggerSetupOperation::translateString(trigger()->triggerExternalEdge());
    default:
        return layerText(*trigger()->layerSettings(layerOfRow(row)), column);
    }
}

QVariant TriggerExtendedSettingsAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    int row = index.row();
    // The decoration, font and alignment roles answer booleans here, not an icon, a font or
    // alignment flags, so whatever draws the table has to read them that way.
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::DecorationRole:
        return hasArrow(row, index.column());
    case Qt::FontRole:
        // The header row is drawn in the header font.
        return row == ROW_HEADER ? QVariant(true) : QVariant();
    case Qt::TextAlignmentRole:
        // True for the header and the three layers, rows 1 to 4, which form the part with separate
        // columns.
        return row >= ROW_HEADER && row <= ROW_TRIGGER_EVENT;
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case KeyIndexRole:
        return row == ROW_EXTERNAL_EDGE ? createKeyIndex(trigger()->triggerExternalEdgeAsIndex(), EDGE_COUNT)
                                        : createKeyIndex(0, 0);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TriggerExtendedSettingsAdapter::flags(QModelIndex const& index) const
{
    if (!isCell(index) || index.row() == ROW_HEADER)
        return NO_ITEM_FLAGS;
    return SELECTABLE_ITEM_FLAGS;
}

void TriggerExtendedSettingsAdapter::onTranslate()
{
    // Without clearing, a second translation would append seven more names behind the old ones,
    // and the rows would keep showing the previous language.
    m_names.clear();
    for (INTERNATIONAL_STRING name : s_names)
        m_names << language::translateToString(name);
}

void TriggerExtendedSettingsAdapter::onSelectMenu(QModelIndex index)
{
    // An invalid index has row -1, which onSelect() takes as nothing chosen.
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void TriggerExtendedSettingsAdapter::onSelect()
{
    if (m_selectedRow < 0)
        return;
    switch (m_selectedRow) {
    case ROW_INITIATE_MODE:
        // Passes the mode in force, while the other requests pass the row number.
        emit triggerSetupInitiateModeRequested(int(trigger()->initiateMode()));
        break;
    case ROW_ARM_2:
        emit arm2TriggerSetupOverlayRequested(m_selectedRow);
        break;
    case ROW_ARM_1:
        emit arm1TriggerSetupOverlayRequested(m_selectedRow);
        break;
    case ROW_TRIGGER_EVENT:
        emit triggerEventTriggerSetupOverlayRequested(m_selectedRow);
        break;
    case ROW_SIGNAL_LEVEL:
        emit signalLevelRequested(m_selectedRow);
        break;
    default:
        break;
    }
    // Repaints the name column of all rows, also after a row that requested nothing. The value
    // columns are left alone; onInitiateModeRefresh() repaints the mode text.
    emit dataChanged(index(0, 0), index(ROW_COUNT - 1, 0));
}

void TriggerExtendedSettingsAdapter::onExtTrigBncSettingItem(KeyIndexes const& keyIndexes)
{
    int value = keyIndexes.value();
    // Checked before the cast to the enum; a position outside the edges changes nothing, repaints
    // nothing and emits no selectionChanged.
    if (value < 0 || value >= EDGE_COUNT)
        return;
    trigger()->setTriggerExternalEdge(TriggerSetupOperation::EXTERNAL_EDGE(value));
    refreshRow(ROW_EXTERNAL_EDGE, 1);
    emit selectionChanged(keyIndexes);
}

void TriggerExtendedSettingsAdapter::onInitiateModeRefresh()
{
    refreshRow(ROW_INITIATE_MODE, 1);
}

} // namespace Kestrune
