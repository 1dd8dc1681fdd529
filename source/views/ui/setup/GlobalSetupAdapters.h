#pragma once

#include "KeyIndexes.h"
#include "adapters/FixedSizeAdapter.h"
#include "adapters/LanguageSettingsAdapter.h"
#include "adapters/MaskedPasscodeAdapter.h"

#include <QStringList>
#include <QVariant>

namespace Kestrune {

// The screens of the instrument setup menus, created by the global setup
// operation on first use.

// The calibration summary: the active store and the dates of the last
// adjustments, shown only.
class CalibrationAdjustmentAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit CalibrationAdjustmentAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

public slots:
    void onTranslate() override;
    // The store dates changed: their values are read again.
    void onCalInfoChanged();

private:
    QStringList m_names;
};

// The adjustment passcode, checked by the function manager's entry to
// adjustment.
class AdjustPasscodeAdapter : public MaskedPasscodeAdapter
{
    Q_OBJECT
public:
    explicit AdjustPasscodeAdapter(QObject* parent = nullptr);

    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

signals:
    void calibrationSelectOptionRequested();

public slots:
    void onSelectedItem(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
