#pragma once

#include "DoubleValidatorWithPrompt.h"
#include "MResult.h"
#include "ModelAdapterBase.h"
#include "adapters/FixedSizeAdapter.h"

#include <QStringList>

namespace Kestrune {

class ShuntPropertyList;

// The screens of the shunt functions, created by the shunt operations on
// first use. Every edit goes to the shunt list's highlighted shunt and its
// point buffers; the list saves the shunt file itself.

// The stored shunts, for choosing the one to measure with.
class SelectShuntAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelectShuntAdapter(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void confirmSelectedShuntDelete(Kestrune::KeyIndexes const& keyIndex);

public slots:
    void onTranslate() override {}
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    virtual void onShuntSortTypeChanged();
    void onDeleteRow(Kestrune::KeyIndexes const& keyIndex) override;
    void onDeleteRowRequested() override;
    virtual void onShuntListChangeBegin();
    virtual void onShuntListChangeEnd();

private:
    ShuntPropertyList* m_pShunts;
    int m_selectedRow = -1;
};

// The eight properties of the highlighted shunt: the four texts through the
// on-screen keyboard, the four numbers typed in place.
class ManageShuntsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit ManageShuntsAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

signals:
    void manageShuntRequested(QString titleString, QString editorText, Kestrune::ModelAdapterBase* pAdapter);

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    void onSaveSelectedString(QString updatedString) override;
    // The highlighted shunt changed: every value is read again.
    void onSelectedItem(Kestrune::KeyIndexes const& keyIndex);

private:
    QString value(int row) const;
    DoubleValidatorWithPrompt* validator(int row) const;

    QStringList m_names;
    int m_selectedRow = 0;
    ShuntPropertyList* m_pShunts;
    DoubleValidatorWithPrompt m_resistanceValidator;
    DoubleValidatorWithPrompt m_maximumCurrentValidator;
    DoubleValidatorWithPrompt m_powerReferenceValidator;
    DoubleValidatorWithPrompt m_powerCoefficientValidator;
};

// The AC-DC difference points of the highlighted shunt.
class ShuntAcDcDifferenceAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit ShuntAcDcDifferenceAdapter(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void onTranslate() override {}
    void onSelectMenu(QModelIndex index) override;
    void onDeleteRow(Kestrune::KeyIndexes const& keyIndex) override;
    void onDeleteRowRequested() override;
    void onAcDcDiffListChangeBegin();
    void onAcDcDiffListChangeEnd();
    void onSelectedItem(Kestrune::KeyIndexes const& keyIndex);

private:
    ShuntPropertyList* m_pShunts;
    int m_selectedRow = -1;
};

// A point's frequency and difference, shown by an editor or the entry of a
// new point; the two differ only in what they read and set.
class AcDcDifferencePointAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

public slots:
    void onTranslate() override;

protected:
    explicit AcDcDifferencePointAdapter(QObject* parent);

    ShuntPropertyList* shunts() const { return m_pShunts; }
    virtual QString frequencyText() const = 0;
    virtual double difference() const = 0;
    // Not negative when the value was taken.
    virtual MRESULT setPointValue(int row, double value) = 0;

private:
    QStringList m_names;
    ShuntPropertyList* m_pShunts;
    DoubleValidatorWithPrompt m_differenceValidator;
    DoubleValidatorWithPrompt m_frequencyValidator;
};

// The editor of the point chosen in the point list.
class EditAcDcDifferenceAdapter : public AcDcDifferencePointAdapter
{
    Q_OBJECT
public:
    explicit EditAcDcDifferenceAdapter(QObject* parent = nullptr);

protected:
    QString frequencyText() const override;
    double difference() const override;
    MRESULT setPointValue(int row, double value) override;
};

// The entry of a new point; its limits apply when it is inserted.
class InsertAcDcDifferencesAdapter : public AcDcDifferencePointAdapter
{
    Q_OBJECT
public:
    explicit InsertAcDcDifferencesAdapter(QObject* parent = nullptr);

protected:
    QString frequencyText() const override;
    double difference() const override;
    MRESULT setPointValue(int row, double value) override;
};

} // namespace Kestrune
