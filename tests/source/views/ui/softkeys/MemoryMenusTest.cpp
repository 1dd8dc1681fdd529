// The memory setup menus with the whole program, the simulated panel and
// record files in the temporary root's "/media".
#include "support/ui/InstrumentFixture.h"

#include "MainScreen.h"
#include "adapters/MemorySetupGridAdapter.h"
#include "language/Language.h"
#include "popups/AlphaKeyBoard.h"
#include "popups/PopupGridCatalog.h"
#include "softkeys/SoftkeyShowKeyboardItem.h"
#include "queue/RecordFiles.h"
#include "setup/MemorySetupOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"
#include "support/JsonText.h"
#include "support/ui/GrabHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Kestrune;

namespace {

// A '|' in a translated text marks a line break on the key, and only the part before the first one
// is returned. "A|B" gives "A"; a text without '|' comes back whole, and an empty one as an empty
// string, since split() yields at least one part.
QString line1(INTERNATIONAL_STRING id)
{
    return language::translateToString(id).split(QLatin1Char('|')).first();
}

// The links of the grid's comment editor; receivers() is only open to
// subclasses.
struct CommentLinks : MemorySetupGridAdapter {
    // The count covers every receiver connected to the signal, whoever connected it, so a test has
    // to compare it with a count taken earlier.
    static int count()
    {
        // Naming the protected member through the subclass is what the access rules allow. The
        // pointer still has the type of a QObject member, so it can be applied to the real
        // adapter, which is not a CommentLinks.
        int (QObject::*receiversOf)(char const*) const = &CommentLinks::receivers;
        return (MemorySetupOperation::instance()->manageRecordsModel()->*receiversOf)(
            SIGNAL(editCommentRequested(QString, QString, Kestrune::ModelAdapterBase*)));
    }
};

// Each test drives the program by key presses and then polls the captions, the title, the prompt
// and the files, because the effects of a press may come later than the press itself.
class MemoryMenus : public Testing::InstrumentFixture
{
protected:
    // A fatal failure here makes gtest skip the test body, while TearDown() still runs.
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        QDir().mkpath(root.file("/media"));
        powerOn();
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        // The menu has to close while the screen still exists, so this comes before the base class
        // takes the instrument down.
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    // The file name of the record made `age` days before the newest.
    static QString recordName(int age)
    {
        // The fixed date gives the same names in every run, and the quoted parts of the format are
        // taken literally. Age 0 gives RECORD_20190521103000.rec and age 1 gives
        // RECORD_20190520103000.rec.
        return QDateTime(QDate(2019, 5, 21), QTime(10, 30)).addDays(-age).toString("'RECORD_'yyyyMMddhhmmss'.rec'");
    }

