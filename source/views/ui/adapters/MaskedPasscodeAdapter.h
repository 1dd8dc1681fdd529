#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// "Enter Passcode" with a masked cell typed in place. The cell always shows
// six asterisks: what was typed is handed to the access check and is
// answered under no role.
class MaskedPasscodeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void onTranslate() override;

protected:
    explicit MaskedPasscodeAdapter(QObject* parent);

    // The passcode cell of an edit.
    static bool isPasscodeEdit(QModelIndex const& index, int role);

private:
    QString m_name;
};

} // namespace Kestrune
