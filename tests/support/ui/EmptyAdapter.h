#pragma once

#include "ModelAdapterBase.h"

namespace Testing {

// An adapter with no rows, for what the base class does on its own.
class EmptyAdapter : public Kestrune::ModelAdapterBase
{
public:
    int rowCount(QModelIndex const& = QModelIndex()) const override { return 0; }
    int columnCount(QModelIndex const& = QModelIndex()) const override { return 1; }
    QVariant data(QModelIndex const&, int = Qt::DisplayRole) const override { return QVariant(); }
    void onTranslate() override {}
};

} // namespace Testing