    // Listed newest first: the first one is on the highlighted top row. Each
    // has a comment of its own.
    void writeRecords(int count = 2)
    {
        // The index maps a file name to its details; age 1 gets 11 readings and the comment "bench
        // 1".
        QJsonObject index;
        for (int age = 0; age < count; ++age)
            index.insert(recordName(age), QJsonObject{{"Readings", 10 + age}, {"Comments", QString("bench %1").arg(age)}});
        // The index is written ahead of the files, so a record that turns up already has its
        // member.
        root.write("/media/records.json", QJsonDocument(index).toJson());
        for (int age = 0; age < count; ++age) {
            const QString path = QStringLiteral("/media/") + recordName(age);
            // A record here is nothing but a header's length of zero bytes.
            root.write(path, QByteArray(recordfiles::HEADER_SIZE, '\0'));
            QFile file(root.file(path));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Names and file times agree on the order: age 0 is dated 100 seconds back, age 1 200
            // seconds. Without this the times would follow the order of writing, which puts the
            // newest name first and so oldest.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-100 * (age + 1)),
                                         QFileDevice::FileModificationTime));
        }
        // Nothing here asks the model to read the directory; the wait lasts until its rows match
        // the files. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(waitFor([count] { return grid()->rowCount() == count; }));
    }

    static MemorySetupGridAdapter* grid() { return MemorySetupOperation::instance()->manageRecordsModel(); }
    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    // Positions count from 0 while the panel's keys count from 1, so index 3 is F4.
    QString key(int index) const { return screen()->softkeyButton(index)->line1(); }
    // Polls, since captions may change some time after a press, and compares only the first line
    // of the caption.
    bool keyShows(int index, INTERNATIONAL_STRING id)
    {
        return waitFor([=] { return key(index) == line1(id); });
    }
    // The label is found by its object name and used without a null check, so the name here has to
    // change together with the one in the screen.
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    QStringList recordFiles() const { return QDir(root.file("/media")).entryList({"*.rec"}, QDir::Files); }
    bool isIndexed(QString const& name) const
    {
        // The file is read afresh on each call, which lets callers poll until a late write has
        // landed.
        return Testing::parsed(root.read("/media/records.json")).isMember(name.toStdString());
    }

    // MEM SETUP, Manage Records.
    void openManageRecords()
    {
        // F5 means Manage Records in the first menu and Delete in the second. Each press therefore
        // waits for the caption it needs, or it would act on the menu shown before.
        ASSERT_TRUE(press("MEM SETUP"));
        ASSERT_TRUE(keyShows(4, STR_SK_MANAGE_RECORDS));
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(keyShows(4, STR_SK_DELETE));
    }

    // From Manage Records, Delete.
    void enterDeleteMenu()
    {
        // The same key had another meaning one menu earlier, so this may be called only with the
        // Manage Records keys on display.
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(keyShows(3, STR_SK_DELETE_RECORD));
    }

    // MEM SETUP, Manage Records, Delete.
    void openDeleteRecords()
    {
        openManageRecords();
        enterDeleteMenu();
    }

    // Delete Record, then Yes.
    void deleteRecord()
    {
        // Needs at least one row, and an index with one member per row as writeRecords() leaves
        // it. With 3 rows and 3 members, both waits end at 2.
        const int before = grid()->rowCount();
        ASSERT_TRUE(press("F4"));
        ASSERT_TRUE(keyShows(0, STR_SK_YES));
        ASSERT_TRUE(press("F1"));
        ASSERT_TRUE(waitFor([before] { return grid()->rowCount() == before - 1; }));
        // The index loses the record after its file: records written next
        // under the same name must not meet that late write.
        ASSERT_TRUE(waitFor([this, before] {
            return Testing::parsed(root.read("/media/records.json")).size() == Json::ArrayIndex(before - 1);
        }));
    }

    // The rows of the record list drawn highlighted.
    QList<int> highlightedRows() const
    {
        // The answer is read from the drawn pixels, not from the selection model, so it tells what
        // a user would see.
        QList<int> rows;
        for (auto* popup : screen()->findChildren<CustomWidget::PopupGridCatalog*>()) {
            // Other catalogs may exist under the screen; only a visible one over the record model
            // counts.
            if (!popup->isVisible() || popup->model() != grid())
                continue;
            QTableView* table = popup->tableView();
            // visualRect() gives viewport coordinates, so the viewport itself is grabbed and the
            // cells need no offset.
            const QImage image = Testing::grabImage(table->viewport());
            for (int row = 0; row < grid()->rowCount(); ++row) {
                const QRect cell = table->visualRect(grid()->index(row, 0));
                // More than half of the first cell must be yellowish, so the text drawn over the
                // highlight does not hide it and a few stray pixels do not fake it. A cell of 100
                // by 20 needs at least 1001.
                if (Testing::countPixels(image, cell, Testing::isYellowish) > cell.width() * cell.height() / 2)
                    rows << row;
            }
        }
        return rows;
    }
};

} // namespace

