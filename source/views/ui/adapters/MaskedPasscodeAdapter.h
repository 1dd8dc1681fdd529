#pragma once

#include "adapters/FixedSizeAdapter.h"

namespace Kestrune {

// "Enter Passcode" with a masked cell typed in place. The cell always shows
// six asterisks: what was typed is handed to the access check and is
// answered under no role.
class MaskedPasscodeAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void onTranslate() override;

protected:
    explicit MaskedPasscodeAdapter(QObject* parent);

    // The passcode cell of an edit.
    bool isPasscodeEdit(QModelIndex const& index, int role) const;

private:
    QString m_name;
};

} // namespace Kestrune
