/*
 * Feeds the calibration adjustment screens as table models whose cells are read on demand from the
 * adjustment operation, the capabilities, the look-and-feel and the access control. The adapters
 * themselves keep little more than translated row names, a selected row and a flag for an open
 * question. On the screens that lead somewhere, onSelectMenu records the row and onSelect later
 * acts on the row recorded last. Key slots write through a setter first and send their signals
 * afterwards, so that views read the new state. These shared objects may be absent, and the code
 * tests for that before it uses them.
 */
#include "setup/CalibrationAdapters.h"

#include "DisplayNumbers.h"
#include "FormattedReading.h"
#include "PromptEvent.h"
#include "adapters/SettingTableAdapter.h"
#include "language/Language.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"

#include <QColor>
#include <QPen>


namespace Kestrune {

namespace {

constexpr int TWO_KEYS = 2;
// Significant digits for the target when the operation has no primary reading to format it.
constexpr int TARGET_DIGITS = 6;
// Minimum width of a step id, filled with zeros: 7 shows as 007, while 1234 keeps its four digits.
constexpr int STEP_ID_DIGITS = 3;

// May be null, so a caller tests the pointer or relies on a test made earlier on its path.
AdjustOperation* adjust()
{
    return AdjustOperation::instance();
}

// The texts keep the order of the ids, and the adapters look them up by row number, so the order
// of each list passed in is also the row order.
QStringList translated(std::initializer_list<INTERNATIONAL_STRING> ids)
{
    QStringList texts;
    for (INTERNATIONAL_STRING id : ids)
        texts << language::translateToString(id);
    return texts;
}

// For the model whose row count changes while running. Testing the upper bounds is enough, as a
// valid QModelIndex has no negative row or column.
bool isCell(QModelIndex const& index, int rows, int columns)
{
    return index.isValid() && index.row() < rows && index.column() < columns;
}

// Colours of a screen: its background and text pen.
QVariant colour(int role, Qt::GlobalColor background, Qt::GlobalColor pen)
{
    if (role == Qt::BackgroundRole)
        return QColor(background);
    if (role == Qt::ForegroundRole)
        return QPen(pen);
    // Other roles get an empty variant, which lets data() methods use this function as their
    // default branch.
    return QVariant();
}

// Without an access control the answer is no, so the factory row stays closed.
bool hasFactoryAccess()
{
    AccessControl* pAccess = AccessControl::m_pInstance;
    return pAccess != nullptr && pAccess->isFactoryAccessEnabled();
}

QString stepIdText(unsigned stepId)
{
    return QStringLiteral("%1").arg(stepId, STEP_ID_DIGITS, 10, QLatin1Char('0'));
}

// Wraps a bare number, because selectionChanged carries KeyIndexes.
KeyIndexes keyWithValue(int value)
{
    KeyIndexes keyIndexes;
    keyIndexes.setValue(value);
    return keyIndexes;
}

} // namespace

// ---- factory settings

CalibrationFactorySettingsAdapter::CalibrationFactorySettingsAdapter(QObject* parent)
    : FixedSizeAdapter(4, 2, parent)
{
    // Loads the row names at once; while m_names is empty, value(row) would give blank labels.
    onTranslate();
}

QVariant CalibrationFactorySettingsAdapter::data(QModelIndex const& index, int role) const
{
    Capabilities* pCapabilities = Capabilities::m_pInstance;
    LookAndFeel* pLook = LookAndFeel::m_pInstance;
    // All of these are needed for whichever cell is asked for, since the choices array below reads
    // from each of them before the row is looked at.
    if (!isCell(index) || adjust() == nullptr || pCapabilities == nullptr || pLook == nullptr)
        return QVariant();
    // The current choice of each row, indexed by row number. Entry 0 is a filler, because the
    // serial number is typed and not chosen.
    const int choices[] = {0, int(pCapabilities->modelNumberAsEnumeration()), int(adjust()->correctionApplication()),
        pLook->colorSchemeAsIndex()};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return m_names.value(row) + QLatin1Char(':');
        switch (row) {
        case 0:
            return pCapabilities->serialNumber();
        case 1:
            return pCapabilities->modelNumberAsString();
        case 2:
            return language::translateToString(adjust()->areCorrectionsApplied() ? STR_SK_ON : STR_SK_OFF);
        default:
            return pLook->colorSchemeAsString();
        }
    case KeyIndexRole:
        return row == 0 ? createKeyIndex(0, 0) : createKeyIndex(choices[row], TWO_KEYS);
    case ItemSelectableRole:
        return row == 0 ? QVariant() : QVariant(choices[row]);
    default:
        return colour(role, Qt::white, Qt::black);
    }
}

