#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The screens of calibration adjustment, created by the adjustment operation
// on first use.

class CalibrationFactorySettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CalibrationFactorySettingsAdapter(QObject* parent = nullptr);
};

class CalibrationSelectionAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CalibrationSelectionAdapter(QObject* parent = nullptr);
};

class CalibrationManageStoresAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CalibrationManageStoresAdapter(QObject* parent = nullptr);
};

class CertifiedStoresAdjustmentAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CertifiedStoresAdjustmentAdapter(QObject* parent = nullptr);

public slots:
    // A new point's information arrived: the rows are read again.
    void onAdjustInfoChanged();
};

// All adjustment steps by name and id; choosing one selects it.
class AdjustmentGotoStepAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    AdjustmentGotoStepAdapter(int entryRow, QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    int entryRow() const { return m_entryRow; }
    // The step of the row goes to the adjustment operation; its result.
    short selectRow(int row);

private:
    int m_entryRow;
};

} // namespace Kestrune
