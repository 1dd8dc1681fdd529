#pragma once

#include "ModelAdapterBase.h"
#include "adapters/FixedSizeAdapter.h"

#include <QStringList>

namespace Kestrune {

// The screens of calibration adjustment, created by the adjustment operation
// on first use. They read the operation at every paint and change it only
// through its setters, whose access checks decide what the factory keys may do.

// Serial number, model number, corrections and colour scheme.
class CalibrationFactorySettingsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit CalibrationFactorySettingsAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    void onUpdateModelNumber(int index);
    void onSetModel(Kestrune::KeyIndexes const& keyIndex);
    void onApplyCorrection(Kestrune::KeyIndexes const& keyIndex);
    void onSetColorScheme(Kestrune::KeyIndexes const& keyIndex);
    void onUpdateColorScheme(int index);

private:
    void followKey(int row, int value);

    QStringList m_names;
    int m_selectedRow = 0;
};

// The active store and the ways on: store management, the certified-stores
// adjustment and, with factory access, the factory settings.
class CalibrationSelectionAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit CalibrationSelectionAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

signals:
    void calibrationManageStoresSelected(int rowIndex);
    void certifiedStoresAdjustmentSelected();
    void factorySettingsSelected(int rowIndex);

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    void onActiveStoreItem(Kestrune::KeyIndexes const& keyIndex);

private:
    bool isRowEnabled(int row) const;

    QStringList m_names;
    int m_selectedRow = 0;
};

// Clearing the certified stores and copying them to the baseline, each asked
// once until the cursor moves.
class CalibrationManageStoresAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit CalibrationManageStoresAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

signals:
    void clearCertifiedStoresSelected(int rowIndex);
    void copyCertifiedStoresSelected(int rowIndex);
    void rowSelectionChanged();

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;

private:
    QStringList m_names;
    int m_selectedRow = 0;
    bool m_isConfirmationPending = false;
};

// The step being adjusted, its input and the target typed in place.
class CertifiedStoresAdjustmentAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit CertifiedStoresAdjustmentAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

public slots:
    void onTranslate() override;
    void onPreviousStepRequested(Kestrune::KeyIndexes const& keyIndex);
    void onNextStepRequested(Kestrune::KeyIndexes const& keyIndex);
    void onAdjustRequested(Kestrune::KeyIndexes const& keyIndex);
    // A new point's information arrived.
    void onAdjustInfoChanged();

private:
    QString text(int row, int column) const;

    QStringList m_names;
};

// All adjustment steps by id and name; the first two ask before they jump.
class AdjustmentGotoStepAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    static constexpr int MINIMUM_ROWS = 7;

    AdjustmentGotoStepAdapter(int entryRow, QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int screenEntryIndex() const { return m_entryRow; }
    void setScreenEntryIndex(int row) { m_entryRow = row; }
    // The step id of the selected row, 0 outside the step list.
    unsigned short activeStepId() const;
    void resetAdjustStep(unsigned short stepId);

signals:
    void selectAdjustStepConfirmation(int rowIndex);
    void adjustmentStepGoBack();
    void rowSelectionChanged();
    void setFocusableRowIndex(int rowIndex);

public slots:
    void onTranslate() override {}
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    void onSelectedItem(Kestrune::KeyIndexes const& keyIndexes);

private:
    int stepCount() const;
    void selectStep(unsigned short stepId);

    int m_entryRow;
    bool m_isConfirmationPending = false;
    int m_selectedRow = -1;
};

} // namespace Kestrune
