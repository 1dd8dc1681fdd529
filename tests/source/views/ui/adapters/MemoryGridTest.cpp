// The memory screens over the whole instrument: real record files in a
// temporary root, the I/O thread's index writer and the grid's directory
// watcher.
#include "support/ui/InstrumentFixture.h"

#include "IoManager.h"
#include "PromptEvent.h"
#include "adapters/MemorySetupAdapter.h"
#include "adapters/MemorySetupGridAdapter.h"
#include "queue/RecordFiles.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "support/JsonText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cstdio>
#include <thread>

using namespace Kestrune;

namespace {

using Testing::parsed;

// Starts each test with an empty record directory and a powered-on instrument. A test then puts
// files below root, drives the grid through its model calls and slots, and compares what the grid
// shows with what is on disk. What the I/O thread or the directory watcher brings about arrives
// later, so the tests poll for it with waitFor instead of reading it once.
class MemoryGrid : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        // The directory is made before power-on, so the instrument comes up with a record
        // directory that exists and holds no record.
        QDir().mkpath(root.file("/media"));
        powerOn();
    }

    void TearDown() override
    {
        // The prompt is cleared by a static call, not through the fixture, so what one test raised
        // must be dropped here before the next one starts.
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
    }

    // Asks the operation for its model on each call, so a test holds no pointer of its own across
    // power-on and tear-down.
    MemorySetupGridAdapter* grid() const { return MemorySetupOperation::instance()->manageRecordsModel(); }

    // A record file last written secondsAgo seconds before now.
    void writeRecord(QString const& name, int secondsAgo) const
    {
        const QString path = root.file("/media/" + name);
        // The content is HEADER_SIZE zero bytes: a file as long as a record header, with nothing
        // after it.
        root.write("/media/" + name, QByteArray(recordfiles::HEADER_SIZE, '\0'));
        // QFile sets a file time only on an open file, hence the second opening after the content
        // is written. A failed ASSERT leaves this helper alone; the calling test runs on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A larger secondsAgo makes an older file: 300 sorts below 100 in a list that starts with
        // the newest.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    QStringList column(int column) const
    {
        // Goes through rowCount(), index() and data() as a view does. An invalid value turns into
        // an empty string here, so a cell without data and a cell with an empty text look the same
        // to the tests.
        QStringList cells;
        for (int row = 0; row < grid()->rowCount(); ++row)
            cells << grid()->data(grid()->index(row, column)).toString();
        return cells;
    }

    // The filter leaves out records.json and the other helper files, so this counts record files
    // on disk, whatever the grid shows.
    QStringList recordFiles() const { return QDir(root.file("/media")).entryList({"*.rec"}, QDir::Files); }
    // Parses the file on disk anew on each call, which lets a test see the index apart from the
    // grid's own rows.
    Json::Value index() const { return parsed(root.read("/media/records.json")); }
    bool hasIndex() const { return QFile::exists(root.file("/media/records.json")); }
};

