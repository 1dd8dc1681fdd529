#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// An adapter whose table has the same rows and columns whatever the model
// holds.
class FixedSizeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;

protected:
    FixedSizeAdapter(int rows, int columns, QObject* parent);

    // A valid index inside the table.
    bool isCell(QModelIndex const& index) const;

private:
    int m_rows;
    int m_columns;
};

} // namespace Kestrune
