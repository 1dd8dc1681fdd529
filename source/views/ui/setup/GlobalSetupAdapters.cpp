/*
 * Serves two setup screens: a summary of the calibration stores that cannot be edited, and the
 * passcode entry that leads to calibration selection. The summary stores just its labels and reads
 * the adjustment operation for each value as it is drawn. A typed passcode goes to the function
 * manager, whose access result decides whether the next screen is requested.
 */
#include "setup/GlobalSetupAdapters.h"

#include "Errors.h"
#include "FunctionManager.h"
#include "PromptEvent.h"
#include "language/Language.h"
#include "primary/AdjustOperation.h"

#include <QColor>
#include <QPen>

namespace Kestrune {

namespace {

// The active store in row 0 and three dates below it. The label list, the switch in data() and the
// range in onCalInfoChanged() all depend on this order.
constexpr int SUMMARY_ROWS = 4;
// Shown, not selectable.
constexpr Qt::ItemFlags SHOWN_ITEM_FLAGS = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;

} // namespace

CalibrationAdjustmentAdapter::CalibrationAdjustmentAdapter(QObject* parent)
    : FixedSizeAdapter(SUMMARY_ROWS, 2, parent)
{
    onTranslate();
}

QVariant CalibrationAdjustmentAdapter::data(QModelIndex const& index, int role) const
{
    AdjustOperation* pAdjust = AdjustOperation::instance();
    if (!isCell(index) || pAdjust == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return m_names.value(index.row()) + QLatin1Char(':');
        switch (index.row()) {
        case 0:
            return language::translateToString(AdjustOperation::convertToStringEnum(pAdjust->activeStore()));
        case 1:
            return pAdjust->getCertifiedDateAsString();
        case 2:
            return pAdjust->getBaselineDateAsString();
        default:
            return pAdjust->getBaselineCopyDateAsString();
        }
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(Qt::white);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CalibrationAdjustmentAdapter::flags(QModelIndex const& index) const
{
    return isCell(index) ? SHOWN_ITEM_FLAGS : NO_ITEM_FLAGS;
}

bool CalibrationAdjustmentAdapter::setData(QModelIndex const&, QVariant const&, int)
{
    return false;
}

void CalibrationAdjustmentAdapter::onTranslate()
{
    m_names.clear();
    for (INTERNATIONAL_STRING id : {STR_ACTIVE_STORES, STR_CERTIFIED_LAST_ADJUSTMENT, STR_BASELINE_LAST_ADJUSTMENT,
             STR_CERTIFIED_COPIED_TO_BASELINE})
        m_names << language::translateToString(id);
}

void CalibrationAdjustmentAdapter::onCalInfoChanged()
{
    // Row 0 is left out because it shows the active store and no date.
    emit dataChanged(index(1, 1), index(SUMMARY_ROWS - 1, 1));
}

AdjustPasscodeAdapter::AdjustPasscodeAdapter(QObject* parent)
    : MaskedPasscodeAdapter(parent)
{
}

// A refused passcode is shown as the access control's prompt; an accepted
// one clears it and opens the calibration selection.
bool AdjustPasscodeAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    FunctionManager* pManager = FunctionManager::m_pInstance;
    if (!isPasscodeEdit(index, role) || pManager == nullptr)
        return false;
    const MRESULT result = pManager->setAdjust(value.toString()).accessResult;
    // Zero and positive results count as accepted, negative ones as refused.
    if (result >= 0)
        emit calibrationSelectOptionRequested();
    // Called for an accepted result as well, since this is the call that clears an earlier prompt.
    postUserError(result);
    emit dataChanged(index, index);
    return result >= 0;
}

void AdjustPasscodeAdapter::onSelectedItem(KeyIndexes const&)
{
    PromptEvent::postPrompt(STR_PASSCODE_MESSAGE, 0);
}

} // namespace Kestrune
