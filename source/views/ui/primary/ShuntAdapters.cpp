/*
 * Presents the shunt list as Qt tables: the catalog, the properties of the highlighted shunt, its
 * AC-DC difference points, and the editors for one point. The adapters share the ShuntPropertyList
 * instance and read values from it on request, so they hold little more than row numbers, labels
 * and validators. A typed number passes readWithin(), then a setter of the list, and a refusal is
 * shown with the row's limits. Deleting takes two steps: onDeleteRow() checks and asks for
 * confirmation, onDeleteRowRequested() deletes. List changes must be bracketed by the matching
 * Begin and End slots.
 */
#include "primary/ShuntAdapters.h"

#include "DisplayNumbers.h"
#include "EntryMessage.h"
#include "Errors.h"
#include "PromptEvent.h"
#include "adapters/SettingTableAdapter.h"
#include "language/Language.h"
#include "setup/ShuntPropertyList.h"

#include <QColor>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrune {

namespace {

// The values are the view's column numbers, and the header table in
// SelectShuntAdapter::headerData() follows the same order.
enum SHUNT_COLUMN { COLUMN_ASSET = 0, COLUMN_MAX_AMPS = 1, COLUMN_MANUFACTURER = 2, COLUMN_MODEL = 3, COLUMN_SERIAL = 4 };
constexpr int SHUNT_COLUMNS = 5;
constexpr int PROPERTY_ROWS = 8;
// Rows 0 to 3 are texts edited on the keyboard, 4 to 7 numbers typed in place.
constexpr int FIRST_NUMBER_ROW = 4;
constexpr int POINT_DIGITS = 6;

// Validator limits of the typed properties. The resistance starts at its
// smallest step: the list refuses 0 Ω, which a later division could not take.
constexpr double RESISTANCE_BOTTOM = 1e-8;
constexpr double RESISTANCE_TOP = 100000.0;
constexpr int RESISTANCE_DECIMALS = 8;
constexpr double CURRENT_TOP = 10000.0;
constexpr int CURRENT_DECIMALS = 1;
constexpr double COEFFICIENT_TOP = 10000000.0;
constexpr double DIFFERENCE_LIMIT = 10000000.0;
constexpr double FREQUENCY_TOP = 2000000.0;

const QString NO_TEXT;

bool isCell(QModelIndex const& index, int rows, int columns)
{
    // Comparing with the present row count also turns down an index kept from before the list
    // became shorter.
    return index.isValid() && index.row() < rows && index.column() < columns;
}

QVariant colour(int role)
{
    if (role == Qt::BackgroundRole)
        return QColor(Qt::white);
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    return QVariant();
}

QString wholeNumber(double value)
{
    // Saturates instead of overflowing the integer.
    constexpr double LIMIT = double(std::numeric_limits<qint64>::max());
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined, so
    // it is caught first.
    if (std::isnan(value))
        return QStringLiteral("0");
    return QString::number(qint64(std::clamp(std::round(value), -LIMIT, LIMIT)));
}

void makeFree(DoubleValidatorWithPrompt& validator)
{
    validator.setIgnoreGlobalEditState(true);
}

// A typed number that the row's range cannot hold is refused, never changed
// into one it can: a minus sign is not dropped.
MRESULT readWithin(QVariant const& value, DoubleValidatorWithPrompt const& range, double& number)
{
    // Input that does not read as a number gets a different result from a number out of range, so
    // the message can tell them apart.
    if (!SettingTableAdapter::readNumber(value, number))
        return MR_INV_PARAM;
    // Both bounds belong to the range: with 0 to 10000, an entry of 10000 is accepted and -5 gives
    // MR_OUTSIDE_LIMITS. The validator's number of decimals plays no part here.
    return number < range.bottom() || number > range.top() ? MR_OUTSIDE_LIMITS : MR_OK;
}

void showRefusal(MRESULT result, DoubleValidatorWithPrompt const& range)
{
    // The limits go along whatever the result is, because it can come from readWithin() or from a
    // setter of the list.
    EntryMessage::show(result, EntryMessage::limits(range.bottom(), range.top()));
}

} // namespace

// ---- shunt catalog

SelectShuntAdapter::SelectShuntAdapter(QObject* parent)
    : ModelAdapterBase(parent)
    , m_pShunts(ShuntPropertyList::instance())
{
}