TEST_F(MemoryMenus, YesToDeleteRecordRemovesTheFileAndItsIndexMember)
{
    writeRecords();
    openDeleteRecords();
    ASSERT_TRUE(press("F4"));
    ASSERT_TRUE(keyShows(0, STR_SK_YES));
    EXPECT_TRUE(waitFor([this] { return prompt() == language::translateToString(STR_DELETE_RECORDS_CONFIRM); }));
    ASSERT_TRUE(press("F1"));
    // The top row is highlighted at the start, so record 0 goes and record 1 is the only file
    // left.
    EXPECT_TRUE(waitFor([this] { return recordFiles() == QStringList{recordName(1)}; }))
        << recordFiles().join(QLatin1Char(',')).toStdString();
    // The index is rewritten after the file is gone, hence a wait of its own. Once it has lost
    // record 0, the member of record 1 can be checked at once.
    EXPECT_TRUE(waitFor([this] { return !isIndexed(recordName(0)); }));
    EXPECT_TRUE(isIndexed(recordName(1)));
    EXPECT_TRUE(keyShows(3, STR_SK_DELETE_RECORD)) << "back on the Delete Records keys";
}

TEST_F(MemoryMenus, NoLeavesTheRecordsAndClearsTheQuestion)
{
    writeRecords();
    openDeleteRecords();
    // F4 asks about one record and F5 about all of them; No is on F2 for both questions.
    for (char const* deleteKey : {"F4", "F5"}) {
        SCOPED_TRACE(deleteKey);
        ASSERT_TRUE(press(deleteKey));
        ASSERT_TRUE(keyShows(1, STR_SK_NO));
        ASSERT_TRUE(waitFor([this] { return !prompt().isEmpty(); }));
        ASSERT_TRUE(press("F2"));
        // Caption and prompt are tested in one condition, so it does not matter which of them
        // changes first.
        EXPECT_TRUE(waitFor([this] { return key(3) == line1(STR_SK_DELETE_RECORD) && prompt().isEmpty(); }));
    }
    EXPECT_EQ(recordFiles().size(), 2);
    EXPECT_TRUE(isIndexed(recordName(0)));
    EXPECT_TRUE(isIndexed(recordName(1)));
}

TEST_F(MemoryMenus, WithoutRecordsNeitherDeleteAsks)
{
    openDeleteRecords();
    QSignalSpy asked(grid(), &ModelAdapterBase::confirmDeleteRow);
    QSignalSpy askedAll(grid(), &ModelAdapterBase::confirmDeleteAllRows);
    // The spies below watch the items of this menu, so it has to be the very menu the screen
    // shows; the wait for selectedItem fails if it is not.
    const MenuManager::MENU keys = MenuManager::deleteRecordsMenuFactory(0);
    for (int index : {3, 4}) {
        SCOPED_TRACE(index);
        QSignalSpy pressed(keys->at(index).item.data(), &SoftkeyItemBase::selectedItem);
        ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(index + 1)));
        // selectedItem proves that the press has reached the key. Without this wait, a question
        // that is merely late would look like one that was not asked.
        ASSERT_TRUE(waitFor([&] { return pressed.count() == 1; }));
        EXPECT_EQ(key(3), line1(STR_SK_DELETE_RECORD));
        EXPECT_EQ(key(4), line1(STR_SK_DELETE_ALL));
    }
    EXPECT_EQ(asked.count() + askedAll.count(), 0);
    EXPECT_TRUE(prompt().isEmpty());
}

