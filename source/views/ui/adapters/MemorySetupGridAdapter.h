#pragma once

#include "ModelAdapterBase.h"
#include "queue/RecordListing.h"

#include <QDir>
#include <QFileSystemWatcher>

#include <vector>

namespace Kestrune {

// The stored reading records: name, reading count and comment of every
// record file, newest first, read from the record directory and its index.
// The grid only reads the files; copying, deleting, comments and removing
// the index are asked of the I/O side, whose changes come back through the
// directory watcher.
class MemorySetupGridAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    enum COLUMN { COLUMN_NAME = 0, COLUMN_READINGS = 1, COLUMN_COMMENT = 2, COLUMN_COUNT = 3 };

    explicit MemorySetupGridAdapter(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }
    QString recordDirectory() const { return m_directory.absolutePath(); }

    // "RECORD_20190521103000.rec" is shown as "20190521-103000".
    static QString displayName(QString const& fileName);

signals:
    void editCommentRequested(QString caption, QString text, Kestrune::ModelAdapterBase* pAdapter);

public slots:
    void onTranslate() override {}
    void onSelectMenu(QModelIndex index) override;
    void onDeleteRow(Kestrune::KeyIndexes const& keyIndex) override;
    void onDeleteRowRequested() override;
    void onDeleteAllRows(Kestrune::KeyIndexes const& keyIndex) override;
    void onDeleteAllRowsRequested() override;
    void onSaveSelectedString(QString updatedString) override;
    virtual void onEditComment(Kestrune::KeyIndexes const& keyIndex);
    virtual void onCopyToUSB(Kestrune::KeyIndexes const& keyIndex);
    virtual void onCopyAllToUSB(Kestrune::KeyIndexes const& keyIndex);
    void onUpdateRecords(QString const& path);

private:
    struct RECORD
    {
        QString path;
        QString name;
        QString readings;
        QString comment;
    };

    void updateRecords();
    // The I/O side marks each index write; the grid asks it to flush the
    // record files to the card.
    void checkFileLocks();
    void deleteFile(int row);
    bool isListed(int row) const { return row >= 0 && row < int(m_records.size()); }
    QString fileNameOf(int row) const;

    std::vector<RECORD> m_records;
    int m_screenEntryIndex = 0;
    int m_selectedRow = -1;
    QDir m_directory;
    RecordIndexSnapshot m_index;
    RecordFileListing m_files;
    QFileSystemWatcher m_watcher;
};

} // namespace Kestrune
