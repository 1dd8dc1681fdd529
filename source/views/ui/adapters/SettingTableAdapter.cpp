/*
 * Turns a list of row descriptions into a Qt table model: column 0 shows the setting's name and
 * the further columns show texts asked of the row's functions at each read. Edits enter through
 * setData(), which converts the value, calls the row's setter and shows a message when it is
 * refused. Menu keys enter through applyChoice(), which sets the value and then lights the key of
 * the value really in force. A subclass supplies a style and calls setRows() before the table has
 * anything to show.
 */
#include "adapters/SettingTableAdapter.h"

#include "EntryMessage.h"
#include "language/Language.h"

#include <QLocale>
#include <QPen>

#include <cfloat>
#include <cmath>

namespace Kestrune {

namespace {

// The key of value on the page of the pressed key, whose keys stand for
// consecutive values; undefined when value has no key there.
KeyIndexes keyOnPageOf(KeyIndexes const& pressed, int value, int count)
{
    // With keys for consecutive values, the distance between two values is also the distance
    // between their keys. If item 1 with value 4 was pressed and value 3 is in force, the item is
    // 1 + 3 - 4 = 0. With value 2 in force it would be -1, which lies on an earlier page, so the
    // key is left undefined.
    KeyIndexes key = pressed;
    const int item = pressed.item() + value - pressed.value();
    key.setValue(value);
    key.setItem(value >= 0 && item >= 0 && item < KeyIndexes::choiceKeysPerPage(count) ? item : -1);
    return key;
}

} // namespace

SettingTableAdapter::SettingTableAdapter(TableStyle style, QObject* parent)
    : ModelAdapterBase(parent)
    , m_style(std::move(style))
{
}

void SettingTableAdapter::setRows(std::vector<SettingRow> rows)
{
    m_rows = std::move(rows);
    // The names are cached as translated text, so they have to be rebuilt whenever the rows are
    // replaced.
    onTranslate();
}

int SettingTableAdapter::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SettingTableAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_style.columns;
}

bool SettingTableAdapter::isRowEnabled(SettingRow const& row) const
{
    return !row.isEnabled || row.isEnabled();
}

bool SettingTableAdapter::isEditableCell(SettingRow const& row, int column) const
{
    // A negative editColumn marks a row that cannot be typed into. In a whole-row list each cell
    // of the row offers editing, but setData() takes the value at editColumn only.
    return row.editColumn >= 0 && (column == row.editColumn || m_style.isWholeRowEditable);
}

QVariant SettingTableAdapter::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    SettingRow const& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.row(), index.column());
    case Qt::DecorationRole:
        return row.hasArrow ? QVariant(true) : QVariant();
    case Qt::BackgroundRole:
        return m_style.background.isValid() ? QVariant(m_style.background) : QVariant();
    case Qt::ForegroundRole:
        return foreground(row, index.column());
    case UserEditableRole:
        return m_style.isWholeRowEditable && row.editColumn >= 0 ? QVariant(true) : QVariant();
    case ItemSelectableRole:
        return m_style.currentRow ? QVariant(index.row() == m_style.currentRow()) : QVariant();
    case UserMaskRole:
        return row.inputMask.isEmpty() ? QVariant() : QVariant(row.inputMask);
    case UserValidationRole:
        return row.validator != nullptr ? QVariant::fromValue(row.validator) : QVariant();
    case KeyIndexRole:
        return row.choice ? createKeyIndex(row.choice(), row.choiceCount) : QVariant();
    default:
        return QVariant();
    }
}

QVariant SettingTableAdapter::display(SettingRow const& row, int rowIndex, int column) const
{
    if (column == 0) {
        QString name = row.currentName ? row.currentName() : m_names.value(rowIndex);
        // A radio list has its name and value joined in the one cell, as in "name: value".
        if (m_style.isRadioList && !row.cells.empty())
            return name + QStringLiteral(": ") + row.cells.front()();
        // A blank name stands for no setting and takes no colon.
        bool isBlank = name.trimmed().isEmpty();
        return m_style.isRadioList || isBlank ? name : name + m_style.nameSuffix;
    }
    // Cells are stored without the name, so column 1 is cell 0. A row may have fewer cells than
    // the table has columns, or an empty function; both show as blank.
    size_t cell = size_t(column - 1);
    if (cell >= row.cells.size() || !row.cells[cell])
        return QVariant();
    QString text = row.cells[cell]();
    return StringHelpers::labelBreakToSpace(text);
}

QVariant SettingTableAdapter::foreground(SettingRow const& row, int column) const
{
    if (!m_style.foreground.isValid())
        return QVariant();
    bool isNameCell = column == 0 && !m_style.isRadioList;
    bool isGrey = m_style.greysDisabledRows && !isNameCell && !isRowEnabled(row);
    return QPen(isGrey ? QColor(Qt::gray) : m_style.foreground);
}

Qt::ItemFlags SettingTableAdapter::flags(QModelIndex const& index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return NO_ITEM_FLAGS;
    SettingRow const& row = m_rows[size_t(index.row())];
    // The order of the checks matters: a disabled row gets no flags even if it has an editable
    // cell, and an editable cell stays editable in a radio list.
    if (!isRowEnabled(row))
        return NO_ITEM_FLAGS;
    if (isEditableCell(row, index.column()))
        return EDITABLE_ITEM_FLAGS;
    if (m_style.isRadioList)
        return index.column() == 0 ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
    return index.column() == 0 ? m_style.nameFlags : SELECTABLE_ITEM_FLAGS;
}

