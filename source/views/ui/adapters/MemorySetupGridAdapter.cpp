/*
 * Lists the stored record files by joining a directory listing with the JSON index that holds
 * their reading counts and comments. The rows are a snapshot, rebuilt as a whole at construction
 * and whenever the directory watcher reports a change. User actions do not touch the snapshot:
 * they send requests by file name to GlobalSetupOperation, and the rows follow once the directory
 * has changed. Deleting takes two steps, a signal that asks for confirmation and then the matching
 * Requested slot.
 */
#include "adapters/MemorySetupGridAdapter.h"

#include "Errors.h"
#include "Paths.h"
#include "PromptEvent.h"
#include "language/Language.h"
#include "queue/RecordFiles.h"
#include "setup/GlobalSetupOperation.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <json/json.h>

#include <cstring>
#include <exception>

namespace Kestrune {

namespace {

const char* const MARKER_FILE = "records.~sync";
const char* const READINGS_KEY = "Readings";
const char* const COMMENTS_KEY = "Comments";
constexpr int DATE_DIGITS = 8;

const INTERNATIONAL_STRING s_headers[MemorySetupGridAdapter::COLUMN_COUNT] = {
    STR_RECORDS, STR_NUMBER_OF_READINGS, STR_COMMENT};

GlobalSetupOperation* setup()
{
    return GlobalSetupOperation::instance();
}

// Does nothing when there is no setup object.
void requestResynchronization()
{
    if (GlobalSetupOperation* pSetup = setup())
        pSetup->requestRecordResynchronization();
}

// A member's text: a number becomes its decimal text; what has no text (an
// array, an object, nothing) shows as empty.
QString memberText(Json::Value const* entry, const char* key)
{
    // The type checks come before the calls because jsoncpp throws when find() is used on a number
    // or text, or asString() on an array or object. A file without an index entry arrives as null
    // and gives an empty text.
    if (entry == nullptr || !entry->isObject())
        return {};
    Json::Value const* value = entry->find(key, key + std::strlen(key));
    if (value == nullptr || value->isNull() || value->isArray() || value->isObject())
        return {};
    return QString::fromStdString(value->asString());
}

} // namespace

// The index and the listing are built from m_directory, so it must stay declared before them in
// the class.
MemorySetupGridAdapter::MemorySetupGridAdapter(QObject* parent)
    : ModelAdapterBase(parent)
    , m_directory(Quarl::Paths::resolve(QStringLiteral("/media")))
    , m_index(m_directory.absolutePath())
    , m_files(m_directory.absolutePath())
{
    m_watcher.addPath(m_directory.absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MemorySetupGridAdapter::onUpdateRecords);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &MemorySetupGridAdapter::onUpdateRecords);
    // The watcher reports later changes only, so the first load and the first marker check are
    // made by hand.
    updateRecords();
    checkFileLocks();
}

QString MemorySetupGridAdapter::displayName(QString const& fileName)
{
    QString name = fileName;
    name.remove(QStringLiteral("RECORD_")).remove(QStringLiteral(".rec"));
    // Assumes eight date digits in front. For a shorter name QString::insert pads with spaces, so
    // "RECORD_1.rec" becomes "1", seven spaces and a dash.
    return name.insert(DATE_DIGITS, QLatin1Char('-'));
}

int MemorySetupGridAdapter::rowCount(QModelIndex const& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int MemorySetupGridAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant MemorySetupGridAdapter::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || !isListed(index.row()) || index.column() >= COLUMN_COUNT)
        return QVariant();
    RECORD const& record = m_records[size_t(index.row())];
    switch (index.column()) {
    case COLUMN_NAME:
        return record.name;
    case COLUMN_READINGS:
        return record.readings;
    // Only the comment column is left, since larger column numbers were turned away above.
    default:
        return record.comment;
    }
}

Qt::ItemFlags MemorySetupGridAdapter::flags(QModelIndex const& index) const
{
    return index.isValid() ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

QVariant MemorySetupGridAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
        return QVariant();
    return language::translateToString(s_headers[section]);
}

void MemorySetupGridAdapter::onUpdateRecords(QString const&)
{
    // The path is ignored, as any change leads to a full reload. The marker is checked even when
    // the reload kept the old rows.
    updateRecords();
    checkFileLocks();
}

