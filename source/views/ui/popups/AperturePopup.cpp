/*
 * Lets the user pick a row from a table of aperture modes or type an NPLC or aperture number. The
 * edit manager's signals open a field through editItem, and the field's editingFinished leads to
 * completeEntry, which hands a valid number to the settings and refills both fields from them. The
 * popup and the edit manager tell each other about edit mode, so leaving it elsewhere also resets
 * the fields here. Row choices pass through m_cursor and leave as menuSelectionChanged. Most edit
 * steps do nothing while the popup is hidden.
 */
#include "AperturePopup.h"

#include "AperturePopupDelegate.h"
#include "DoubleValidatorWithPrompt.h"
#include "FontRepository.h"
#include "UiEditManager.h"
#include "adapters/AcquisitionAdapter.h"
#include "primary/AcquisitionSettings.h"
#include "ui_AperturePopup.h"

namespace Kestrune {

namespace {

// Outside an edit the field is black on white.
void setFieldColours(QLineEdit* field, bool isEditing)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, isEditing ? Qt::black : Qt::white);
    palette.setColor(QPalette::Text, isEditing ? Qt::white : Qt::black);
    field->setPalette(palette);
}

} // namespace

AperturePopup::AperturePopup(AcquisitionSettings* pSettings, AcquisitionAdapter* pAdapter, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_AperturePopup>())
    , m_pAdapter(pAdapter)
    , m_pDelegate(std::make_unique<AperturePopupDelegate>())
    , m_pSettings(pSettings)
{
    m_pUi->setupUi(this);
    // The table exists only after setupUi, so the cursor made with a null table is replaced here.
    m_cursor = CustomWidget::RowCursor(tableView());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFont(FontRepository::labelFont());
    setAutoFillBackground(true);
    QTableView* table = tableView();
    table->setItemDelegate(m_pDelegate.get());
    table->setFont(FontRepository::labelFont());
    setFieldColours(nplcField(), false);
    setFieldColours(apertureField(), false);
    m_nplcFocus.installOn(nplcField());
    m_apertureFocus.installOn(apertureField());

    if (pAdapter != nullptr)
        connect(this, &AperturePopup::trackFocus, pAdapter, &AcquisitionAdapter::onTrackFocus);
    if (pSettings != nullptr) {
        connect(pSettings, &AcquisitionSettings::apertureTextChanged, this, &AperturePopup::onApertureChanged);
        connect(pSettings, &AcquisitionSettings::nplcTextChanged, this, &AperturePopup::onNplcChanged);
    }
    UiEditManager* edits = UiEditManager::instance();
    // Edit mode is signalled both ways: editItem reports to the manager, and the manager's own
    // signal comes back to onEditModeChanged.
    connect(this, &AperturePopup::editModeChanged, edits, qOverload<bool>(&UiEditManager::onEditModeChanged));
    connect(edits, qOverload<bool, QEvent*>(&UiEditManager::editModeChanged), this,
            &AperturePopup::onEditModeChanged);
    connect(edits, &UiEditManager::editLeftItem, this, &AperturePopup::onEditNplc);
    connect(edits, &UiEditManager::editRightItem, this, &AperturePopup::onEditAperture);
    // editingFinished comes on Return or Enter and also when the field loses the focus, so
    // completeEntry has to check that an edit is under way.
    connect(apertureField(), &QLineEdit::editingFinished, this, &AperturePopup::onEditApertureComplete);
    connect(nplcField(), &QLineEdit::editingFinished, this, &AperturePopup::onEditNplcComplete);

    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setModel gives the table a new selection model, so the connection to selectionChanged has to
    // follow it.
    table->setModel(pAdapter);
    nplcField()->setMaxLength(MAXIMUM_ENTRY_LENGTH);
    apertureField()->setMaxLength(MAXIMUM_ENTRY_LENGTH);
    if (table->selectionModel() != nullptr)
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AperturePopup::onSelectRow,
                Qt::UniqueConnection);
}

// The table goes before the delegate it paints with.
AperturePopup::~AperturePopup()
{
    // The delegate is a member and would be destroyed before the base class deletes the child
    // widgets. Deleting the table here also takes it off its parent's list of children, so it is
    // not deleted twice.
    delete m_pUi->m_pTableView;
}

QTableView* AperturePopup::tableView() const
{
    return m_pUi->m_pTableView;
}

QLineEdit* AperturePopup::nplcField() const
{
    return m_pUi->m_pNplcEdit;
}

QLineEdit* AperturePopup::apertureField() const
{
    return m_pUi->m_pApertureEdit;
}