Qt::ItemFlags CalibrationFactorySettingsAdapter::flags(QModelIndex const& index) const
{
    if (!isCell(index))
        return NO_ITEM_FLAGS;
    // The serial number's value cell alone takes typed text; its label and the other three rows
    // can just be selected.
    return index.row() == 0 && index.column() == 1 ? EDITABLE_ITEM_FLAGS : SELECTABLE_ITEM_FLAGS;
}

// The serial number is the identity's to refuse without factory access.
bool CalibrationFactorySettingsAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    Capabilities* pCapabilities = Capabilities::m_pInstance;
    // The setter stands last in this chain, so it runs only once the cell and the role have been
    // accepted. A negative result is a refusal, and then no change is announced.
    if (!isCell(index) || index.row() != 0 || index.column() != 1 || role != Qt::EditRole
        || pCapabilities == nullptr || pCapabilities->setSerialNumber(value.toString()) < 0)
        return false;
    emit dataChanged(index, index);
    return true;
}

void CalibrationFactorySettingsAdapter::onTranslate()
{
    m_names = translated({STR_SET_SERIAL_NUMBER, STR_SET_MODEL_NUMBER, STR_APPLY_CORRECTIONS, STR_COLOR_SCHEME});
    // Blanks around a translation would otherwise end up before the colon that data() appends.
    for (QString& name : m_names)
        name = name.trimmed();
}

void CalibrationFactorySettingsAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void CalibrationFactorySettingsAdapter::onSelect()
{
    // Selecting changes no setting on this screen; it just announces the whole table of four rows
    // and two columns.
    emit dataChanged(index(0, 0), index(3, 1));
}

// Shared by the slots that report a change already made: it refreshes the row and announces the
// matching key, but sets nothing itself.
void CalibrationFactorySettingsAdapter::followKey(int row, int value)
{
    refreshRow(row, 1);
    emit selectionChanged(keyWithValue(value));
}

void CalibrationFactorySettingsAdapter::onUpdateModelNumber(int index)
{
    followKey(1, index);
}

// The model checks the access: without the factory level nothing changes.
void CalibrationFactorySettingsAdapter::onSetModel(KeyIndexes const& keyIndex)
{
    // This slot sends no signal of its own. onUpdateModelNumber is the one that refreshes row 1
    // and announces the key.
    if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
        pSetup->setModel(Capabilities::MODEL_NUMBER(keyIndex.value()));
}

void CalibrationFactorySettingsAdapter::onApplyCorrection(KeyIndexes const& keyIndex)
{
    if (adjust())
        adjust()->setCorrectionApplication(AdjustOperation::APPLY_CORRECTION(keyIndex.value()));
    refreshRow(2, 1);
    emit selectionChanged(keyIndex);
}

void CalibrationFactorySettingsAdapter::onSetColorScheme(KeyIndexes const& keyIndex)
{
    if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
        pLook->setDisplayColorScheme(LookAndFeel::COLOR_SCHEME(keyIndex.value()));
    // Announces the key without refreshing the row; onUpdateColorScheme does both for row 3.
    emit selectionChanged(keyIndex);
}

void CalibrationFactorySettingsAdapter::onUpdateColorScheme(int index)
{
    followKey(3, index);
}

// ---- selection

CalibrationSelectionAdapter::CalibrationSelectionAdapter(QObject* parent)
    : FixedSizeAdapter(4, 2, parent)
{
    onTranslate();
}

// One rule for both flags() and the text colour in data(), so a gray row is also one that cannot
// be selected. Row 2 is closed while the baseline store is active or no operation exists, and row
// 3 without factory access.
bool CalibrationSelectionAdapter::isRowEnabled(int row) const
{
    switch (row) {
    case 2:
        return adjust() != nullptr && !adjust()->isActiveStoreBaseLine();
    case 3:
        return hasFactoryAccess();
    default:
        return true;
    }
}