int SelectShuntAdapter::rowCount(QModelIndex const& parent) const
{
    // A flat table has no child rows, so a valid parent gives 0. An absent shunt list also gives
    // 0.
    return parent.isValid() || m_pShunts == nullptr ? 0 : m_pShunts->totalNumberOfShunts();
}

int SelectShuntAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : SHUNT_COLUMNS;
}

QVariant SelectShuntAdapter::data(QModelIndex const& index, int role) const
{
    // This check covers an absent shunt list too: rowCount() is then 0 and no index passes, so the
    // code below can use m_pShunts directly.
    if (!isCell(index, rowCount(), SHUNT_COLUMNS))
        return QVariant();
    const int row = index.row();
    // The basic shunt shows only its maximum current.
    const bool isDashed = row == 0 && index.column() != COLUMN_MAX_AMPS;
    switch (role) {
    case Qt::DisplayRole: {
        if (isDashed)
            return NO_TEXT;
        const ShuntData shunt = m_pShunts->properties(row);
        switch (index.column()) {
        case COLUMN_ASSET:
            return shunt.AssetNumber;
        case COLUMN_MAX_AMPS:
            return ShuntPropertyList::maximumCurrentAsString(shunt.MaximumCurrent);
        case COLUMN_MANUFACTURER:
            return shunt.Manufacturer;
        case COLUMN_MODEL:
            return shunt.Model;
        default:
            return shunt.SerialNumber;
        }
    }
    case ItemSelectableRole:
        // The column is not looked at, so every cell of the selected shunt's row carries the mark.
        return row == m_pShunts->selectedShuntIndex();
    case DashedRole:
        // The other cells answer with an invalid variant rather than false, as for a role that has
        // no data.
        return isDashed ? QVariant(true) : QVariant();
    default:
        return colour(role);
    }
}

Qt::ItemFlags SelectShuntAdapter::flags(QModelIndex const& index) const
{
    return isCell(index, rowCount(), SHUNT_COLUMNS) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

QVariant SelectShuntAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section number indexes this table directly. Only ids are stored and the text is looked
    // up at each request, which is why onTranslate() has nothing to do here.
    static const INTERNATIONAL_STRING headers[SHUNT_COLUMNS] = {STR_SHUNT_HEADER_ASSET, STR_SHUNT_HEADER_MAX_AMPS,
        STR_SHUNT_HEADER_MANUFACTURER, STR_SHUNT_HEADER_MODEL, STR_SHUNT_HEADER_SERIAL};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= SHUNT_COLUMNS)
        return QVariant();
    return language::translateToString(headers[section]);
}

void SelectShuntAdapter::onSelectMenu(QModelIndex index)
{
    // Moving to a row only highlights its shunt, which makes it the one ManageShuntsAdapter shows
    // and edits. The shunt marked as selected stays the same until onSelect().
    m_selectedRow = index.row();
    emit dataChanged(index, index);
    if (m_pShunts)
        m_pShunts->setHighlightedShuntIndex(m_selectedRow);
}