TEST_F(MemoryGrid, RecordsAreListedNewestFirstWithTheTextsOfTheirIndex)
{
    // The entries differ in shape on purpose: a number with a text, an array with an object, and a
    // number without a comment. The record of 20190518 has no entry at all.
    root.write("/media/records.json", R"({
        "RECORD_20190521103000.rec" : { "Readings" : 250, "Comments" : "bench 3" },
        "RECORD_20190520090000.rec" : { "Readings" : [1, 2], "Comments" : { "a" : 1 } },
        "RECORD_20190519080000_2.rec" : { "Readings" : 7 } })");
    // The files are created in an order that is not the expected one; the ages of 100, 200, 300
    // and 400 seconds decide the rows.
    writeRecord("RECORD_20190519080000_2.rec", 300);
    writeRecord("RECORD_20190520090000.rec", 200);
    writeRecord("RECORD_20190521103000.rec", 100);
    writeRecord("RECORD_20190518070000.rec", 400);
    root.write("/media/notes.txt", "not a record");

    ASSERT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(grid()->columnCount(), 3);
    // The cell text is the file name without prefix and extension, with a dash after the eight
    // date digits. A suffix stays, so RECORD_20190519080000_2.rec shows as 20190519-080000_2.
    EXPECT_EQ(column(0), (QStringList{"20190521-103000", "20190520-090000", "20190519-080000_2", "20190518-070000"}));
    EXPECT_EQ(column(1), (QStringList{"250", "", "7", ""})) << "an array has no text; a record unknown to the index neither";
    EXPECT_EQ(column(2), (QStringList{"bench 3", "", "", ""})) << "an object, a missing comment: empty";
    EXPECT_EQ(grid()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Records"));
    EXPECT_EQ(grid()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("# Readings"));
    EXPECT_EQ(grid()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Comment"));
    EXPECT_FALSE(grid()->headerData(0, Qt::Vertical).isValid());
    // 161 is selectable (1), enabled (32) and never has children (128). The editable flag (2) is
    // absent, so a comment is not edited in its cell.
    EXPECT_EQ(int(grid()->flags(grid()->index(0, 2))), 161);
    EXPECT_EQ(int(grid()->flags(QModelIndex())), 0);
    EXPECT_EQ(grid()->recordDirectory(), QDir(root.file("/media")).absolutePath());
}

TEST_F(MemoryGrid, ANewRecordFileBecomesRowZeroUnasked)
{
    writeRecord("RECORD_20190521103000.rec", 100);
    // Reading the count first makes sure that the grid already lists the old record, so the second
    // row can come from a later update alone.
    ASSERT_EQ(grid()->rowCount(), 1);
    // Written without a set time, the file carries the present time and is newer than the record
    // of 100 seconds ago, which puts it in row 0.
    root.write("/media/RECORD_20190522110000.rec", QByteArray(recordfiles::HEADER_SIZE, '\0'));
    // No slot of the grid is called here: the row has to come from the watcher while waitFor
    // waits.
    ASSERT_TRUE(waitFor([this] { return grid()->rowCount() == 2; }));
    EXPECT_EQ(column(0), (QStringList{"20190522-110000", "20190521-103000"}));
}

TEST_F(MemoryGrid, RecordsWrittenInTheSameSecondAreListedNewestNameFirst)
{
    // The card keeps file times in whole seconds or coarser: records written
    // together carry one time, and their names tell their order.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
    // The names come in the order 01, 03, 02, so neither the order of creation nor its reverse
    // gives the expected 03, 02, 01. All three files take the one time computed above; a time
    // computed per file could fall into different seconds.
    for (QString const name : {"RECORD_20190521103001.rec", "RECORD_20190521103003.rec", "RECORD_20190521103002.rec"}) {
        root.write("/media/" + name, QByteArray(recordfiles::HEADER_SIZE, '\0'));
        QFile file(root.file("/media/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // This name is the oldest of the four but its file time is the latest, 10 seconds ago against
    // 60. It must come first, which shows that the name decides only between equal times.
    writeRecord("RECORD_20190521090000.rec", 10);
    // Calls the update directly, so the check does not depend on when the watcher reports the
    // change.
    grid()->onUpdateRecords(QString());
    EXPECT_EQ(column(0), (QStringList{"20190521-090000", "20190521-103003", "20190521-103002", "20190521-103001"}))
        << "the most recently written first, then newest name first";
}

// A re-read takes again only what changed; a file put in place of another
// under the same name, as the instrument writes its files, is a change.
TEST_F(MemoryGrid, ReReadsFollowFilesPutInPlaceOfOthers)
{
    root.write("/media/records.json", R"({ "RECORD_20190521103000.rec" : { "Comments" : "first" } })");
    writeRecord("RECORD_20190521103000.rec", 100);
    writeRecord("RECORD_20190520090000.rec", 200);
    // This first read gives the grid something to compare the next one with; without it the second
    // update would be a plain first read.
    grid()->onUpdateRecords(QString());
    ASSERT_EQ(column(0), (QStringList{"20190521-103000", "20190520-090000"}));
    ASSERT_EQ(column(2), (QStringList{"first", ""}));

    // Writes the content under another name and renames it over the target, so the name refers to
    // a new file and the old one is never rewritten. The ".part" name does not end in ".rec" and
    // is no record meanwhile. encodeName gives the path in the bytes that the C call expects.
    auto putInPlace = [this](QString const& name, QByteArray const& content) {
        root.write(QStringLiteral("/media/new.part"), content);
        ASSERT_EQ(::rename(QFile::encodeName(root.file("/media/new.part")).constData(),
                           QFile::encodeName(root.file("/media/" + name)).constData()),
                  0);
    };
    putInPlace(QStringLiteral("records.json"), R"({ "RECORD_20190521103000.rec" : { "Comments" : "again" } })");
    // Name and length stay as they were. What differs is the file itself and, after the lines
    // below, its time: 10 seconds ago instead of 200, which moves it ahead of the record of 100
    // seconds ago.
    putInPlace(QStringLiteral("RECORD_20190520090000.rec"), QByteArray(recordfiles::HEADER_SIZE, '\0'));
    QFile record(root.file("/media/RECORD_20190520090000.rec"));
    ASSERT_TRUE(record.open(QIODevice::ReadWrite));
    ASSERT_TRUE(record.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    grid()->onUpdateRecords(QString());
    EXPECT_EQ(column(0), (QStringList{"20190520-090000", "20190521-103000"}));
    // The comment moves with its record to row 1 and has the text of the replaced index, so both
    // the order and the index were taken again.
    EXPECT_EQ(column(2), (QStringList{"", "again"}));
}

TEST_F(MemoryGrid, AnUnparsableIndexKeepsThePreviousRows)
{
    root.write("/media/records.json", R"({ "RECORD_20190521103000.rec" : { "Readings" : 3, "Comments" : "kept" } })");
    writeRecord("RECORD_20190521103000.rec", 100);
    // Reads the good index into the grid before it is spoiled; these are the rows that must
    // survive.
    ASSERT_EQ(column(2), QStringList{"kept"});
    // Counts rows taken out, so a list that drops its row and inserts the same one again does not
    // pass, although its cells would look right afterwards.
    QSignalSpy removed(grid(), &QAbstractItemModel::rowsRemoved);
    // The text stops inside a string, as a half-written file would, and is no valid JSON.
    root.write("/media/records.json", "{ \"RECORD_2019");
    // A second record is on disk as well and still must not appear: with an unreadable index the
    // update leaves the whole list alone and does not mix new files with old texts.
    writeRecord("RECORD_20190522110000.rec", 50);
    grid()->onUpdateRecords(QString());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(column(0), QStringList{"20190521-103000"});
    EXPECT_EQ(column(2), QStringList{"kept"});
}

// Kept for the user, and the index the next rows come from is rebuilt from
// the record files at once.
TEST_F(MemoryGrid, AnUnparsableIndexIsKeptAsideAndRebuilt)
{
    writeRecord("RECORD_20190521103000.rec", 100);
    root.write("/media/records.json", "{ \"RECORD_2019");
    grid()->onUpdateRecords(QString());
    // The damaged text is found byte for byte under the added extension, so nothing of it is lost
    // when records.json is written anew.
    EXPECT_EQ(root.read("/media/records.json.damaged"), "{ \"RECORD_2019");
    // There is no waitFor here: the rebuilt index must be in place when onUpdateRecords returns.
    EXPECT_TRUE(index().isMember("RECORD_20190521103000.rec")) << root.read("/media/records.json").toStdString();
}

TEST_F(MemoryGrid, TheSyncMarkerIsRemovedWithOneResynchronisation)
{
    // Has the grid read the empty directory first, so the marker arrives as a change.
    ASSERT_EQ(grid()->rowCount(), 0);
    // The spy has to exist before the marker is written, or an early signal would be missed.
    QSignalSpy resynchronisations(GlobalSetupOperation::instance(), &GlobalSetupOperation::resynchronizeRecords);
    root.write("/media/records.~sync", "SYNC");
    ASSERT_TRUE(waitFor([this] { return !QFile::exists(root.file("/media/records.~sync")); }));
    // Removing the marker changes the directory once more; that change must not count as a second
    // request.
    EXPECT_EQ(resynchronisations.count(), 1);
}

TEST_F(MemoryGrid, ACommentSavedWhileNewRecordsAreIndexedKeepsThemAll)
{
    root.write("/media/records.json", R"({ "RECORD_20190521103000.rec" : { "Readings" : 250, "Comments" : "" } })");
    writeRecord("RECORD_20190521103000.rec", 100);
    ASSERT_EQ(grid()->rowCount(), 1);
    // Highlights row 0. onSaveSelectedString takes only a text and writes it to the highlighted
    // record.
    grid()->onSelectMenu(grid()->index(0, 0));

    // The measurement queue enters its records from its own thread meanwhile.
    constexpr int RECORDS = 40;
    // Both sides change the same records.json, each with its own view of it. If one wrote back a
    // state read before the other's change, an entry or a comment would be lost.
    std::thread queue([this] {
        RecordIndex writer(root.file("/media"));
        // The number is padded to six digits, so i = 7 enters RECORD_20200101000007.rec. The 40
        // names are distinct and have no file on disk.
        for (int i = 0; i < RECORDS; ++i)
            writer.enter(QStringLiteral("RECORD_20200101%1.rec").arg(i, 6, 10, QLatin1Char('0')), uint32_t(i));
    });
    for (int i = 1; i <= RECORDS; ++i)
        grid()->onSaveSelectedString(QStringLiteral("comment %1").arg(i));
    // Joined before the first ASSERT below: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the whole program.
    queue.join();

    // Waits for the last comment and for 41 entries, the 40 entered by the thread and the one from
    // the start. Checking the two together rules out a state in which one writer has undone the
    // other.
    ASSERT_TRUE(waitFor([this] {
        Json::Value entries = index();
        return entries["RECORD_20190521103000.rec"]["Comments"].asString() == "comment 40"
            && entries.size() == unsigned(RECORDS + 1);
    })) << root.read("/media/records.json").toStdString();
    // Saving a comment replaces that one member; the 250 readings of the same entry stay.
    EXPECT_EQ(index()["RECORD_20190521103000.rec"]["Readings"].asUInt(), 250u);
    // The column has one cell although the index has 41 entries: a row needs a record file, and an
    // index entry alone gives none.
    ASSERT_TRUE(waitFor([this] { return column(2) == QStringList{"comment 40"}; }));
}

TEST_F(MemoryGrid, ACommentForARecordMissingFromTheIndexAddsAMemberWithOnlyTheComment)
{
    // There is no records.json at this point, so saving the comment has to create the entry.
    writeRecord("RECORD_20190521103000.rec", 100);
    grid()->onSelectMenu(grid()->index(0, 0));
    grid()->onSaveSelectedString(QStringLiteral("unindexed"));
    ASSERT_TRUE(waitFor([this] { return index()["RECORD_20190521103000.rec"]["Comments"].asString() == "unindexed"; }));
    // No reading count is made up for the record, so the entry does not claim one that nobody
    // measured.
    EXPECT_EQ(index()["RECORD_20190521103000.rec"].getMemberNames(), std::vector<std::string>{"Comments"});

    QSignalSpy edits(grid(), &MemorySetupGridAdapter::editCommentRequested);
    // The edit request carries the comment as the grid knows it, so the grid must have taken over
    // the saved text before the key is pressed.
    ASSERT_TRUE(waitFor([this] { return column(2) == QStringList{"unindexed"}; }));
    grid()->onEditComment(KeyIndexes());
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toString(), QStringLiteral("Comment"));
    EXPECT_EQ(edits.at(0).at(1).toString(), QStringLiteral("unindexed"));
}

TEST_F(MemoryGrid, DeleteAllLeavesNoIndexAndNoRecord)
{
    QSignalSpy confirmations(grid(), &ModelAdapterBase::confirmDeleteAllRows);
    // With an empty list the key must not even ask, as there would be nothing to confirm.
    grid()->onDeleteAllRows(KeyIndexes());
    EXPECT_EQ(confirmations.count(), 0) << "nothing to delete";

    root.write("/media/records.json", R"({ "RECORD_20190521103000.rec" : { "Readings" : 1, "Comments" : "" },
        "RECORD_20190522110000.rec" : { "Readings" : 2, "Comments" : "" } })");
    writeRecord("RECORD_20190521103000.rec", 200);
    writeRecord("RECORD_20190522110000.rec", 100);
    // This record is missing from the index. Deleting everything must therefore go by the files;
    // going by the index entries would leave it behind.
    writeRecord("RECORD_20190523120000.rec", 50);
    ASSERT_TRUE(waitFor([this] { return grid()->rowCount() == 3; }));
    // The key only asks for confirmation. Deletion starts with onDeleteAllRowsRequested, the slot
    // that stands for the user's yes.
    grid()->onDeleteAllRows(KeyIndexes());
    ASSERT_EQ(confirmations.count(), 1);
    grid()->onDeleteAllRowsRequested();
    // Files, index and rows need not vanish at the same moment, so the three are awaited together.
    ASSERT_TRUE(waitFor([this] { return recordFiles().isEmpty() && !hasIndex() && grid()->rowCount() == 0; }))
        << recordFiles().join(' ').toStdString() << " index: " << hasIndex();
}

TEST_F(MemoryGrid, DeleteAndCopyActOnlyOnAListedRecord)
{
    QSignalSpy resynchronisations(GlobalSetupOperation::instance(), &GlobalSetupOperation::resynchronizeRecords);
    QSignalSpy copies(GlobalSetupOperation::instance(), &GlobalSetupOperation::copyRecord);
    grid()->onCopyAllToUSB(KeyIndexes());
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(resynchronisations.count(), 1) << "copy all asks for a resynchronisation even with no record";

    writeRecord("RECORD_20190521103000.rec", 200);
    writeRecord("RECORD_20190522110000.rec", 100);
    ASSERT_TRUE(waitFor([this] { return column(0) == QStringList{"20190522-110000", "20190521-103000"}; }));
    QSignalSpy confirmations(grid(), &ModelAdapterBase::confirmDeleteRow);
    // No row has been chosen with onSelectMenu yet, so neither key has a record to act on although
    // two are listed.
    grid()->onDeleteRow(KeyIndexes());
    grid()->onCopyToUSB(KeyIndexes());
    EXPECT_EQ(confirmations.count(), 0) << "nothing highlighted";
    EXPECT_EQ(copies.count(), 0);

    // Row 1 is the older record, so a slot that always took the first row would be caught.
    grid()->onSelectMenu(grid()->index(1, 0));
    grid()->onCopyToUSB(KeyIndexes());
    ASSERT_EQ(copies.count(), 1);
    EXPECT_EQ(copies.at(0).at(0).toString(), QStringLiteral("RECORD_20190521103000.rec")) << "a record name, never a path";
    grid()->onDeleteRow(KeyIndexes());
    ASSERT_EQ(confirmations.count(), 1);
    // Carries out what the key asked for. The file and its row go; the other record keeps both.
    grid()->onDeleteRowRequested();
    ASSERT_TRUE(waitFor([this] { return grid()->rowCount() == 1; }));
    EXPECT_EQ(recordFiles(), QStringList{"RECORD_20190522110000.rec"});
    EXPECT_EQ(column(0), QStringList{"20190522-110000"});

    // The highlight outlives the re-read; past the end it acts on nothing.
    grid()->onDeleteRow(KeyIndexes());
    // The highlight is still row 1, while the one record left is row 0. The count stays at the 1
    // from before, so no new question was asked.
    EXPECT_EQ(confirmations.count(), 1);
}

TEST_F(MemoryGrid, OverviewCountsInTheLocaleAndRefreshesItsCounters)
{
    MemorySetupAdapter* pOverview = MemorySetupOperation::instance()->instrumentSetupModel();
    ASSERT_EQ(pOverview->rowCount(), 5);
    EXPECT_EQ(pOverview->data(pOverview->index(0, 0)).toString(), QStringLiteral("# Readings:"));
    EXPECT_EQ(pOverview->data(pOverview->index(4, 1)).toString(), QStringLiteral("Volatile buffer only"));
    // No flag at all: the overview is for reading, and its values can be neither chosen nor typed.
    EXPECT_EQ(int(pOverview->flags(pOverview->index(0, 1))), 0);
    EXPECT_EQ(pOverview->refreshTimer().interval(), 1000);
    EXPECT_TRUE(pOverview->refreshTimer().isActive());

    // Shortened from one second so that the test need not wait for a regular tick.
    pOverview->refreshTimer().setInterval(1);
    QSignalSpy changed(pOverview, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(changed.wait(DEADLINE_MS));
    // One signal covers rows 0 to 3 of the value column. Row 4, the store, changes by a choice and
    // not with time.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), pOverview->index(0, 1));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), pOverview->index(3, 1)) << "the store row is not a counter";
    pOverview->refreshTimer().setInterval(MemorySetupAdapter::REFRESH_MS);

    MemorySetupStoreAdapter* pStore = MemorySetupOperation::instance()->instSetupStoreModel();
    EXPECT_EQ(pStore->data(pStore->index(1, 0)).toString(), QStringLiteral("Non-volatile memory"));
    // In the store list this role marks the store in use: row 0 at first, row 1 after the choice
    // below.
    EXPECT_TRUE(pStore->data(pStore->index(0, 0), ItemSelectableRole).toBool());
    // onSelectMenu highlights a row, and onSelect then applies it; the order matters, since
    // onSelect takes no argument.
    pStore->onSelectMenu(pStore->index(1, 0));
    pStore->onSelect();
    EXPECT_EQ(GlobalSetupOperation::instance()->storeReadingsTo(), GlobalSetupOperation::NON_VOLATILE_MEMORY);
    EXPECT_TRUE(pStore->data(pStore->index(1, 0), ItemSelectableRole).toBool());
    EXPECT_EQ(pOverview->data(pOverview->index(4, 1)).toString(), QStringLiteral("Non-volatile memory"));
}

// The memory counts are grouped in thousands with the separator of the
// display language, which the readings leave out.
TEST_F(MemoryGrid, OverviewCountsAreGroupedInThousandsInTheDisplayLanguage)
{
    // Pairs a display language with the pattern that a grouped number must match in it.
    struct LANGUAGE_CASE
    {
        LookAndFeel::LANGUAGE language;
        const char* groupedNumber;
    };
    // One to three digits, then at least one group of separator and three digits, from start to
    // end: 1,234,567 fits the English pattern, 1234567 and 1.234.567 do not.
    const LANGUAGE_CASE cases[] = {
        {LookAndFeel::ENGLISH, R"(^\d{1,3}(,\d{3})+$)"},
        {LookAndFeel::GERMAN, R"(^\d{1,3}(\.\d{3})+$)"},
        {LookAndFeel::SPANISH, R"(^\d{1,3}(\.\d{3})+$)"},
    };
    MemorySetupAdapter* pOverview = MemorySetupOperation::instance()->instrumentSetupModel();
    // A number below 1000 has no separator and would fail each pattern, so the test first makes
    // sure that the memory count is large enough.
    ASSERT_GE(IoManager::instance()->unusedMemory(), 1000000u);
    for (LANGUAGE_CASE const& c : cases) {
        SCOPED_TRACE(c.groupedNumber);
        ASSERT_EQ(LookAndFeel::instance()->setLanguage(c.language), MR_OK);
        const QString shown = pOverview->data(pOverview->index(MemorySetupAdapter::ROW_UNUSED_MEMORY, 1)).toString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.groupedNumber)).match(shown).hasMatch())
            << shown.toStdString();
    }
    // The language belongs to the shared LookAndFeel instance, so it is put back to English, the
    // language of the texts expected elsewhere in these tests.
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH), MR_OK);
}

} // namespace