TEST_F(MemoryMenus, TimestampFlipsOnEachPress)
{
    MemorySetupOperation* memory = MemorySetupOperation::instance();
    ASSERT_TRUE(press("MEM SETUP"));
    ASSERT_TRUE(keyShows(0, STR_SK_TIME_STAMP));
    // The loop counter hides the press() helper, which is why the body calls pressKey() directly.
    for (int press = 0; press < 2; ++press) {
        const MemorySetupOperation::TIMESTAMP_MODE before = memory->timestampMode();
        ASSERT_TRUE(pressKey(QStringLiteral("F1")));
        ASSERT_TRUE(waitFor([&] { return memory->timestampMode() != before; }));
        // The expected caption comes from the mode just reached, not from a fixed list. It stands
        // on the key's second line, the first being the key's name.
        const QString caption =
            language::translateToString(MemorySetupOperation::timestampModeAsStringIndex(memory->timestampMode()));
        EXPECT_TRUE(waitFor([&] { return screen()->softkeyButton(0)->line2() == caption; }))
            << screen()->softkeyButton(0)->line2().toStdString();
    }
}

TEST_F(MemoryMenus, OpeningManageRecordsTwiceConnectsTheCommentEditorOnce)
{
    // The adapter may have receivers already, so only the difference counts. Connecting on each
    // opening would end at before + 2.
    const int before = CommentLinks::count();
    for (int opening = 0; opening < 2; ++opening) {
        ASSERT_TRUE(press("MEM SETUP"));
        ASSERT_TRUE(keyShows(4, STR_SK_MANAGE_RECORDS));
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(keyShows(3, STR_SK_EDIT_COMMENT));
        ASSERT_TRUE(press("BACK"));
        ASSERT_TRUE(keyShows(4, STR_SK_MANAGE_RECORDS));
    }
    EXPECT_EQ(CommentLinks::count(), before + 1);
}

TEST_F(MemoryMenus, CopyAndDeleteShowTheirPathInTheTitle)
{
    const QString manageRecords = language::translateToString(STR_MEMORY_SETUP) + ">"
        + language::translateToString(STR_MANAGE_RECORDS) + ">";
    // "opens" is the caption that key 3 gets in the submenu, and "last" is the step the title
    // gains there.
    struct Case {
        char const* key;
        INTERNATIONAL_STRING opens;
        INTERNATIONAL_STRING last;
    };
    ASSERT_TRUE(press("MEM SETUP"));
    ASSERT_TRUE(keyShows(4, STR_SK_MANAGE_RECORDS));
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(keyShows(3, STR_SK_EDIT_COMMENT));
    for (Case const& c : {Case{"F3", STR_SK_COPY_TO_USB, STR_COPY}, Case{"F5", STR_SK_DELETE_RECORD, STR_DELETE}}) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(press(c.key));
        ASSERT_TRUE(keyShows(3, c.opens));
        EXPECT_TRUE(waitFor([&] { return breadcrumb() == manageRecords + language::translateToString(c.last); }))
            << breadcrumb().toStdString();
        // Both keys are pressed from Manage Records, so the next case must find that menu again.
        ASSERT_TRUE(press("BACK"));
        ASSERT_TRUE(keyShows(3, STR_SK_EDIT_COMMENT));
    }
}

// The answer to a question takes the keys back to the Delete Records menu,
// and the title keeps that menu's step.
TEST_F(MemoryMenus, AfterYesOrNoTheTitleStillNamesTheDeleteMenu)
{
    const QString manageRecords = language::translateToString(STR_MEMORY_SETUP) + ">"
        + language::translateToString(STR_MANAGE_RECORDS);
    const QString deleteRecords = manageRecords + ">" + language::translateToString(STR_DELETE);
    writeRecords();
    openDeleteRecords();
    ASSERT_TRUE(waitFor([&] { return breadcrumb() == deleteRecords; })) << breadcrumb().toStdString();
    struct Answer {
        char const* question;
        char const* answer;
    };
    // The two No answers come first because they leave both records in place; the Yes at the end
    // removes one of them.
    for (Answer const& a : {Answer{"F4", "F2"}, Answer{"F5", "F2"}, Answer{"F4", "F1"}}) {
        SCOPED_TRACE(std::string(a.question) + " " + a.answer);
        ASSERT_TRUE(press(a.question));
        ASSERT_TRUE(keyShows(1, STR_SK_NO));
        ASSERT_TRUE(press(a.answer));
        ASSERT_TRUE(keyShows(3, STR_SK_DELETE_RECORD));
        // There is no wait here: the title has to be right by the time the captions are back.
        EXPECT_EQ(breadcrumb(), deleteRecords);
    }
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(keyShows(3, STR_SK_EDIT_COMMENT));
    EXPECT_EQ(breadcrumb(), manageRecords);
}