void SelectShuntAdapter::onSelect()
{
    // The row is -1 until onSelectMenu() has been called, so there is nothing to select before
    // that.
    if (m_selectedRow < 0 || m_pShunts == nullptr)
        return;
    m_pShunts->setSelectedShuntIndex(m_selectedRow);
    // The mark leaves one row and appears on another, and the old row is not known here, so the
    // first column of all rows is announced. The count check avoids building a range that ends at
    // row -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void SelectShuntAdapter::onShuntSortTypeChanged()
{
    // Sorting can put a different shunt on any row while the number of rows stays the same, so
    // each row is refreshed across all its columns and no reset is needed.
    for (int row = 0; row < rowCount(); ++row)
        refreshRow(row, SHUNT_COLUMNS - 1);
}

// The basic shunt cannot go: refused at once, without asking.
void SelectShuntAdapter::onDeleteRow(KeyIndexes const& keyIndex)
{
    // No highlighted row and no shunt list lead to the same prompt, and nothing is asked.
    if (m_selectedRow < 0 || m_pShunts == nullptr) {
        PromptEvent::postPrompt(STR_NO_ROWS_TO_DELETE, 0);
        return;
    }
    // Row 0 is refused by its position, other shunts by their IsImmediate flag.
    if (m_pShunts->highlightedShuntIndex() == 0 || m_pShunts->highlightedProperties().IsImmediate) {
        postUserError(ShuntPropertyList::IMMEDIATE_SHUNT_NOT_DELETABLE);
        return;
    }
    // Nothing is deleted yet: the key index travels with the question, and onDeleteRowRequested()
    // does the deleting.
    emit confirmSelectedShuntDelete(keyIndex);
}

void SelectShuntAdapter::onDeleteRowRequested()
{
    if (m_selectedRow < 0 || m_pShunts == nullptr)
        return;
    const MRESULT result = m_pShunts->deleteShunt(m_selectedRow);
    // Negative results are failures: the error is posted and the rows are left alone, with no
    // success prompt.
    if (result < 0) {
        postUserError(result);
        return;
    }
    onShuntSortTypeChanged();
    PromptEvent::postSelfCancellingPrompt(STR_SHUNT_DELETE_SUCCESS);
}

void SelectShuntAdapter::onShuntListChangeBegin()
{
    // Must be called before the list changes and be followed by onShuntListChangeEnd(). Between
    // the two, views know that their indexes and row count no longer hold.
    beginResetModel();
}

void SelectShuntAdapter::onShuntListChangeEnd()
{
    endResetModel();
}

// ---- shunt properties

ManageShuntsAdapter::ManageShuntsAdapter(QObject* parent)
    : FixedSizeAdapter(PROPERTY_ROWS, 2, parent)
    , m_pShunts(ShuntPropertyList::instance())
    , m_resistanceValidator(RESISTANCE_BOTTOM, RESISTANCE_TOP, RESISTANCE_DECIMALS, this)
    , m_maximumCurrentValidator(0.0, CURRENT_TOP, CURRENT_DECIMALS, this)
    , m_powerReferenceValidator(0.0, CURRENT_TOP, CURRENT_DECIMALS, this)
    , m_powerCoefficientValidator(0.0, COEFFICIENT_TOP, 0, this)
{
    // Each of the four validators gets the same edit-state setting before data() can hand it to an
    // editor.
    for (DoubleValidatorWithPrompt* pValidator : {&m_resistanceValidator, &m_maximumCurrentValidator,
             &m_powerReferenceValidator, &m_powerCoefficientValidator})
        makeFree(*pValidator);
    // Fills the row labels, which data() would otherwise show as a bare colon.
    onTranslate();
}

QString ManageShuntsAdapter::value(int row) const
{
    const ShuntData shunt = m_pShunts->highlightedProperties();
    auto text = [](QString const& value) {
        // An empty property is shown as the "not applicable" text. This is for display only:
        // onSelect() passes the stored text to the keyboard.
        return value.isEmpty() ? language::translateToString(STR_NOT_APPLICABLE_TEXT) : value;
    };
    switch (row) {
    case 0:
        return text(shunt.AssetNumber);
    case 1:
        return text(shunt.Manufacturer);
    case 2:
        return text(shunt.Model);
    case 3:
        return text(shunt.SerialNumber);
    case 4:
        return ShuntPropertyList::resistanceAsString(shunt.ResistanceValue);
    case 5:
        return ShuntPropertyList::maximumCurrentAsString(shunt.MaximumCurrent);
    case 6:
        return ShuntPropertyList::maximumCurrentAsString(shunt.PowerRefLevel);
    // Row 7, the last one. The coefficient is rounded to a whole number for display, so 12.6
    // appears as 13 before the unit.
    default:
        return wholeNumber(shunt.PowerCoefficient) + QLatin1Char(' ')
            + language::translateToString(STR_POWER_COEFFICIENT_UNITS);
    }
}

DoubleValidatorWithPrompt* ManageShuntsAdapter::validator(int row) const
{
    // The order must follow rows 4 to 7: row 5 gives index 1, the maximum current. There is no
    // upper check here, so callers test the row with isCell() first.
    DoubleValidatorWithPrompt const* validators[] = {&m_resistanceValidator, &m_maximumCurrentValidator,
        &m_powerReferenceValidator, &m_powerCoefficientValidator};
    return row >= FIRST_NUMBER_ROW ? const_cast<DoubleValidatorWithPrompt*>(validators[row - FIRST_NUMBER_ROW])
                                   : nullptr;
}

QVariant ManageShuntsAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index) || m_pShunts == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? m_names.value(index.row()) + QLatin1Char(':') : value(index.row());
    case Qt::DecorationRole:
        // True for the text rows 0 to 3 and false for the number rows, in both columns.
        return index.row() < FIRST_NUMBER_ROW;
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case UserValidationRole:
        // Editors receive the same validator whose bounds setData() applies, so typing and storing
        // follow one range.
        return index.row() >= FIRST_NUMBER_ROW ? QVariant::fromValue<QValidator*>(validator(index.row())) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ManageShuntsAdapter::flags(QModelIndex const& index) const
{
    if (!isCell(index))
        return NO_ITEM_FLAGS;
    return index.row() < FIRST_NUMBER_ROW ? SELECTABLE_ITEM_FLAGS : EDITABLE_ITEM_FLAGS;
}