void MemorySetupGridAdapter::updateRecords()
{
    // Exceptions are caught here because this runs from a Qt slot, and Qt does not support letting
    // them pass through signal delivery.
    try {
        // An index that does not parse leaves the rows as they are; it is
        // kept aside and rebuilt, and the rows follow the new one when the
        // watcher sees it written.
        if (!m_index.refresh()) {
            m_index.index().rebuildIfDamaged();
            return;
        }
        Json::Value const& index = m_index.members();
        const QString directory = m_directory.absolutePath() + QLatin1Char('/');
        const std::vector<std::string> files = m_files.newestFirst();
        // The new rows are completed before the old ones go, so an exception while reading leaves
        // the grid as it was.
        std::vector<RECORD> records;
        records.reserve(files.size());
        for (std::string const& file : files) {
            // The key is the file name as raw bytes, and decoding is done for the display. A file
            // that the index does not know is still listed, with empty readings and comment.
            Json::Value const* entry = index.find(file.data(), file.data() + file.size());
            const QString name = QFile::decodeName(file.c_str());
            records.push_back({directory + name, displayName(name), memberText(entry, READINGS_KEY),
                memberText(entry, COMMENTS_KEY)});
        }

        // An empty list must skip this, as its last row would be -1, which is no valid range for
        // beginRemoveRows. The same goes for the insertion below.
        if (!m_records.empty()) {
            beginRemoveRows(QModelIndex(), 0, int(m_records.size()) - 1);
            m_records.clear();
            endRemoveRows();
        }
        if (!records.empty()) {
            beginInsertRows(QModelIndex(), 0, int(records.size()) - 1);
            m_records = std::move(records);
            endInsertRows();
        }
    } catch (std::exception const& exception) {
        qDebug() << "MemorySetupGridAdapter:" << exception.what();
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
}

void MemorySetupGridAdapter::checkFileLocks()
{
    const QString marker = m_directory.filePath(MARKER_FILE);
    if (!QFile::exists(marker))
        return;
    // The marker is removed before the request, so one written afterwards counts as new. The
    // removal itself changes the directory and can bring the watcher back here, where the missing
    // marker ends the round.
    QFile::remove(marker);
    requestResynchronization();
}

QString MemorySetupGridAdapter::fileNameOf(int row) const
{
    // An unlisted row gives an empty name, which callers use as the sign to stop.
    return isListed(row) ? QFileInfo(m_records[size_t(row)].path).fileName() : QString();
}

void MemorySetupGridAdapter::deleteFile(int row)
{
    // The I/O side takes record names only, never a path.
    const QString fileName = fileNameOf(row);
    if (!fileName.isEmpty())
        if (GlobalSetupOperation* pSetup = setup())
            pSetup->requestDeleteRecord(fileName);
}

void MemorySetupGridAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void MemorySetupGridAdapter::onDeleteRow(KeyIndexes const& keyIndex)
{
    // Only asks for confirmation; the record is deleted in onDeleteRowRequested.
    if (isListed(m_selectedRow))
        emit confirmDeleteRow(keyIndex);
}

void MemorySetupGridAdapter::onDeleteAllRows(KeyIndexes const& keyIndex)
{
    if (!m_records.empty())
        emit confirmDeleteAllRows(keyIndex);
}

void MemorySetupGridAdapter::onDeleteRowRequested()
{
    // The prompt is closed first, so it goes away even if there turns out to be nothing to delete.
    PromptEvent::clearPrompt();
    // Checked again because a reload may have shortened the list while the prompt was open.
    if (!isListed(m_selectedRow))
        return;
    deleteFile(m_selectedRow);
    requestResynchronization();
}

// The index goes after the deletions queued before it, on the same side.
void MemorySetupGridAdapter::onDeleteAllRowsRequested()
{
    PromptEvent::clearPrompt();
    // The loop posts requests and removes no rows, so the row numbers stay valid throughout; the
    // grid empties when the watcher reports the change.
    for (int row = 0; row < int(m_records.size()); ++row)
        deleteFile(row);
    if (GlobalSetupOperation* pSetup = setup())
        pSetup->requestRemoveRecordIndex();
    requestResynchronization();
}

void MemorySetupGridAdapter::onEditComment(KeyIndexes const&)
{
    // With no listed row selected, the editor is opened with an empty text.
    const QString comment = isListed(m_selectedRow) ? m_records[size_t(m_selectedRow)].comment : QString();
    emit editCommentRequested(language::translateToString(STR_COMMENT), comment, this);
}

// The I/O side's index writer stores it; the rewritten index comes back
// through the directory watcher.
void MemorySetupGridAdapter::onSaveSelectedString(QString updatedString)
{
    const QString fileName = fileNameOf(m_selectedRow);
    GlobalSetupOperation* pSetup = setup();
    // The selection may have gone since the editor opened; the text is then dropped.
    if (fileName.isEmpty() || pSetup == nullptr)
        return;
    pSetup->requestSaveRecordComment(fileName, updatedString);
    // Asked for after the copy, so that the request for the record comes first.
    pSetup->requestRecordResynchronization();
}

void MemorySetupGridAdapter::onCopyToUSB(KeyIndexes const&)
{
    const QString fileName = fileNameOf(m_selectedRow);
    GlobalSetupOperation* pSetup = setup();
    if (fileName.isEmpty() || pSetup == nullptr)
        return;
    pSetup->requestCopyRecord(fileName);
    pSetup->requestRecordResynchronization();
}

void MemorySetupGridAdapter::onCopyAllToUSB(KeyIndexes const&)
{
    GlobalSetupOperation* pSetup = setup();
    if (pSetup == nullptr)
        return;
    // One resynchronization after the loop serves all the copies.
    for (int row = 0; row < int(m_records.size()); ++row)
        pSetup->requestCopyRecord(fileNameOf(row));
    pSetup->requestRecordResynchronization();
}

} // namespace Kestrune
