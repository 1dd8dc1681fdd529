#pragma once

#include "adapters/FixedSizeAdapter.h"

#include <QStringList>
#include <QTimer>

namespace Kestrune {

// The memory overview: readings held, free reading memory, stored records,
// free record space and where readings go. The counters are repainted once
// a second while readings arrive.
class MemorySetupAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    enum ROW {
        ROW_READINGS = 0,
        ROW_UNUSED_MEMORY = 1,
        ROW_STORED_RECORDS = 2,
        ROW_FREE_SPACE = 3,
        ROW_STORE_READINGS_TO = 4,
        ROW_COUNT = 5,
    };

    static constexpr int REFRESH_MS = 1000;

    explicit MemorySetupAdapter(int entryRow, QObject* parent = nullptr);
    ~MemorySetupAdapter() override;

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    int screenEntryIndex() const { return m_entryRow; }
    void setScreenEntryIndex(int row) { m_entryRow = row; }
    QTimer& refreshTimer() { return m_refresh; }

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;
    void updateParameters();

private:
    QString value(int row) const;

    QStringList m_names;
    int m_selectedRow = 0;
    int m_entryRow;
    QTimer m_refresh;
};

// Where readings are stored: the volatile buffer only, or non-volatile memory too.
class MemorySetupStoreAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit MemorySetupStoreAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;

private:
    QStringList m_names;
    int m_selectedRow = 0;
};

} // namespace Kestrune