bool ManageShuntsAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // Only the value column of the number rows is written here. The text rows come in through
    // onSaveSelectedString() instead.
    if (!isCell(index) || index.column() != 1 || role != Qt::EditRole || m_pShunts == nullptr
        || index.row() < FIRST_NUMBER_ROW)
        return false;
    double number = 0.0;
    DoubleValidatorWithPrompt const& range = *validator(index.row());
    MRESULT result = readWithin(value, range, number);
    if (isSuccess(result)) {
        // Same order as in validator(): row 6 gives index 2, the power reference level. The setter
        // runs only after the range check and can still refuse the number.
        MRESULT (ShuntPropertyList::*const setters[])(double) = {&ShuntPropertyList::setResistanceValue,
            &ShuntPropertyList::setMaximumCurrent, &ShuntPropertyList::setPowerReferenceLevel,
            &ShuntPropertyList::setPowerCoefficient};
        result = (m_pShunts->*setters[index.row() - FIRST_NUMBER_ROW])(number);
    }
    if (!isSuccess(result))
        showRefusal(result, range);
    // Sent after a refusal as well, so that the view reads the stored value again in place of the
    // rejected entry.
    emit dataChanged(index, index);
    return isSuccess(result);
}

void ManageShuntsAdapter::onTranslate()
{
    // Without clearing, each language change would append eight more labels behind the old ones,
    // and the rows would keep showing the first set.
    m_names.clear();
    for (INTERNATIONAL_STRING id : {STR_ASSET_NUMBER, STR_MANUFACTURER, STR_MODEL, STR_SERIAL_NUMBER,
             STR_RESISTANCE_VALUE, STR_MAXIMUM_CURRENT, STR_POWER_REFERENCE_LEVEL, STR_POWER_COEFFICIENT})
        m_names << language::translateToString(id);
}

void ManageShuntsAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void ManageShuntsAdapter::onSelect()
{
    // Only the text rows open the keyboard; on a number row no request is sent. The row starts at
    // 0, so a call before any onSelectMenu() concerns the asset number.
    if (m_selectedRow >= 0 && m_selectedRow < FIRST_NUMBER_ROW && m_pShunts != nullptr) {
        const ShuntData shunt = m_pShunts->highlightedProperties();
        // Indexed by row, in the same order as the setters in onSaveSelectedString(), so that the
        // text shown and the text saved belong to the same property.
        const QString texts[] = {shunt.AssetNumber, shunt.Manufacturer, shunt.Model, shunt.SerialNumber};
        emit manageShuntRequested(m_names.value(m_selectedRow), texts[m_selectedRow], this);
    }
    emit dataChanged(index(0, 0), index(PROPERTY_ROWS - 1, 0));
}

void ManageShuntsAdapter::onSaveSelectedString(QString updatedString)
{
    // The target is the row remembered by onSelectMenu(), not one that comes with the text, so
    // that row must not change while the text is being edited.
    if (m_selectedRow < 0 || m_selectedRow >= FIRST_NUMBER_ROW || m_pShunts == nullptr)
        return;
    MRESULT (ShuntPropertyList::*const setters[])(QString const&) = {&ShuntPropertyList::setAssetNumber,
        &ShuntPropertyList::setManufacturer, &ShuntPropertyList::setShuntModel, &ShuntPropertyList::setSerialNumber};
    if ((m_pShunts->*setters[m_selectedRow])(updatedString) >= 0)
        emit dataChanged(index(0, 0), index(PROPERTY_ROWS - 1, 0));
}

