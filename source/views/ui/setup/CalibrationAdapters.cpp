#include "setup/CalibrationAdapters.h"

#include "MResult.h"
#include "primary/AdjustOperation.h"

namespace Kestrune {

CalibrationFactorySettingsAdapter::CalibrationFactorySettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

CalibrationSelectionAdapter::CalibrationSelectionAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

CalibrationManageStoresAdapter::CalibrationManageStoresAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

CertifiedStoresAdjustmentAdapter::CertifiedStoresAdjustmentAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void CertifiedStoresAdjustmentAdapter::onAdjustInfoChanged()
{
    beginResetModel();
    endResetModel();
}

AdjustmentGotoStepAdapter::AdjustmentGotoStepAdapter(int entryRow, QObject* parent)
    : ModelAdapterBase(parent)
    , m_entryRow(entryRow)
{
}

int AdjustmentGotoStepAdapter::rowCount(QModelIndex const&) const
{
    AdjustOperation const* pAdjust = AdjustOperation::instance();
    return pAdjust != nullptr ? pAdjust->stepIds().size() : 0;
}

int AdjustmentGotoStepAdapter::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant AdjustmentGotoStepAdapter::data(QModelIndex const& index, int role) const
{
    AdjustOperation const* pAdjust = AdjustOperation::instance();
    if (role != Qt::DisplayRole || pAdjust == nullptr || index.row() >= pAdjust->stepIds().size())
        return QVariant();
    if (index.column() == 0)
        return pAdjust->stepNames().value(index.row());
    return pAdjust->stepIds().at(index.row());
}

short AdjustmentGotoStepAdapter::selectRow(int row)
{
    AdjustOperation* pAdjust = AdjustOperation::instance();
    if (pAdjust == nullptr || row < 0 || row >= pAdjust->stepIds().size())
        return MR_INV_PARAM;
    return pAdjust->setStep(pAdjust->stepIds().at(row));
}

} // namespace Kestrune