// A comma is read as a decimal point, so "1,5" gives 1.5 and "1,000" gives 1, not a thousand.
// "1,234.5" becomes "1.234.5" and is refused. The last check turns away infinity and NaN, which
// can convert successfully.
bool SettingTableAdapter::readNumber(QVariant const& value, double& number)
{
    bool isNumber = false;
    if (value.type() == QVariant::String) {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        number = c.toDouble(text, &isNumber);
    } else {
        number = value.toDouble(&isNumber);
    }
    return isNumber && std::isfinite(number);
}

MRESULT SettingTableAdapter::convert(SettingRow const& row, QVariant const& value, double& number) const
{
    if (!readNumber(value, number))
        return MR_INV_PARAM;
    switch (row.conversion) {
    case EDIT_CONVERSION::REAL:
        return MR_OK;
    case EDIT_CONVERSION::SINGLE_PRECISION:
        // The range is checked before the cast, because converting a double beyond the range of
        // float is undefined. The cast then rounds the number to what a float can hold.
        if (std::fabs(number) > double(FLT_MAX))
            return MR_OUTSIDE_LIMITS;
        number = double(float(number));
        return MR_OK;
    case EDIT_CONVERSION::COUNT:
        // The fraction is cut off before the limits are compared, so with a maximum of 30 an entry
        // of 30.9 is accepted as 30, and 31 is refused.
        number = std::trunc(number);
        return number >= row.countMinimum && number <= row.countMaximum ? MR_OK : MR_OUTSIDE_LIMITS;
    }
    return MR_INV_PARAM;
}

QString SettingTableAdapter::refusalLimits(SettingRow const& row)
{
    if (row.limits)
        return row.limits();
    if (row.conversion != EDIT_CONVERSION::COUNT)
        return QString();
    return EntryMessage::limits(row.countMinimum, row.countMaximum);
}

bool SettingTableAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    SettingRow const& row = m_rows[size_t(index.row())];
    // A row out of reach cannot be edited either.
    if (index.column() != row.editColumn || (!row.setValue && !row.setText) || !isRowEnabled(row))
        return false;
    double number = 0.0;
    // A text setter gets the raw string and does its own checking. Otherwise the number is
    // converted first, and the setter is called only if that succeeded.
    MRESULT result = row.setText ? row.setText(value.toString()) : convert(row, value, number);
    if (!row.setText && isSuccess(result)) {
        result = row.setValue(number);
        // A number that the setter refuses lies outside the limits the row
        // names, and is called so whatever the setter's code for it.
        if (result == MR_INV_PARAM && row.limits)
            result = MR_OUTSIDE_LIMITS;
    }
    const bool isAccepted = isSuccess(result);
    // The limits explain a value refused as such, not a failure to apply it.
    const bool isValueRefused = result == MR_OUTSIDE_LIMITS || result == MR_INV_PARAM;
    if (!isAccepted)
        EntryMessage::show(result, isValueRefused ? refusalLimits(row) : QString());
    if (isAccepted ? m_style.repaintsAcceptedEdits : m_style.repaintsRefusedEdits)
        emit dataChanged(index, index);
    return isAccepted;
}

// Has to run again after a change of language, since display() reads the cached names. Rows with a
// currentName function bypass the cache.
void SettingTableAdapter::onTranslate()
{
    m_names.clear();
    for (SettingRow const& row : m_rows)
        m_names << language::translateToString(row.name);
}

void SettingTableAdapter::onSelectMenu(QModelIndex index)
{
    if (!m_style.selectRow)
        return;
    // Only remembers the row; the action follows in onSelect(). In a style without selectRow the
    // function returns earlier and no row is remembered.
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void SettingTableAdapter::onSelect()
{
    if (!m_style.selectRow || m_selectedRow < 0)
        return;
    m_style.selectRow(m_selectedRow);
    refreshAllRows(m_style.selectRepaintColumn);
}

void SettingTableAdapter::applyChoice(int rowIndex, KeyIndexes const& keyIndexes)
{
    // A row number outside the table throws here. The row must have both setChoice and choice, as
    // they are called without a check.
    SettingRow const& row = m_rows.at(size_t(rowIndex));
    int value = keyIndexes.value();
    int count = row.positions.empty() ? row.choiceCount : int(row.positions.size());
    // A position outside the menu cannot stand for any value.
    if (value < 0 || value >= count)
        return;
    // With positions given, the key's place in the menu is translated: for positions 2 and 5, key
    // 1 sets 5. The comparison below is with the key's value, so choice() has to return the place
    // in the menu and not the translated value.
    row.setChoice(row.positions.empty() ? value : row.positions[size_t(value)]);
    for (TableCell const& cell : row.refreshed)
        refreshRow(cell.row, cell.column);
    // The lit key is the value in force, not the key pressed: a choice the
    // setter refused leaves the key of the value before it lit.
    const int inForce = row.choice();
    if (inForce == value) {
        emit selectionChanged(keyIndexes);
        return;
    }
    // If the value in force has no key on this page, nothing is announced.
    const KeyIndexes shown = keyOnPageOf(keyIndexes, inForce, count);
    if (shown.isDefined())
        emit selectionChanged(shown);
}

void SettingTableAdapter::announceChoice(int rowIndex)
{
    SettingRow const& row = m_rows.at(size_t(rowIndex));
    emit selectionChanged(keyIndexes(row.choice(), row.choiceCount));
}

void SettingTableAdapter::refreshCells(std::initializer_list<TableCell> cells)
{
    for (TableCell const& cell : cells)
        refreshRow(cell.row, cell.column);
}

void SettingTableAdapter::refreshAllRows(int column)
{
    // An empty table has no valid first or last cell to name in the signal, so nothing is emitted.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, column));
}

} // namespace Kestrune