void ManageShuntsAdapter::onSelectedItem(KeyIndexes const&)
{
    emit dataChanged(index(0, 0), index(PROPERTY_ROWS - 1, 1));
}

// ---- AC-DC difference points

ShuntAcDcDifferenceAdapter::ShuntAcDcDifferenceAdapter(QObject* parent)
    : ModelAdapterBase(parent)
    , m_pShunts(ShuntPropertyList::instance())
{
}

int ShuntAcDcDifferenceAdapter::rowCount(QModelIndex const& parent) const
{
    // The count belongs to the list's current shunt, so it can differ after another shunt is
    // highlighted.
    return parent.isValid() || m_pShunts == nullptr ? 0 : m_pShunts->selectedAcDcDifferenceCount();
}

int ShuntAcDcDifferenceAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ShuntAcDcDifferenceAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index, rowCount(), 2))
        return QVariant();
    if (role != Qt::DisplayRole)
        return colour(role);
    const QVector<AcDcDifferenceInfo> points = m_pShunts->acDcDifferenceList();
    // The row count and the points come from separate calls to the list, so the row is checked
    // against the points actually received before at() is used.
    if (index.row() >= points.size())
        return QVariant();
    AcDcDifferenceInfo const& point = points.at(index.row());
    return index.column() == 0 ? ShuntPropertyList::acDcDifferenceFrequencyAsString(point.Frequency)
                               : DisplayNumbers::significant(point.AcDcDiff, POINT_DIGITS);
}

Qt::ItemFlags ShuntAcDcDifferenceAdapter::flags(QModelIndex const& index) const
{
    return isCell(index, rowCount(), 2) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

QVariant ShuntAcDcDifferenceAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return QVariant();
    return language::translateToString(section == 0 ? STR_FREQUENCY_IN_HERTZ : STR_AC_DC_DIFFERENCE);
}

void ShuntAcDcDifferenceAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    // Tells the shunt list which point is meant, so the row is known outside this adapter too.
    if (m_pShunts)
        m_pShunts->setAcDcDifferenceFromIndex(m_selectedRow);
}

void ShuntAcDcDifferenceAdapter::onDeleteRow(KeyIndexes const& keyIndex)
{
    // Only the row is checked here. An absent shunt list is caught in onDeleteRowRequested().
    if (m_selectedRow >= 0)
        emit confirmDeleteRow(keyIndex);
    else
        PromptEvent::postPrompt(STR_NO_ROWS_TO_DELETE, 0);
}

void ShuntAcDcDifferenceAdapter::onDeleteRowRequested()
{
    if (m_selectedRow < 0 || m_pShunts == nullptr)
        return;
    const MRESULT result = m_pShunts->deleteAcDcDifferencesPoint(m_selectedRow);
    // The outcome is reported, but no row change is signalled here; the reset is made by the two
    // list change slots.
    if (result < 0)
        postUserError(result);
    else
        PromptEvent::postSelfCancellingPrompt(STR_FREQUENCY_ACDC_DIFF_PAIR_DELETE_SUCCESS);
}

void ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeBegin()
{
    beginResetModel();
}

void ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeEnd()
{
    endResetModel();
}

void ShuntAcDcDifferenceAdapter::onSelectedItem(KeyIndexes const&)
{
    // Another shunt can have a different number of points. dataChanged() cannot tell views about
    // added or missing rows, so the model is reset.
    beginResetModel();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    endResetModel();
}

// ---- point editors

AcDcDifferencePointAdapter::AcDcDifferencePointAdapter(QObject* parent)
    : FixedSizeAdapter(2, 2, parent)
    , m_pShunts(ShuntPropertyList::instance())
    , m_differenceValidator(-DIFFERENCE_LIMIT, DIFFERENCE_LIMIT, 0, this)
    , m_frequencyValidator(0.0, FREQUENCY_TOP, 0, this)
{
    // Beyond the labels, this call also prepares both validators. During construction it runs this
    // class's own onTranslate(), even if a derived class overrides it.
    onTranslate();
}

