#include "ModelAdapterBase.h"

namespace Kestrune {

ModelAdapterBase::ModelAdapterBase(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ModelAdapterBase::~ModelAdapterBase() = default;

int ModelAdapterBase::rowCount(QModelIndex const&) const
{
    return 0;
}

int ModelAdapterBase::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant ModelAdapterBase::data(QModelIndex const&, int) const
{
    return QVariant();
}

void ModelAdapterBase::setMeasurementIndicatorVisible(bool isVisible)
{
    m_isMeasurementIndicatorVisible = isVisible;
}

bool ModelAdapterBase::isMeasurementIndicatorVisible() const
{
    return m_isMeasurementIndicatorVisible;
}

} // namespace Kestrune
