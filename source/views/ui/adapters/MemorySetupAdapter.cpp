/*
 * Feeds two small tables: a read-only memory overview and the list that chooses where readings are
 * stored. The overview asks IoManager for its counters whenever a cell is read, and a repeating
 * timer announces those cells as changed so that views read them again. The store list works in
 * two steps, with onSelectMenu noting a row and onSelect writing it to GlobalSetupOperation. Both
 * adapters cache their translated names, which onTranslate refills.
 */
#include "adapters/MemorySetupAdapter.h"

#include "DisplayNumbers.h"
#include "IoManager.h"
#include "language/Language.h"
#include "setup/GlobalSetupOperation.h"

#include <QColor>
#include <QPen>

namespace Kestrune {

namespace {

// Indexed by row, so the order must follow the ROW enum.
const INTERNATIONAL_STRING s_overviewNames[MemorySetupAdapter::ROW_COUNT] = {STR_NUMBER_OF_READINGS,
    STR_UNUSED_VOLATILE_MEMORY, STR_STORED_RECORDS, STR_UNUSED_NON_VOLATILE_MEMORY, STR_STORE_READINGS_TO};
// Indexed by row as well, and onSelect casts that row to STORE_READINGS_TO, so the names must
// stand in the order of that enum.
const INTERNATIONAL_STRING s_storeNames[] = {STR_BUFFER_ONLY, STR_BUFFER_AND_INTERNAL};
constexpr int STORE_CHOICES = 2;

// The counters are read through the I/O manager's any-thread getters.
quint64 counter(int row)
{
    IoManager* pIo = IoManager::m_pInstance;
    // Without an I/O manager each counter reads as 0, so the overview can still be painted.
    if (pIo == nullptr)
        return 0;
    switch (row) {
    case MemorySetupAdapter::ROW_READINGS:
        return pIo->measurementsQueued();
    case MemorySetupAdapter::ROW_UNUSED_MEMORY:
        return pIo->unusedMemory();
    case MemorySetupAdapter::ROW_STORED_RECORDS:
        return pIo->storedRecords();
    // Stands for ROW_FREE_SPACE: value() answers the store row before it gets here.
    default:
        return pIo->freeSpace();
    }
}

QStringList translated(INTERNATIONAL_STRING const* names, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << language::translateToString(names[i]);
    return texts;
}

} // namespace

MemorySetupAdapter::MemorySetupAdapter(int entryRow, QObject* parent)
    : FixedSizeAdapter(ROW_COUNT, 2, parent)
    , m_entryRow(entryRow)
{
    // The names are filled here because data() reads them from the cache and would otherwise show
    // bare colons until the first language change.
    onTranslate();
    connect(&m_refresh, &QTimer::timeout, this, &MemorySetupAdapter::updateParameters);
    m_refresh.setInterval(REFRESH_MS);
    m_refresh.setSingleShot(false);
    // The first tick comes after a full interval of 1000 ms; until then the cells show what data()
    // read when they were first painted.
    m_refresh.start();
}

MemorySetupAdapter::~MemorySetupAdapter()
{
    m_refresh.stop();
}

QString MemorySetupAdapter::value(int row) const
{
    // The one row that is a setting and not a number, so it must be caught before counter().
    if (row == ROW_STORE_READINGS_TO) {
        GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
        return pSetup ? language::translateToString(GlobalSetupOperation::convertToStringEnum(pSetup->storeReadingsTo()))
                      : QString();
    }
    return DisplayNumbers::groupedCount(counter(row));
}

QVariant MemorySetupAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? m_names.value(index.row()) + QLatin1Char(':') : value(index.row());
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(Qt::white);
    case ItemSelectableRole:
        // Nothing in the overview is ever the current choice.
        return QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags MemorySetupAdapter::flags(QModelIndex const&) const
{
    // No cell can be selected or edited, whatever the index.
    return NO_ITEM_FLAGS;
}

void MemorySetupAdapter::onTranslate()
{
    m_names = translated(s_overviewNames, ROW_COUNT);
}

void MemorySetupAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void MemorySetupAdapter::onSelect()
{
    if (m_selectedRow != -1)
        emit dataChanged(index(0, 0), index(ROW_COUNT - 1, 0));
}

// The store choice is not a counter: it is repainted with the list.
void MemorySetupAdapter::updateParameters()
{
    // Covers column 1 of rows 0 to 3, so names are not redrawn on each tick.
    emit dataChanged(index(ROW_READINGS, 1), index(ROW_FREE_SPACE, 1));
}

MemorySetupStoreAdapter::MemorySetupStoreAdapter(QObject* parent)
    : FixedSizeAdapter(STORE_CHOICES, 1, parent)
{
    onTranslate();
}

QVariant MemorySetupStoreAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_names.value(index.row());
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::ForegroundRole:
        return QPen(Qt::black);
    case ItemSelectableRole: {
        GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
        // Marks the row in force now, not the one last touched in the menu; without a setup object
        // neither row is marked.
        return pSetup != nullptr && index.row() == pSetup->storeToRecordsAsIndex();
    }
    case SelectableRole:
        return false;
    default:
        return QVariant();
    }
}

Qt::ItemFlags MemorySetupStoreAdapter::flags(QModelIndex const& index) const
{
    return isCell(index) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

void MemorySetupStoreAdapter::onTranslate()
{
    m_names = translated(s_storeNames, STORE_CHOICES);
}

void MemorySetupStoreAdapter::onSelectMenu(QModelIndex index)
{
    // Notes the row without applying it. An invalid index has row -1, which onSelect takes as
    // nothing selected.
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void MemorySetupStoreAdapter::onSelect()
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (m_selectedRow == -1 || pSetup == nullptr)
        return;
    pSetup->setStoreReadingsTo(GlobalSetupOperation::STORE_READINGS_TO(m_selectedRow));
    // Both rows are announced, since the mark leaves one row and appears on the other.
    emit dataChanged(index(0, 0), index(STORE_CHOICES - 1, 0));
}

} // namespace Kestrune
