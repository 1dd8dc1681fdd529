#include "primary/ShuntAdapters.h"

namespace Kestrune {

SelectShuntAdapter::SelectShuntAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

// The rows are the shunts in list order: a new order or a new set of shunts
// resets the model.
void SelectShuntAdapter::onShuntSortTypeChanged()
{
    beginResetModel();
    endResetModel();
}

void SelectShuntAdapter::onShuntListChangeBegin()
{
    beginResetModel();
}

void SelectShuntAdapter::onShuntListChangeEnd()
{
    endResetModel();
}

ManageShuntsAdapter::ManageShuntsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

ShuntAcDcDifferenceAdapter::ShuntAcDcDifferenceAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeBegin()
{
    beginResetModel();
}

void ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeEnd()
{
    endResetModel();
}

EditAcDcDifferenceAdapter::EditAcDcDifferenceAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

InsertAcDcDifferencesAdapter::InsertAcDcDifferencesAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