QVariant CalibrationSelectionAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index) || adjust() == nullptr)
        return QVariant();
    const int row = index.row();
    const int store = int(adjust()->activeStore());
    switch (role) {
    case Qt::DisplayRole:
        if (row == 0)
            return index.column() == 0
                ? m_names.value(0) + QLatin1Char(':')
                : language::translateToString(AdjustOperation::convertToStringEnum(adjust()->activeStore()));
        // Without factory access the factory row shows nothing.
        if (index.column() == 1 || (row == 3 && !hasFactoryAccess()))
            return QString();
        return m_names.value(row);
    case Qt::DecorationRole:
        // Row 2 keeps its decoration even while it is disabled, whereas row 3 loses it together
        // with its text when factory access is missing.
        return row == 1 || row == 2 || (row == 3 && hasFactoryAccess());
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::ForegroundRole:
        return QPen(isRowEnabled(row) ? Qt::black : Qt::gray);
    case KeyIndexRole:
        return row == 0 ? createKeyIndex(store, TWO_KEYS) : createKeyIndex(0, 0);
    case ItemSelectableRole:
        return row == 0 ? QVariant(store) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags CalibrationSelectionAdapter::flags(QModelIndex const& index) const
{
    return isCell(index) && isRowEnabled(index.row()) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

void CalibrationSelectionAdapter::onTranslate()
{
    // The order fixes the row numbers that isRowEnabled(), data() and the switch in onSelect()
    // work with.
    m_names = translated(
        {STR_SET_ACTIVE_STORES, STR_MANAGE_CAL_STORES, STR_CERTIFIED_STORES_ADJUSTMENT, STR_FACTORY_PROMPT});
}

void CalibrationSelectionAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void CalibrationSelectionAdapter::onSelect()
{
    // Row 0 leads nowhere, as its store is changed by keys through onActiveStoreItem(). The
    // signals for rows 1 and 3 carry their own row number.
    switch (m_selectedRow) {
    case 1:
        emit calibrationManageStoresSelected(1);
        break;
    case 2:
        emit certifiedStoresAdjustmentSelected();
        break;
    case 3:
        emit factorySettingsSelected(3);
        break;
    default:
        break;
    }
    emit dataChanged(index(0, 0), index(3, 1));
}

// Rows 2 and 3 follow the store in their state and colours.
void CalibrationSelectionAdapter::onActiveStoreItem(KeyIndexes const& keyIndex)
{
    // The store must be set before the signals go out, because isRowEnabled() reads it back: after
    // a change to the baseline, row 2 is drawn gray on the next paint.
    if (adjust())
        adjust()->setActiveStore(AdjustOperation::ACTIVE_STORES(keyIndex.value()));
    refreshRow(0, 1);
    emit dataChanged(index(1, 0), index(3, 1));
    emit selectionChanged(keyIndex);
}

// ---- manage stores

CalibrationManageStoresAdapter::CalibrationManageStoresAdapter(QObject* parent)
    : FixedSizeAdapter(2, 2, parent)
{
    onTranslate();
}

QVariant CalibrationManageStoresAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? m_names.value(index.row()) : QString();
    case Qt::DecorationRole:
    case SelectableRole:
        return true;
    case KeyIndexRole:
        return createKeyIndex(0, 0);
    default:
        return colour(role, Qt::white, Qt::black);
    }
}