QVariant AcDcDifferencePointAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index) || m_pShunts == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return m_names.value(index.row());
        // The derived class supplies the frequency as finished text, so it can leave the cell
        // blank. The difference comes as a number and is rounded here: -12.6 is shown as -13.
        return index.row() == 0 ? frequencyText() : wholeNumber(difference());
    case UserValidationRole:
        // data() is const while an editor needs a mutable QValidator, hence the cast. The choice
        // by row must agree with the one in setData().
        return QVariant::fromValue<QValidator*>(const_cast<DoubleValidatorWithPrompt*>(
            index.row() == 0 ? &m_frequencyValidator : &m_differenceValidator));
    default:
        return colour(role);
    }
}

Qt::ItemFlags AcDcDifferencePointAdapter::flags(QModelIndex const& index) const
{
    if (!isCell(index))
        return NO_ITEM_FLAGS;
    return index.column() == 1 ? EDITABLE_ITEM_FLAGS : SELECTABLE_ITEM_FLAGS;
}

bool AcDcDifferencePointAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!isCell(index) || index.column() != 1 || role != Qt::EditRole || m_pShunts == nullptr)
        return false;
    double number = 0.0;
    // The sign matters by row: -250 is within the difference range but is refused as a frequency,
    // which starts at 0.
    DoubleValidatorWithPrompt const& range = index.row() == 0 ? m_frequencyValidator : m_differenceValidator;
    MRESULT result = readWithin(value, range, number);
    if (isSuccess(result))
        result = setPointValue(index.row(), number);
    if (!isSuccess(result))
        showRefusal(result, range);
    // As in ManageShuntsAdapter, a refused entry is also announced, which brings back the stored
    // value.
    emit dataChanged(index, index);
    return isSuccess(result);
}

void AcDcDifferencePointAdapter::onTranslate()
{
    m_names = QStringList{language::translateToString(STR_FREQUENCY_IN_HERTZ),
        language::translateToString(STR_AC_DC_DIFFERENCE)};
    makeFree(m_differenceValidator);
    makeFree(m_frequencyValidator);
}

EditAcDcDifferenceAdapter::EditAcDcDifferenceAdapter(QObject* parent)
    : AcDcDifferencePointAdapter(parent)
{
}

QString EditAcDcDifferenceAdapter::frequencyText() const
{
    // The list is used without a null check, since data() calls this only after making one.
    return DisplayNumbers::significant(shunts()->acDcDifferenceFrequency(), POINT_DIGITS);
}

double EditAcDcDifferenceAdapter::difference() const
{
    return shunts()->acDcDifferenceFactor();
}

MRESULT EditAcDcDifferenceAdapter::setPointValue(int row, double value)
{
    // An edit goes straight to the list, and its result decides in setData() whether a refusal is
    // shown.
    return row == 0 ? shunts()->setAcDcDifferenceFrequency(value) : shunts()->setAcDcDifferenceFactor(value);
}

InsertAcDcDifferencesAdapter::InsertAcDcDifferencesAdapter(QObject* parent)
    : AcDcDifferencePointAdapter(parent)
{
}

// Empty until a frequency is entered.
QString InsertAcDcDifferencesAdapter::frequencyText() const
{
    const double frequency = shunts()->newAcDcDifferenceFrequency();
    // A frequency of zero counts as not yet entered. The comparison uses a tiny tolerance instead
    // of testing for exactly 0.0.
    return std::fabs(frequency) < std::numeric_limits<double>::epsilon() ? NO_TEXT
                                                                          : DisplayNumbers::significant(frequency, POINT_DIGITS);
}

double InsertAcDcDifferencesAdapter::difference() const
{
    // A zero difference is a real value, so unlike the frequency it is displayed as 0.
    return shunts()->newAcDcDifferenceFactor();
}

MRESULT InsertAcDcDifferencesAdapter::setPointValue(int row, double value)
{
    if (row == 0)
        shunts()->setNewAcDcDifferenceFrequency(value);
    else
        shunts()->setNewAcDcDifferenceFactor(value);
    // The value only goes into the new point's buffer, so the range check in setData() is the only
    // one that can refuse it at this stage.
    return MR_OK;
}

} // namespace Kestrune
