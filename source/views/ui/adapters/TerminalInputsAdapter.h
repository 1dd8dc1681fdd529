#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The input terminals as a radio list; which rows can be chosen follows the
// active function at every paint.
class TerminalInputsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit TerminalInputsAdapter(QObject* parent);

    static bool isScanIndex(int row);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
};

} // namespace Kestrune