// Deleting a record or saving a comment reads the list again; a row stays
// highlighted, the one the keys then act on: the record that took the old
// row's place, or the last one when the last was deleted.
TEST_F(MemoryMenus, AfterTheListIsReadAgainTheHighlightedRecordIsTheOneTheKeysActOn)
{
    // "row" is the record acted on and "highlighted" the row expected afterwards, both from 0.
    // Deleting row 2 of 3 leaves rows 0 and 1, so 1 is expected; deleting row 7 of 8 leaves 6 as
    // the last.
    struct Case {
        char const* name;
        int records;
        int row;
        bool deletes;
        int highlighted;
    };
    // Six rows fill the list; the eighth record is on its second page.
    const Case cases[] = {{"a middle record deleted", 3, 1, true, 1},
                          {"the last record deleted", 3, 2, true, 1},
                          {"a comment saved", 3, 1, false, 1},
                          {"a record of the second page deleted", 8, 7, true, 6}};
    CustomWidget::AlphaKeyBoard* keyboard = MenuManager::instance()->keyboardItem()->keyboard();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave files behind under the same names, which would upset the row count
        // that writeRecords() waits for.
        for (QString const& file : recordFiles())
            QFile::remove(root.file("/media/" + file));
        writeRecords(c.records);
        openManageRecords();
        for (int down = 0; down < c.row; ++down)
            ASSERT_TRUE(press("Down"));
        // The highlight starts on the top row, so row 2 takes two presses; the wait makes sure
        // they have all been drawn.
        ASSERT_TRUE(waitFor([&] { return highlightedRows() == QList<int>{c.row}; }));
        if (c.deletes) {
            // A failed ASSERT in a helper returns only from that helper; this wrapper ends the
            // test as well.
            ASSERT_NO_FATAL_FAILURE(enterDeleteMenu());
            deleteRecord();
        } else {
            ASSERT_TRUE(press("F4"));
            ASSERT_TRUE(waitFor([&] { return keyboard->isVisible(); }));
            ASSERT_TRUE(press("SELECT"));
            // The comment of row 1, "bench 1", has 7 characters. SELECT adds one, so a length of 8
            // shows that the editor was filled and has taken the key.
            ASSERT_TRUE(waitFor([&] { return keyboard->lineEdit()->text().size() == 8; }));
            // Which character was added does not matter; the text is read back and then looked for
            // in column 2, which holds the comments.
            const QString typed = keyboard->lineEdit()->text();
            ASSERT_TRUE(press("F5"));
            ASSERT_TRUE(waitFor([&] { return grid()->data(grid()->index(c.row, 2)).toString() == typed; }));
        }
        EXPECT_TRUE(waitFor([&] { return highlightedRows() == QList<int>{c.highlighted}; }))
            << highlightedRows().size() << " rows highlighted";

        // Delete Record takes the highlighted record.
        const QString shown = grid()->data(grid()->index(c.highlighted, 0)).toString();
        // After a deletion the Delete Records keys are already up, while saving a comment leaves
        // those of Manage Records.
        if (!c.deletes) {
            ASSERT_NO_FATAL_FAILURE(enterDeleteMenu());
        }
        deleteRecord();
        // Names are unique, so if the keys acted on any other row, the name noted before the
        // deletion would still be listed.
        for (int row = 0; row < grid()->rowCount(); ++row)
            EXPECT_NE(grid()->data(grid()->index(row, 0)).toString().toStdString(), shown.toStdString()) << "row " << row;
    }
}