Qt::ItemFlags CalibrationManageStoresAdapter::flags(QModelIndex const& index) const
{
    return isCell(index) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

// Nothing can be stored on this screen. A valid cell is announced so that views read the model's
// text again, and the result is false in either case.
bool CalibrationManageStoresAdapter::setData(QModelIndex const& index, QVariant const&, int)
{
    if (isCell(index))
        emit dataChanged(index, index);
    return false;
}

void CalibrationManageStoresAdapter::onTranslate()
{
    // Row 0 clears and row 1 copies; onSelect() picks the question and the signal by these
    // positions.
    m_names = translated({STR_CLEAR_CERTIFIED_STORES, STR_COPY_CERTIFIED_STORES_TO_BASELINE});
}

void CalibrationManageStoresAdapter::onSelectMenu(QModelIndex index)
{
    // A menu move closes an open question even when it lands on the same row, so the next
    // onSelect() asks again. With row 0 pending, moving to row 1 also sends rowSelectionChanged,
    // while choosing row 0 again does not. The comparison needs the old m_selectedRow and so comes
    // before the assignment.
    if (m_isConfirmationPending) {
        m_isConfirmationPending = false;
        if (index.row() != m_selectedRow)
            emit rowSelectionChanged();
    }
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

// A second select on the same row waits for the answer to the first.
void CalibrationManageStoresAdapter::onSelect()
{
    if (m_selectedRow >= 0 && m_selectedRow < 2 && !m_isConfirmationPending) {
        // Just the question and a signal go out from here; the clearing or copying is left to the
        // receiver of the signal.
        PromptEvent::postPrompt(m_names.value(m_selectedRow) + QLatin1Char('?'), 0);
        if (m_selectedRow == 0)
            emit clearCertifiedStoresSelected(0);
        else
            emit copyCertifiedStoresSelected(1);
        m_isConfirmationPending = true;
    }
    emit dataChanged(index(0, 0), index(1, 1));
}

// ---- certified-stores adjustment

CertifiedStoresAdjustmentAdapter::CertifiedStoresAdjustmentAdapter(QObject* parent)
    : FixedSizeAdapter(3, 2, parent)
{
    onTranslate();
}

// The caller must have made sure that the operation exists, as data() does. The label of row 0
// holds the point number too: for point 7 it is the translated name, then 007, then the colon, so
// the label as well as the value depends on the current point.
QString CertifiedStoresAdjustmentAdapter::text(int row, int column) const
{
    AdjustOperation* pAdjust = adjust();
    if (column == 0)
        return m_names.value(row) + (row == 0 ? stepIdText(pAdjust->getPoint()) : QString()) + QLatin1Char(':');
    switch (row) {
    case 0:
        return pAdjust->getPointName();
    case 1:
        return pAdjust->getInputString();
    default: {
        FormattedReading* pReading = pAdjust->primaryReading();
        return pReading ? pReading->asFormattedString(pAdjust->target())
                        : DisplayNumbers::significant(pAdjust->target(), TARGET_DIGITS);
    }
    }
}

QVariant CertifiedStoresAdjustmentAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index) || adjust() == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::EditRole:
        return true;
    case UserEditableRole:
        return index.row() == 2;
    default:
        return colour(role, Qt::black, Qt::white);
    }
}

Qt::ItemFlags CertifiedStoresAdjustmentAdapter::flags(QModelIndex const& index) const
{
    return isCell(index) && index.row() == 2 && index.column() == 1 ? EDITABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

// Text that is not a finite number is refused, never taken as 0.
bool CertifiedStoresAdjustmentAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!isCell(index) || index.row() != 2 || index.column() != 1 || role != Qt::EditRole || adjust() == nullptr)
        return false;
    double target = 0.0;
    // Parsing comes first, so setTarget() is reached only by text that was accepted as a number. A
    // negative result from it is a refusal, and the cell is then not announced.
    if (!SettingTableAdapter::readNumber(value, target) || adjust()->setTarget(target) < 0)
        return false;
    emit dataChanged(index, index);
    return true;
}

void CertifiedStoresAdjustmentAdapter::onTranslate()
{
    m_names = translated({STR_STEP, STR_INPUT, STR_TARGET});
}

void CertifiedStoresAdjustmentAdapter::onPreviousStepRequested(KeyIndexes const&)
{
    if (adjust())
        adjust()->previousStep();
    // The step's number and name are read from the operation, so the refresh has to follow the
    // move.
    refreshRow(0, 1);
}

void CertifiedStoresAdjustmentAdapter::onNextStepRequested(KeyIndexes const&)
{
    if (adjust())
        adjust()->nextStep();
    refreshRow(0, 1);
}

void CertifiedStoresAdjustmentAdapter::onAdjustRequested(KeyIndexes const&)
{
    // Sends no signal itself; onAdjustInfoChanged() is the slot that refreshes the step, input and
    // target.
    if (adjust())
        adjust()->adjust();
}

void CertifiedStoresAdjustmentAdapter::onAdjustInfoChanged()
{
    // All three values belong to the current point, so they are refreshed together.
    refreshRow(0, 1);
    emit dataChanged(index(1, 1), index(2, 1));
}

// ---- go to step