// The settings keep only the validators of the latest call.
void AperturePopup::initialize()
{
    restoreValues();
    if (m_pSettings != nullptr) {
        apertureField()->setValidator(m_pSettings->validatorForAperture());
        nplcField()->setValidator(m_pSettings->validatorForNplc());
    }
    // On a hidden popup these two calls change no colours and emit nothing.
    editItem(apertureField(), false);
    editItem(nplcField(), false);
}

void AperturePopup::restoreValues()
{
    if (m_pSettings == nullptr)
        return;
    // Recalculated first, so that both strings are read from the same up-to-date state.
    m_pSettings->recalculate();
    apertureField()->setText(m_pSettings->apertureAsFormattedString());
    nplcField()->setText(m_pSettings->nplcAsFormattedString());
}

void AperturePopup::setFocusToList(int row)
{
    emit menuSelectionChanged(m_cursor.focus(row));
}

void AperturePopup::setSelection(int row)
{
    m_cursor.select(row);
}

void AperturePopup::resetSelection()
{
    m_cursor.select(m_cursor.activeRow());
}

QModelIndex AperturePopup::selection()
{
    return m_cursor.current();
}

void AperturePopup::setSelectedModelIndex(int row)
{
    QTableView* table = tableView();
    if (table->model() != nullptr)
        table->selectionModel()->select(table->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// The delegate notes this row while it paints, so after a change it is current only once the table
// has been drawn again.
int AperturePopup::currentSelectedRow() const
{
    return m_pDelegate->currentSelectedAndFocusedRow();
}

void AperturePopup::setCurrentSelectedRow(int row)
{
    m_pDelegate->setCurrentSelectedAndFocusedRow(row);
}

// An entry is white on black.
void AperturePopup::editItem(QLineEdit* field, bool begin)
{
    if (!isVisible())
        return;
    if (begin) {
        // Sent before the field takes the focus, so the adapter learns which row was active in the
        // list.
        emit trackFocus(m_cursor.activeRow());
        setFieldColours(field, true);
        field->clear();
        field->setFocus(Qt::OtherFocusReason);
    } else {
        setFieldColours(field, false);
    }
    emit editModeChanged(begin);
}

void AperturePopup::onSelectRow(QItemSelection const& selected, QItemSelection const&)
{
    const QModelIndex first = m_cursor.takeSelected(selected);
    if (first.isValid())
        emit menuSelectionChanged(first);
}

void AperturePopup::onApertureChanged(QString apertureText)
{
    apertureField()->setText(apertureText);
}

void AperturePopup::onNplcChanged(QString nplcText)
{
    nplcField()->setText(nplcText);
}

void AperturePopup::onEditNplc()
{
    if (!isVisible() || m_pSettings == nullptr)
        return;
    // The other field gets its stored text back before the focus moves. Losing the focus can
    // finish that field's entry, and a half-typed number left in it could then be applied.
    apertureField()->setText(m_pSettings->apertureAsFormattedString());
    editItem(nplcField(), true);
}

void AperturePopup::onEditAperture()
{
    if (!isVisible() || m_pSettings == nullptr)
        return;
    nplcField()->setText(m_pSettings->nplcAsFormattedString());
    editItem(apertureField(), true);
}

void AperturePopup::onEditNplcComplete()
{
    completeEntry(nplcField(), true);
}

void AperturePopup::onEditApertureComplete()
{
    completeEntry(apertureField(), false);
}

// The setter's result is not examined: whether the settings took, rounded or
// refused the number, both fields then show what they hold. A value with its
// unit is no number and stays in the field, in edit.
void AperturePopup::completeEntry(QLineEdit* field, bool isNplc)
{
    if (!isVisible() || !UiEditManager::instance()->isEditEnabled() || m_pSettings == nullptr)
        return;
    bool isNumber = false;
    // Read before editItem ends the edit, because that can lead through the edit manager to
    // restoreValues, which overwrites the field. "0.5" is a number and is applied; "10 ms" or an
    // empty field is not.
    const double value = field->text().toDouble(&isNumber);
    if (isNumber) {
        editItem(field, false);
        if (isNplc)
            m_pSettings->setNplc(value);
        else
            m_pSettings->setApertureTime(value);
        // Setting one value can change the other, so both fields are read again.
        restoreValues();
    }
    setFocusToList(m_cursor.activeRow());
}

// Acts only on the end of edit mode; the begin is handled by onEditNplc and onEditAperture.
void AperturePopup::onEditModeChanged(bool isBeginEdit, QEvent*)
{
    if (isBeginEdit || !isVisible())
        return;
    // A reset drops the table's selection and current cell, which is why setFocusToList follows
    // it.
    tableView()->reset();
    emit editModeChanged(false);
    editItem(apertureField(), false);
    editItem(nplcField(), false);
    setFocusToList(m_cursor.activeRow());
    // Replaces whatever was left half typed with the stored values.
    restoreValues();
}

} // namespace Kestrune
