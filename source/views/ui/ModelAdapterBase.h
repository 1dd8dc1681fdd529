#pragma once

#include "KeyIndexes.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

class QDateTime;
class QTime;

namespace Kestrune {

// The item-data roles through which the popup delegates ask an adapter for
// more than text and colours.
enum ADAPTER_ROLE {
    UserEditableRole = Qt::UserRole,
    ItemSelectableRole,
    KeyIndexRole,
    UserValidationRole,
    UserMaskRole,
    SelectableRole,
    LineEditPasswordRole,
    ItemBackgroundRole,
    DashedRole,
};

// The item flags of an adapter's cells: a name cell or a disabled row, a
// value chosen through soft keys or a popup, a value edited in place.
constexpr Qt::ItemFlags NO_ITEM_FLAGS = Qt::NoItemFlags;
constexpr Qt::ItemFlags SELECTABLE_ITEM_FLAGS =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
constexpr Qt::ItemFlags EDITABLE_ITEM_FLAGS = SELECTABLE_ITEM_FLAGS | Qt::ItemIsEditable;

// Base of the table models behind the settings screens: one row per setting,
// a name column and a value column. The soft-key items and popups drive an
// adapter through its slots; the adapter reads and writes its model object
// and reports a new choice through selectionChanged.
class ModelAdapterBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelAdapterBase(QObject* parent = nullptr);
    ~ModelAdapterBase() override;

    // Every adapter draws its own table.
    int rowCount(QModelIndex const& parent = QModelIndex()) const override = 0;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override = 0;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override = 0;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    virtual void setMeasurementIndicatorVisible(bool isVisible);
    virtual bool isMeasurementIndicatorVisible() const;

    // Emits dataChanged over the row's cells from column 0 to column.
    void refreshRow(int row, int column);
    // The soft-key position of a choice among count choices, as KeyIndexRole answers it.
    QVariant createKeyIndex(int value, int count) const;
    static KeyIndexes keyIndexes(int value, int count);

    static QString translateHour(bool isPlural);
    static QString translateMinute(bool isPlural);
    static QString formatTimeAsHoursMinutes(QTime const& time);
    static QString formatDate(QDateTime const& dateTime);
    static QString const& fieldSpacer();
    static QString const& fieldSeperator();

public slots:
    // Rebuilds the adapter's translated texts.
    virtual void onTranslate() = 0;
    virtual void onSelectMenu(QModelIndex index);
    virtual void onSelect();
    virtual void onDeleteRow(Kestrune::KeyIndexes const& keyIndex);
    virtual void onDeleteRowRequested();
    virtual void onDeleteAllRows(Kestrune::KeyIndexes const& keyIndex);
    virtual void onDeleteAllRowsRequested();
    virtual void onSaveSelectedString(QString updatedString);

signals:
    void selectionChanged(Kestrune::KeyIndexes const& keyIndex);
    void confirmDeleteRow(Kestrune::KeyIndexes const& keyIndex);
    void confirmDeleteAllRows(Kestrune::KeyIndexes const& keyIndex);
    void pageUpRequested(Kestrune::KeyIndexes const& keyIndex);
    void pageDownRequested(Kestrune::KeyIndexes const& keyIndex);

private:
    bool m_isMeasurementIndicatorVisible = true;
};

} // namespace Kestrune