AdjustmentGotoStepAdapter::AdjustmentGotoStepAdapter(int entryRow, QObject* parent)
    : ModelAdapterBase(parent)
    , m_entryRow(entryRow)
{
}

// Zero without an operation. A row below this count therefore proves that adjust() is not null,
// which data(), activeStepId() and onSelect() rely on when they use it without a test of their
// own.
int AdjustmentGotoStepAdapter::stepCount() const
{
    return adjust() != nullptr ? adjust()->stepIds().size() : 0;
}

int AdjustmentGotoStepAdapter::rowCount(QModelIndex const& parent) const
{
    // Short lists are padded with blank rows: 3 steps give 7 rows, 12 steps give 12. A valid
    // parent has no rows because the table is flat.
    return parent.isValid() ? 0 : std::max(stepCount(), MINIMUM_ROWS);
}

int AdjustmentGotoStepAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AdjustmentGotoStepAdapter::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !isCell(index, rowCount(), 2))
        return QVariant();
    if (index.row() >= stepCount())
        return QString();
    // The check above keeps at() within the id list. The names go through value(), so a name list
    // shorter than the id list gives an empty name.
    return index.column() == 0 ? stepIdText(adjust()->stepIds().at(index.row()))
                               : adjust()->stepNames().value(index.row());
}

Qt::ItemFlags AdjustmentGotoStepAdapter::flags(QModelIndex const& index) const
{
    // Padding rows can be selected too, which is why activeStepId() and onSelect() compare the row
    // with stepCount() again.
    return isCell(index, rowCount(), 2) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

QVariant AdjustmentGotoStepAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Vertical headers are answered with empty text, so no row numbers are drawn beside the steps.
    if (orientation != Qt::Horizontal || section < 0 || section > 1)
        return QString();
    return language::translateToString(section == 0 ? STR_ADJUST_STEP_ID : STR_ADJUST_STEP);
}

unsigned short AdjustmentGotoStepAdapter::activeStepId() const
{
    return m_selectedRow >= 0 && m_selectedRow < stepCount() ? adjust()->stepIds().at(m_selectedRow) : 0;
}

void AdjustmentGotoStepAdapter::selectStep(unsigned short stepId)
{
    if (adjust() == nullptr)
        return;
    // An unknown id gives -1 and leaves the selection as it was. With ids 5, 8 and 9, step 8
    // selects row 1 and asks for the focus there.
    const int row = adjust()->stepIds().indexOf(stepId);
    if (row < 0)
        return;
    m_selectedRow = row;
    emit setFocusableRowIndex(row);
}

void AdjustmentGotoStepAdapter::resetAdjustStep(unsigned short stepId)
{
    selectStep(stepId);
}

void AdjustmentGotoStepAdapter::onSelectMenu(QModelIndex index)
{
    if (m_isConfirmationPending) {
        m_isConfirmationPending = false;
        if (index.row() != m_selectedRow)
            emit rowSelectionChanged();
    }
    m_selectedRow = index.row();
    // Cleared on each menu move, whether or not a question was pending.
    PromptEvent::clearPrompt();
}

// The first two steps restart the adjustment: they ask once before jumping.
void AdjustmentGotoStepAdapter::onSelect()
{
    // The padding keeps rowCount() at MINIMUM_ROWS or more, so the last row exists even with no
    // steps.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    if (m_selectedRow < 0 || m_selectedRow >= stepCount())
        return;
    if (m_selectedRow > 1) {
        // From row 2 on, the step is set before the signal, so receivers find the operation
        // already at the new step.
        adjust()->setStep(adjust()->stepIds().at(m_selectedRow));
        emit adjustmentStepGoBack();
    } else if (!m_isConfirmationPending) {
        // Keeps a repeated select from posting the question again until onSelectMenu() resets it.
        // For these two rows the step is not set here; the row number goes out with the signal
        // instead.
        m_isConfirmationPending = true;
        PromptEvent::postPrompt(STR_GOTO_STEP_ARE_YOU_SURE, 0);
        emit selectAdjustStepConfirmation(m_selectedRow);
    }
    emit setFocusableRowIndex(m_selectedRow);
}

void AdjustmentGotoStepAdapter::onSelectedItem(KeyIndexes const&)
{
    // Moves the selection to the point the operation is at; the key's value plays no part.
    if (adjust())
        selectStep(adjust()->getPoint());
}

} // namespace Kestrune
