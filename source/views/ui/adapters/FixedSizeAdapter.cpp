/*
 * Reports the row and column counts given to the constructor for the top level and zero below a
 * valid parent, because the cells of a table have no children.
 */
#include "adapters/FixedSizeAdapter.h"

namespace Kestrune {

FixedSizeAdapter::FixedSizeAdapter(int rows, int columns, QObject* parent)
    : ModelAdapterBase(parent)
    , m_rows(rows)
    , m_columns(columns)
{
}

int FixedSizeAdapter::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FixedSizeAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

bool FixedSizeAdapter::isCell(QModelIndex const& index) const
{
    return index.isValid() && index.row() < m_rows && index.column() < m_columns;
}

} // namespace Kestrune
