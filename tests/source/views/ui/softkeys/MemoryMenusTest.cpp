// The memory setup menus with the whole program, the simulated panel and
// record files in the temporary root's "/media".
#include "support/ui/InstrumentFixture.h"

#include "MainScreen.h"
#include "adapters/MemorySetupGridAdapter.h"
#include "language/Language.h"
#include "queue/RecordFiles.h"
#include "setup/MemorySetupOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"
#include "support/JsonText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Kestrune;

namespace {

QString line1(INTERNATIONAL_STRING id)
{
    return language::translateToString(id).split(QLatin1Char('|')).first();
}

// The links of the grid's comment editor; receivers() is only open to
// subclasses.
struct CommentLinks : MemorySetupGridAdapter {
    static int count()
    {
        int (QObject::*receiversOf)(char const*) const = &CommentLinks::receivers;
        return (MemorySetupOperation::instance()->manageRecordsModel()->*receiversOf)(
            SIGNAL(editCommentRequested(QString, QString, Kestrune::ModelAdapterBase*)));
    }
};

class MemoryMenus : public Testing::InstrumentFixture
{
protected:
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
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    void writeRecords()
    {
        root.write("/media/records.json", R"({
            "RECORD_20190521103000.rec" : { "Readings" : 250, "Comments" : "bench 3" },
            "RECORD_20190520090000.rec" : { "Readings" : 7, "Comments" : "bench 1" } })");
        // Listed newest first: the first one is on the highlighted top row.
        int age = 100;
        for (char const* name : {"RECORD_20190521103000.rec", "RECORD_20190520090000.rec"}) {
            const QString path = QStringLiteral("/media/") + name;
            root.write(path, QByteArray(recordfiles::HEADER_SIZE, '\0'));
            QFile file(root.file(path));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
            age += 100;
        }
        ASSERT_TRUE(waitFor([] { return grid()->rowCount() == 2; }));
    }

    static MemorySetupGridAdapter* grid() { return MemorySetupOperation::instance()->manageRecordsModel(); }
    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    QString key(int index) const { return screen()->softkeyButton(index)->line1(); }
    bool keyShows(int index, INTERNATIONAL_STRING id)
    {
        return waitFor([=] { return key(index) == line1(id); });
    }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    QStringList recordFiles() const { return QDir(root.file("/media")).entryList({"*.rec"}, QDir::Files); }
    bool isIndexed(char const* name) const
    {
        return Testing::parsed(root.read("/media/records.json")).isMember(name);
    }

    // MEM SETUP, Manage Records, Delete.
    void openDeleteRecords()
    {
        ASSERT_TRUE(press("MEM SETUP"));
        ASSERT_TRUE(keyShows(4, STR_SK_MANAGE_RECORDS));
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(keyShows(4, STR_SK_DELETE));
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(keyShows(3, STR_SK_DELETE_RECORD));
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
    EXPECT_TRUE(waitFor([this] { return recordFiles() == QStringList{"RECORD_20190520090000.rec"}; }))
        << recordFiles().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(waitFor([this] { return !isIndexed("RECORD_20190521103000.rec"); }));
    EXPECT_TRUE(isIndexed("RECORD_20190520090000.rec"));
    EXPECT_TRUE(keyShows(3, STR_SK_DELETE_RECORD)) << "back on the Delete Records keys";
}

TEST_F(MemoryMenus, NoLeavesTheRecordsAndClearsTheQuestion)
{
    writeRecords();
    openDeleteRecords();
    for (char const* deleteKey : {"F4", "F5"}) {
        SCOPED_TRACE(deleteKey);
        ASSERT_TRUE(press(deleteKey));
        ASSERT_TRUE(keyShows(1, STR_SK_NO));
        ASSERT_TRUE(waitFor([this] { return !prompt().isEmpty(); }));
        ASSERT_TRUE(press("F2"));
        EXPECT_TRUE(waitFor([this] { return key(3) == line1(STR_SK_DELETE_RECORD) && prompt().isEmpty(); }));
    }
    EXPECT_EQ(recordFiles().size(), 2);
    EXPECT_TRUE(isIndexed("RECORD_20190521103000.rec"));
    EXPECT_TRUE(isIndexed("RECORD_20190520090000.rec"));
}

TEST_F(MemoryMenus, WithoutRecordsNeitherDeleteAsks)
{
    openDeleteRecords();
    QSignalSpy asked(grid(), &ModelAdapterBase::confirmDeleteRow);
    QSignalSpy askedAll(grid(), &ModelAdapterBase::confirmDeleteAllRows);
    const MenuManager::MENU keys = MenuManager::deleteRecordsMenuFactory(0);
    for (int index : {3, 4}) {
        SCOPED_TRACE(index);
        QSignalSpy pressed(keys->at(index).item.data(), &SoftkeyItemBase::selectedItem);
        ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(index + 1)));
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
    for (int press = 0; press < 2; ++press) {
        const MemorySetupOperation::TIMESTAMP_MODE before = memory->timestampMode();
        ASSERT_TRUE(pressKey(QStringLiteral("F1")));
        ASSERT_TRUE(waitFor([&] { return memory->timestampMode() != before; }));
        const QString caption =
            language::translateToString(MemorySetupOperation::timestampModeAsStringIndex(memory->timestampMode()));
        EXPECT_TRUE(waitFor([&] { return screen()->softkeyButton(0)->line2() == caption; }))
            << screen()->softkeyButton(0)->line2().toStdString();
    }
}

TEST_F(MemoryMenus, OpeningManageRecordsTwiceConnectsTheCommentEditorOnce)
{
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
        ASSERT_TRUE(press("BACK"));
        ASSERT_TRUE(keyShows(3, STR_SK_EDIT_COMMENT));
    }
}
