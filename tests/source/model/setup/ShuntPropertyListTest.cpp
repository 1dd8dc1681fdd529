/*
 * Checks a list of shunts from its JSON file through to its texts for display: loading, repair of
 * the basic shunt, sorting, editing, adding, deleting and saving. The tests of the file put a text
 * under a temporary root, start a list on it and compare both the list in memory and the bytes
 * left on disk. The tests of the list start without a file, so index 0 holds the basic shunt and
 * added ones follow from index 1. Where a prompt is expected, a recording screen is attached
 * before the action, and posted events are sent before it is detached.
 */
#include "setup/ShuntFormat.h"
#include "setup/ShuntPropertyList.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"
#include "ViewHooks.h"

#include <QCoreApplication>
#include <QDir>

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Kestrune;

namespace {

// Fills in fields that pass validation as they stand, so a test can spoil one and know which check
// answers. Id and IsImmediate are not set here; tests that depend on them set them themselves.
ShuntData shunt(QString const& asset, QString const& serial, double maximumCurrent)
{
    ShuntData data;
    data.AssetNumber = asset;
    data.Manufacturer = QStringLiteral("Maker");
    data.Model = QStringLiteral("M1");
    data.SerialNumber = serial;
    data.ResistanceValue = 0.1;
    data.MaximumCurrent = maximumCurrent;
    data.PowerRefLevel = 2.0;
    data.PowerCoefficient = 7.0;
    return data;
}

QByteArray record(QByteArray const& members)
{
    return "{" + members + "}";
}

// Joins the records with commas in a compact layout that differs from the one the program writes
// ("Shunts": against "Shunts" :). A rewrite of the file therefore shows as a change of bytes even
// when the values are equal.
QByteArray shuntFile(QList<QByteArray> const& records)
{
    QByteArray text = "{ \"Shunts\": [";
    for (int i = 0; i < records.size(); ++i)
        text += (i > 0 ? "," : "") + records.at(i);
    return text + "] }";
}

// Holds the values the basic shunt has after a start without a file, 0.8 and 1.0, so a file that
// begins with this record gives no reason to repair element 0.
const QByteArray DEFAULT_RECORD
    = record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.8, \"MaximumCurrent\": 1.0");

class ShuntFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_root.file(ShuntFormat::PATH); }
    QByteArray fileText() const { return m_root.read(ShuntFormat::PATH); }
    void writeFile(QByteArray const& text) { m_root.write(ShuntFormat::PATH, text); }
    // Tells whether a damaged file was kept under the bad-file suffix; the tests also use its
    // absence as proof that a file was read as good.
    bool hasBadCopy() const { return QFile::exists(path() + ShuntFormat::BAD_FILE_SUFFIX); }

    // Acts as one program start: a new list reads whatever the file holds at that moment. It can
    // be called repeatedly in a test, but a reference from an earlier call dangles afterwards,
    // because the earlier list is destroyed.
    ShuntPropertyList& startList()
    {
        // The new list is constructed before the assignment destroys the old one, so for a moment
        // both exist; the file is read for the new one after that, in initialize().
        m_pList = std::make_unique<ShuntPropertyList>();
        m_pList->initialize();
        return *m_pList;
    }

    // Declared before the list so that it is destroyed after it; the temporary root outlives the
    // object that works on its files.
    Testing::TemporaryRoot m_root;
    // Null until startList() is called; a test that uses ShuntFormat directly never fills it.
    std::unique_ptr<ShuntPropertyList> m_pList;
};

// The default shunt exists in memory alone after such a start, and the file appears with the first
// explicit save.
TEST_F(ShuntFileTest, WithoutAFileOnlyTheDefaultShuntExistsAndNothingIsWritten)
{
    ShuntPropertyList& list = startList();
    ASSERT_EQ(list.totalNumberOfShunts(), 1);
    const ShuntData basic = list.properties(0);
    EXPECT_EQ(basic.Id, 0);
    EXPECT_TRUE(basic.IsImmediate);
    EXPECT_DOUBLE_EQ(basic.ResistanceValue, 0.8);
    EXPECT_DOUBLE_EQ(basic.MaximumCurrent, 1.0);
    EXPECT_FALSE(QFile::exists(path()));

    EXPECT_EQ(list.saveChanges(), MR_OK);
    EXPECT_TRUE(QFile::exists(path()));
}

// Whatever element 0 of the file says, the list shows 0.8, 1.0, no points and the immediate mark.
// The file itself is rewritten for some differences and left alone for others, which the table
// spells out.
TEST_F(ShuntFileTest, TheBasicShuntIsResetAtStart)
{
    struct Case
    {
        char const* name;
        QByteArray firstRecord;
        bool isRewritten;
        double powerReferenceLevel;
    };
    // A resistance of 0.5 or a stored point causes a rewrite. A power reference level of 3.5 is
    // kept as the user's value, and a missing immediate mark is corrected in memory while the file
    // keeps its false.
    const Case cases[] = {
        {"changed resistance", record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.5, \"MaximumCurrent\": 1.0"),
         true, 0.0},
        {"with points", record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.8, \"MaximumCurrent\": 1.0, "
                               "\"AC-DCDifference\": [{\"Frequency\": 1000.0, \"AC-DCDiff\": 4}]"),
         true, 0.0},
        {"only its power reference level", record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.8, "
                                                  "\"MaximumCurrent\": 1.0, \"PowerRefLevel\": 3.5"),
         false, 3.5},
        {"not marked immediate", record("\"Id\": 0, \"IsImmediate\": false, \"ResistanceValue\": 0.8, "
                                        "\"MaximumCurrent\": 1.0"),
         false, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray original = shuntFile({c.firstRecord});
        writeFile(original);
        ShuntPropertyList& list = startList();
        const ShuntData basic = list.properties(0);
        EXPECT_TRUE(basic.IsImmediate);
        EXPECT_DOUBLE_EQ(basic.ResistanceValue, 0.8);
        EXPECT_DOUBLE_EQ(basic.MaximumCurrent, 1.0);
        EXPECT_DOUBLE_EQ(basic.PowerRefLevel, c.powerReferenceLevel);
        EXPECT_TRUE(basic.AcDcDifferences.isEmpty());
        // Compares bytes, not values: a rewrite in the styled layout could not reproduce the
        // compact text, so equality proves that the start wrote nothing.
        EXPECT_EQ(fileText() != original, c.isRewritten);
        if (c.isRewritten) {
            // The file is read again through a ShuntFormat of its own, because the list would show
            // the default values even if the repair had never reached the disk.
            ShuntFormat format;
            format.setFileName(path());
            ASSERT_TRUE(format.readData());
            EXPECT_TRUE(format.shuntData().first().exactMatch(ShuntFormat::defaultImmediateShuntProperties()));
        }
    }
}

// A fraction in a whole-number member is cut on reading, so 12.7 becomes 12 and not 13, while an
// edit through the setters rounds. Neither the cut nor the absent members count as damage, hence
// no bad copy.
TEST_F(ShuntFileTest, WholeNumbersReadBackAsDoublesAndFractionsAreCut)
{
    writeFile(shuntFile({DEFAULT_RECORD,
                         record("\"Id\": 4, \"AssetNumber\": \"A\", \"PowerCoefficient\": 12.7, "
                                "\"AC-DCDifference\": [{\"Frequency\": 1e3, \"AC-DCDiff\": -35}]"),
                         record("\"Id\": 5, \"AssetNumber\": \"B\", \"PowerCoefficient\": 12")}));
    ShuntPropertyList& list = startList();
    ASSERT_EQ(list.totalNumberOfShunts(), 3);
    EXPECT_DOUBLE_EQ(list.properties(1).PowerCoefficient, 12.0);
    EXPECT_DOUBLE_EQ(list.properties(2).PowerCoefficient, 12.0);
    ASSERT_EQ(list.properties(1).AcDcDifferences.size(), 1);
    EXPECT_DOUBLE_EQ(list.properties(1).AcDcDifferences.first().AcDcDiff, -35.0);
    EXPECT_FALSE(hasBadCopy());
}

// Only element 0 may be the immediate shunt. A later record that claims the mark loses it but
// stays in the list, so the count is still three after sorting.
TEST_F(ShuntFileTest, AnotherRecordMarkedImmediateSurvivesASort)
{
    writeFile(shuntFile({DEFAULT_RECORD, record("\"Id\": 3, \"IsImmediate\": true, \"AssetNumber\": \"B\""),
                         record("\"Id\": 4, \"AssetNumber\": \"A\"")}));
    ShuntPropertyList& list = startList();
    ASSERT_EQ(list.setShuntSortType(ShuntPropertyList::SORT_MAXIMUM_CURRENT), MR_OK);
    ASSERT_EQ(list.totalNumberOfShunts(), 3);
    EXPECT_FALSE(list.properties(1).IsImmediate);
    EXPECT_FALSE(list.properties(2).IsImmediate);
}

// Covers the two outcomes of a damaged read: a file without a usable list is moved aside, and one
// with some bad records stays and is copied. In both, the start must not write, or it would
// replace the user's data with the partial list.
TEST_F(ShuntFileTest, ADamagedFileIsSetAsideAndNotRewrittenFromThatRead)
{
    struct Case
    {
        char const* name;
        QByteArray text;
        QStringList assets;
        // Records of it are used: the file stays and a copy is kept; of
        // one that holds no list nothing is, and it goes aside whole.
        bool isLeftInPlace;
    };
    // Element 0 differs from the default in both files: a good read would rewrite it.
    const QByteArray changedBasic
        = record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.5, \"MaximumCurrent\": 1.0");
    // The expected assets begin with an empty one for the basic shunt. In the last two cases the
    // record with Id 1 is dropped as a whole, even when only its point is wrong, and the record
    // after it, asset C, is still used.
    const Case cases[] = {
        {"does not parse", "{ \"Shunts\": [ " + changedBasic + ", ", {QString()}, false},
        {"no list of shunts", "{ \"Shunts\": 3 }", {QString()}, false},
        {"a list at the top", "[ " + changedBasic + " ]", {QString()}, false},
        {"a number at the top", "0", {QString()}, false},
        {"512 KiB nested too deep", QByteArray(512 * 1024, '['), {QString()}, false},
        {"record 2 of the wrong kind",
         shuntFile({changedBasic, record("\"Id\": 1, \"AssetNumber\": 17"), record("\"Id\": 2, \"AssetNumber\": \"C\"")}),
         {QString(), QStringLiteral("C")}, true},
        {"point of the wrong kind",
         shuntFile({changedBasic, record("\"Id\": 1, \"AssetNumber\": \"B\", \"AC-DCDifference\": [ \"x\" ]"),
                    record("\"Id\": 2, \"AssetNumber\": \"C\"")}),
         {QString(), QStringLiteral("C")}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy left by the previous case; otherwise the checks for a copy below could
        // be met by an old one.
        QFile::remove(path() + ShuntFormat::BAD_FILE_SUFFIX);
        writeFile(c.text);
        Testing::RecordingScreen screen;
        // The screen has to be attached before the list starts, since the prompt arises during the
        // start.
        PromptEvent::attach(&screen);
        ShuntPropertyList& list = startList();
        // No event loop runs in this test, so what was posted during the start is delivered here,
        // before the screen is detached and goes out of scope.
        QCoreApplication::sendPostedEvents();
        PromptEvent::detach();
        EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Changes cannot be saved, please save as new shunt.")});
        QStringList assets;
        for (int i = 0; i < list.totalNumberOfShunts(); ++i)
            assets << list.properties(i).AssetNumber;
        EXPECT_EQ(assets, c.assets);
        // The file says 0.5 in the cases that keep their records, yet the basic shunt shows 0.8:
        // the reset happens in memory even when it may not be written.
        EXPECT_DOUBLE_EQ(list.properties(0).ResistanceValue, 0.8);
        EXPECT_EQ(QFile::exists(path()), c.isLeftInPlace);
        // What lies at the path before the user's save: the damaged text, or nothing when the file
        // was moved aside. The save below must leave something different from it.
        const QByteArray left = c.isLeftInPlace ? c.text : QByteArray();
        if (c.isLeftInPlace) {
            EXPECT_EQ(fileText(), c.text);
        }
        ASSERT_TRUE(hasBadCopy());
        QFile bad(path() + ShuntFormat::BAD_FILE_SUFFIX);
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), c.text);

        // A reset does not write either; the user's own save does.
        list.setPowerCycleDefaults();
        EXPECT_EQ(QFile::exists(path()), c.isLeftInPlace);
        EXPECT_EQ(list.saveChanges(), MR_OK);
        EXPECT_NE(fileText(), left);
        // Takes away the file just saved, so that the next case begins with the path empty.
        QFile::remove(path());
    }
}

// A damaged file met at every start is kept and reported at the first only:
// no further copy, no further report.
TEST_F(ShuntFileTest, ADamagedFileIsKeptAndReportedOnceOverManyStarts)
{
    const QByteArray changedBasic
        = record("\"Id\": 0, \"IsImmediate\": true, \"ResistanceValue\": 0.5, \"MaximumCurrent\": 1.0");
    // One text for each outcome. The first is moved aside at the first start, so the later starts
    // find no file; the second stays in place and is met again at all three starts.
    const QByteArray texts[] = {
        "{ \"Shunts\": [ " + changedBasic + ", ",
        shuntFile({changedBasic, record("\"Id\": 1, \"AssetNumber\": 17"), record("\"Id\": 2, \"AssetNumber\": \"C\"")}),
    };
    // The reporter is a lambda without captures, which can still reach a counter of static
    // storage. It is set back to zero for each text.
    static int s_reports = 0;
    ViewHooks::installStoredFileDamageReporter([] { ++s_reports; });
    for (QByteArray const& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        s_reports = 0;
        QFile::remove(path() + ShuntFormat::BAD_FILE_SUFFIX);
        writeFile(text);
        QStringList prompts;
        // Each start gets a fresh screen and its prompts are gathered in one list, so the single
        // prompt expected below is the total over three starts.
        for (int start = 0; start < 3; ++start) {
            Testing::RecordingScreen screen;
            PromptEvent::attach(&screen);
            startList();
            QCoreApplication::sendPostedEvents();
            PromptEvent::detach();
            prompts += screen.prompts;
        }
        EXPECT_EQ(s_reports, 1);
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Changes cannot be saved, please save as new shunt.")});
        EXPECT_TRUE(hasBadCopy());
        // A second copy would carry the suffix followed by -2; its absence shows that the later
        // starts did not copy the same text again.
        EXPECT_FALSE(QFile::exists(path() + ShuntFormat::BAD_FILE_SUFFIX + QStringLiteral("-2")));
        QFile bad(path() + ShuntFormat::BAD_FILE_SUFFIX);
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), text);
    }
    // Takes the reporter out again, so that damage met by later tests is not counted here.
    ViewHooks::installStoredFileDamageReporter(nullptr);
}

// Writes with one ShuntFormat and reads with another, so the values compared can only have come
// through the file. The text is then checked as well, since the layout is part of what must stay
// stable.
TEST_F(ShuntFileTest, AFullListRoundTripsInTheStyledLayout)
{
    QList<ShuntData> shunts{ShuntFormat::defaultImmediateShuntProperties(), shunt("A-1", "S-9", 5.0)};
    shunts[1].Id = 3;
    shunts[1].AssetNumber = QStringLiteral("Ä-1 \u03A9");
    // Two points share 1000 Hz with different values, and both must come back in this order; a
    // reader that keyed points by frequency would lose one.
    shunts[1].AcDcDifferences = {{1000.0, 10.0}, {1000.0, -4.0}, {2e6, 250.0}};
    ShuntFormat format;
    format.setFileName(path());
    ASSERT_TRUE(format.writeData(shunts));

    ShuntFormat reader;
    reader.setFileName(path());
    ASSERT_TRUE(reader.readData());
    QList<ShuntData> const& read = reader.shuntData();
    ASSERT_EQ(read.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(read.at(i).exactMatch(shunts.at(i)));
        // Checked on its own, like the points below, so the test does not rest on exactMatch()
        // covering these members.
        EXPECT_DOUBLE_EQ(read.at(i).PowerRefLevel, shunts.at(i).PowerRefLevel);
        ASSERT_EQ(read.at(i).AcDcDifferences.size(), shunts.at(i).AcDcDifferences.size());
        for (int p = 0; p < read.at(i).AcDcDifferences.size(); ++p) {
            EXPECT_DOUBLE_EQ(read.at(i).AcDcDifferences.at(p).Frequency, shunts.at(i).AcDcDifferences.at(p).Frequency);
            EXPECT_DOUBLE_EQ(read.at(i).AcDcDifferences.at(p).AcDcDiff, shunts.at(i).AcDcDifferences.at(p).AcDcDiff);
        }
    }
    // Members in key order, three spaces a level, whole numbers as integers.
    const QByteArray text = fileText();
    EXPECT_TRUE(text.startsWith("{\n   \"Shunts\" : [\n      {\n         \"AC-DCDifference\" : [],\n"
                                "         \"AssetNumber\" : \"\",\n         \"Id\" : 0,\n"))
        << text.toStdString();
    // The value 7.0 is written as 7. The comma in the expected text follows from key order, as
    // PowerRefLevel comes after PowerCoefficient, just as Frequency comes after AC-DCDiff in a
    // point.
    EXPECT_TRUE(text.contains("\"PowerCoefficient\" : 7,\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"AC-DCDiff\" : -4,\n")) << text.toStdString();
}

// The first add gives a file known to be written by the program; the second must fail without
// touching it, and must leave no half-written file beside it.
TEST_F(ShuntFileTest, AFailedSaveLeavesThePreviousFileWhole)
{
    writeFile(shuntFile({DEFAULT_RECORD}));
    const QByteArray original = fileText();
    ShuntPropertyList& list = startList();
    ASSERT_EQ(list.validateAndAddProperties(shunt("A", "S", 1.0)), MR_OK);
    const QByteArray saved = fileText();
    ASSERT_NE(saved, original);

    // The file-size limit makes every write of the new text fail before the rename.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default, exceeding the limit raises SIGXFSZ and ends the process; with the signal
    // ignored, the write returns an error that the save can report.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit tight = previous;
    // Only the soft limit is lowered, to 16 bytes, less than any list needs. The hard limit stays,
    // because an ordinary process may raise its soft limit again only up to that.
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const MRESULT result = list.validateAndAddProperties(shunt("B", "T", 2.0));
    // Restored before the first check, because the limit holds for the whole process and would
    // also hit writes of the test framework.
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(result, ShuntPropertyList::SHUNT_WRITE_FAILED);
    EXPECT_EQ(fileText(), saved);
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"Shunt.json"});
}

// Starts from a root without a file, so the list holds just the basic shunt and a shunt added
// first gets index 1.
class ShuntListTest : public ShuntFileTest
{
protected:
    void SetUp() override { startList(); }
    ShuntPropertyList& list() { return *m_pList; }
    // Leaves out index 0, since the basic shunt keeps its place whatever the order of the others.
    QList<double> maximumCurrents()
    {
        QList<double> currents;
        for (int i = 1; i < list().totalNumberOfShunts(); ++i)
            currents << list().properties(i).MaximumCurrent;
        return currents;
    }
};

// The records are chosen so that the three orders differ: by asset A, B, C; by serial number B, A,
// C; by current B and A equal at 1 A, then C at 5 A. Selection and highlight must follow their
// shunts, not their indexes.
TEST_F(ShuntListTest, SortsAreStableAndKeepTheSelection)
{
    ASSERT_EQ(list().validateAndAddProperties(shunt("C", "S3", 5.0)), MR_OK);
    ASSERT_EQ(list().validateAndAddProperties(shunt("B", "S1", 1.0)), MR_OK);
    ASSERT_EQ(list().validateAndAddProperties(shunt("A", "S2", 1.0)), MR_OK);
    // Sorted by asset number as added.
    EXPECT_EQ(list().properties(1).AssetNumber, "A");
    // Sorting by serial number first is what makes stability visible: S1 then stands before S2,
    // while the asset order would have put S2 first.
    ASSERT_EQ(list().setShuntSortType(ShuntPropertyList::SORT_SERIAL_NUMBER), MR_OK);
    ASSERT_EQ(list().setSelectedShuntIndex(1), MR_OK); // S1, 1 A, asset B
    ASSERT_EQ(list().setHighlightedShuntIndex(3), MR_OK); // S3, 5 A

    EXPECT_EQ(list().setShuntSortType(ShuntPropertyList::SORT_MAXIMUM_CURRENT), MR_OK);
    EXPECT_EQ(maximumCurrents(), (QList<double>{1.0, 1.0, 5.0}));
    // Equal currents keep their previous order (by serial number).
    EXPECT_EQ(list().properties(1).SerialNumber, "S1");
    EXPECT_EQ(list().properties(2).SerialNumber, "S2");
    EXPECT_EQ(list().selectedProperties().AssetNumber, "B");
    EXPECT_EQ(list().highlightedProperties().SerialNumber, "S3");

    // Asking for the current order is answered with no change, and a value outside the enumeration
    // is refused; neither disturbs the order.
    EXPECT_EQ(list().setShuntSortType(ShuntPropertyList::SORT_MAXIMUM_CURRENT), MR_NO_CHANGE);
    EXPECT_EQ(list().setShuntSortType(ShuntPropertyList::SORT_SHUNT(3)), MR_INV_PARAM);
    // From the maximum current the toggle wraps round to the asset number. B moves from index 1 to
    // 2 by this, and the selection goes with it.
    list().onToggleSortByShuntInformation(KeyIndexes());
    EXPECT_EQ(list().shuntSortType(), ShuntPropertyList::SORT_ASSET_NUMBER);
    EXPECT_EQ(list().selectedProperties().AssetNumber, "B");
    EXPECT_EQ(ShuntPropertyList::convertToStringEnum(ShuntPropertyList::SORT_SHUNT(3)), STR_NULL);
}

// A remote record may carry the Id and the mark of the basic shunt. Adding it must ignore both: it
// gets an Id of its own, loses the mark and leaves index 0 alone.
TEST_F(ShuntListTest, AddedShuntsGetFreshIdentitiesAndNeverReplaceTheBasicShunt)
{
    ShuntData remote = shunt("B", "S1", 1.0);
    remote.Id = 0;
    remote.IsImmediate = true;
    ASSERT_EQ(list().validateAndAddProperties(remote), MR_OK);
    ASSERT_EQ(list().setSelectedShuntIndex(1), MR_OK);
    // Asset A sorts before the selected B, so the second add pushes B from index 1 to 2 and puts
    // the selection to the test.
    remote.AssetNumber = QStringLiteral("A");
    ASSERT_EQ(list().validateAndAddProperties(remote), MR_OK);

    ASSERT_EQ(list().totalNumberOfShunts(), 3);
    EXPECT_EQ(list().properties(1).AssetNumber, "A");
    EXPECT_FALSE(list().properties(1).IsImmediate);
    EXPECT_FALSE(list().properties(2).IsImmediate);
    // A set drops duplicates, so three entries mean that the three Ids are distinct.
    QSet<int> ids;
    for (int i = 0; i < 3; ++i)
        ids << list().properties(i).Id;
    EXPECT_EQ(ids.size(), 3);
    // The selection followed its shunt to its new place.
    EXPECT_EQ(list().selectedShuntIndex(), 2);
    EXPECT_EQ(list().selectedProperties().AssetNumber, "B");
    // Another sort keeps every record.
    ASSERT_EQ(list().setShuntSortType(ShuntPropertyList::SORT_SERIAL_NUMBER), MR_OK);
    EXPECT_EQ(list().totalNumberOfShunts(), 3);
    EXPECT_EQ(list().selectedProperties().AssetNumber, "B");
}

// Add and modify share the same field checks, and a refused record must leave both the count and
// the stored shunt as they were.
TEST_F(ShuntListTest, RemoteAddAndModifyCheckTheirFields)
{
    struct Case
    {
        char const* name;
        void (*spoil)(ShuntData&);
        MRESULT result;
    };
    // Each entry spoils a single field of a valid record, so the result code shows which check
    // refused it. The lambdas capture nothing, which lets them convert to the plain function
    // pointer in the table.
    const Case cases[] = {
        {"asset", [](ShuntData& s) { s.AssetNumber.clear(); }, ShuntPropertyList::ASSET_NUMBER_INVALID},
        {"manufacturer", [](ShuntData& s) { s.Manufacturer.clear(); }, ShuntPropertyList::MANUFACTURER_INVALID},
        {"model", [](ShuntData& s) { s.Model.clear(); }, ShuntPropertyList::MODEL_INVALID},
        {"serial", [](ShuntData& s) { s.SerialNumber.clear(); }, ShuntPropertyList::SERIAL_NUMBER_INVALID},
        {"zero resistance", [](ShuntData& s) { s.ResistanceValue = 0.0; }, ShuntPropertyList::RESISTANCE_INVALID},
        {"resistance", [](ShuntData& s) { s.ResistanceValue = 100001.0; }, ShuntPropertyList::RESISTANCE_INVALID},
        {"current", [](ShuntData& s) { s.MaximumCurrent = -1.0; }, ShuntPropertyList::MAXIMUM_CURRENT_INVALID},
        {"power level", [](ShuntData& s) { s.PowerRefLevel = 10001.0; },
         ShuntPropertyList::POWER_REFERENCE_LEVEL_INVALID},
        {"coefficient", [](ShuntData& s) { s.PowerCoefficient = 2e7; }, ShuntPropertyList::POWER_COEFFICIENT_INVALID},
    };
    ASSERT_EQ(list().validateAndAddProperties(shunt("A", "S", 1.0)), MR_OK);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ShuntData data = shunt("B", "T", 2.0);
        c.spoil(data);
        EXPECT_EQ(list().validateAndAddProperties(data), c.result);
        EXPECT_EQ(list().validateAndModifyProperties(data, 1), c.result);
        EXPECT_EQ(list().totalNumberOfShunts(), 2);
        EXPECT_EQ(list().properties(1).AssetNumber, "A");
    }
    // With one added shunt, index 2 is past the end. Index 0 exists, but a record without the
    // immediate mark may not replace the basic shunt, so it gets the same answer.
    EXPECT_EQ(list().validateAndModifyProperties(shunt("B", "T", 2.0), 2), ShuntPropertyList::SHUNT_NOT_AVAILABLE);
    EXPECT_EQ(list().validateAndModifyProperties(shunt("B", "T", 2.0), 0), ShuntPropertyList::SHUNT_NOT_AVAILABLE);
    ShuntData immediate = ShuntFormat::defaultImmediateShuntProperties();
    // A record marked immediate fits index 0 and no other; with index 5 it is refused as a wrong
    // parameter, and with index 0 it is taken, as the end of the test shows.
    EXPECT_EQ(list().validateAndModifyProperties(immediate, 5), MR_INV_PARAM);

    const int id = list().properties(1).Id;
    ShuntData changed = shunt("B", "T", 2.0);
    // The Id in the record is ignored on a change: the shunt keeps the Id it was given when added.
    changed.Id = 0;
    EXPECT_EQ(list().validateAndModifyProperties(changed, 1), MR_OK);
    EXPECT_EQ(list().properties(1).AssetNumber, "B");
    EXPECT_EQ(list().properties(1).Id, id);
    immediate.ResistanceValue = 0.25;
    EXPECT_EQ(list().validateAndModifyProperties(immediate, 0), MR_OK);
    EXPECT_DOUBLE_EQ(list().properties(0).ResistanceValue, 0.25);
}

// Refused deletions must not announce a change, or views would begin an update for nothing. A
// deletion that succeeds is written to the file at once.
TEST_F(ShuntListTest, DeletionKeepsTheBasicShuntAndMovesTheSelection)
{
    ASSERT_EQ(list().validateAndAddProperties(shunt("A", "S", 1.0)), MR_OK);
    ASSERT_EQ(list().validateAndAddProperties(shunt("B", "T", 2.0)), MR_OK);
    ASSERT_EQ(list().setSelectedShuntIndex(2), MR_OK);
    QSignalSpy begin(&list(), &ShuntPropertyList::shuntListChangeBegin);

    EXPECT_EQ(list().deleteShunt(0), ShuntPropertyList::IMMEDIATE_SHUNT_NOT_DELETABLE);
    EXPECT_EQ(list().deleteShunt(3), ShuntPropertyList::SHUNT_NOT_AVAILABLE);
    EXPECT_EQ(list().totalNumberOfShunts(), 3);
    EXPECT_EQ(begin.count(), 0);

    EXPECT_EQ(list().deleteShunt(2), MR_OK);
    EXPECT_EQ(begin.count(), 1);
    // The deleted shunt was the selected one and the last, so the selection falls back from index
    // 2 to 1, the shunt before it.
    EXPECT_EQ(list().selectedShuntIndex(), 1);
    EXPECT_EQ(list().selectedProperties().AssetNumber, "A");
    // The quotes on both sides matter: a bare A would also be found in keys such as AssetNumber.
    EXPECT_TRUE(fileText().contains("\"A\""));
    EXPECT_FALSE(fileText().contains("\"B\""));
}

TEST_F(ShuntListTest, EditsRoundWholeNumbersAndCheckTheirLimits)
{
    QSignalSpy changed(&list(), &ShuntPropertyList::shuntDataChanged);
    EXPECT_EQ(list().setPowerCoefficient(2.5), MR_OK);
    EXPECT_DOUBLE_EQ(list().highlightedProperties().PowerCoefficient, 3.0);
    // The value is already 3.0 after rounding, so the call succeeds but emits nothing, and the
    // count of signals stays at one.
    EXPECT_EQ(list().setPowerCoefficient(3.0), MR_OK);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list().setResistanceValue(0.0), ShuntPropertyList::RESISTANCE_INVALID);
    EXPECT_EQ(list().setAssetNumber(QStringLiteral("X")), MR_OK);
    EXPECT_EQ(list().highlightedProperties().AssetNumber, "X");
    EXPECT_EQ(list().setHighlightedShuntIndex(1), MR_INV_PARAM);

    // No point to edit yet.
    EXPECT_EQ(list().setAcDcDifferenceFactor(1.0), MR_FAILED);
    list().setNewAcDcDifferenceFrequency(1000.0);
    list().setNewAcDcDifferenceFactor(-2.5);
    EXPECT_DOUBLE_EQ(list().newAcDcDifferenceFactor(), -3.0);
    // The setters for a new point return no result; a value out of range is simply dropped, and
    // the 1000 Hz and -3 set before remain for the insertion.
    for (double ignored : {0.0, 2.5e6})
        list().setNewAcDcDifferenceFrequency(ignored);
    list().setNewAcDcDifferenceFactor(2e7);
    EXPECT_DOUBLE_EQ(list().newAcDcDifferenceFrequency(), 1000.0);
    EXPECT_DOUBLE_EQ(list().newAcDcDifferenceFactor(), -3.0);
    ASSERT_EQ(list().insertAcDcDifference(), MR_OK);

    list().setAcDcDifferenceFromIndex(0);
    EXPECT_EQ(list().setAcDcDifferenceFactor(-2.5), MR_OK);
    EXPECT_DOUBLE_EQ(list().acDcDifferenceFactor(), -3.0);
    EXPECT_EQ(list().setAcDcDifferenceFactor(1.1e7), ShuntPropertyList::AC_DC_DIFFERENCE_INVALID);
    // A frequency of 0 is accepted when an existing point is edited, though it is refused for a
    // new one.
    EXPECT_EQ(list().setAcDcDifferenceFrequency(0.0), MR_OK);
    EXPECT_EQ(list().setAcDcDifferenceFrequency(2.1e6), ShuntPropertyList::AC_DC_FREQUENCY_INVALID);
    // The list has one point, so index 1 selects none and the edit that follows has nothing to
    // change.
    list().setAcDcDifferenceFromIndex(1);
    EXPECT_EQ(list().setAcDcDifferenceFrequency(10.0), MR_FAILED);
}

// Points are kept by rising frequency, and a new one goes behind those of equal frequency: 20 and
// 30 at 10 kHz, 10 and 5.4 at 1 kHz end as 10, 5, 20, 30. The 5.4 is rounded to 5 on the way in.
TEST_F(ShuntListTest, PointsOfEqualFrequencyAreKeptInInsertionOrder)
{
    QSignalSpy menu(&list(), &ShuntPropertyList::acDcDiffMenuChanged);
    for (AcDcDifferenceInfo point : {AcDcDifferenceInfo{10000.0, 20.0}, AcDcDifferenceInfo{1000.0, 10.0},
                                     AcDcDifferenceInfo{10000.0, 30.0}, AcDcDifferenceInfo{1000.0, 5.4}})
        ASSERT_EQ(list().validateAndAddAcDcDifference(point), MR_OK);
    const QVector<AcDcDifferenceInfo> points = list().acDcDifferenceList();
    ASSERT_EQ(points.size(), 4);
    const double expected[][2] = {{1000.0, 10.0}, {1000.0, 5.0}, {10000.0, 20.0}, {10000.0, 30.0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(points.at(i).Frequency, expected[i][0]);
        EXPECT_DOUBLE_EQ(points.at(i).AcDcDiff, expected[i][1]);
    }
    ASSERT_EQ(menu.count(), 4);
    EXPECT_FALSE(menu.last().at(0).toBool());

    EXPECT_EQ(list().validateAndAddAcDcDifference({0.0, 1.0}), ShuntPropertyList::AC_DC_FREQUENCY_INVALID);
    EXPECT_EQ(list().validateAndAddAcDcDifference({10.0, 2e7}), ShuntPropertyList::AC_DC_DIFFERENCE_INVALID);
    // Still 0 after the refused point of 10 Hz, so a refused point does not linger as the values
    // for the next insertion.
    EXPECT_DOUBLE_EQ(list().newAcDcDifferenceFrequency(), 0.0);
    EXPECT_EQ(list().deleteAcDcDifferencesPoint(0), MR_OK);
    EXPECT_EQ(list().acDcDifferenceList().size(), 3);
}

// Saving moves the identity, coefficient and points to a new shunt and clears them from the basic
// one, which keeps its changed current of 3.0. The new shunt gets an Id other than 0 and no
// immediate mark.
TEST_F(ShuntListTest, SavingTheBasicShuntAsANewOneKeepsOnlyItsValuesBehind)
{
    ASSERT_EQ(list().setAssetNumber(QStringLiteral("Z-9")), MR_OK);
    ASSERT_EQ(list().setMaximumCurrent(3.0), MR_OK);
    ASSERT_EQ(list().setPowerCoefficient(4.0), MR_OK);
    list().setNewAcDcDifferenceFrequency(1e3);
    ASSERT_EQ(list().insertAcDcDifference(), MR_OK);
    // Attached after the edits, so the one prompt recorded belongs to the save.
    Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    QSignalSpy highlighted(&list(), &ShuntPropertyList::shuntHighlightedItemChanged);

    list().onSaveAsNewShunt(KeyIndexes());
    QCoreApplication::sendPostedEvents();
    PromptEvent::detach();

    ASSERT_EQ(list().totalNumberOfShunts(), 2);
    const ShuntData added = list().properties(1);
    EXPECT_EQ(added.AssetNumber, "Z-9");
    EXPECT_DOUBLE_EQ(added.PowerCoefficient, 4.0);
    EXPECT_EQ(added.AcDcDifferences.size(), 1);
    EXPECT_FALSE(added.IsImmediate);
    EXPECT_NE(added.Id, 0);
    const ShuntData basic = list().properties(0);
    EXPECT_TRUE(basic.AssetNumber.isEmpty());
    EXPECT_DOUBLE_EQ(basic.MaximumCurrent, 3.0);
    EXPECT_DOUBLE_EQ(basic.PowerCoefficient, 0.0);
    EXPECT_TRUE(basic.AcDcDifferences.isEmpty());
    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Changes saved successfully.")});
    EXPECT_EQ(highlighted.count(), 1);
    EXPECT_TRUE(fileText().contains("\"Z-9\""));
}

// Currents show one decimal from microamperes up and none at 2 nA; frequencies drop a trailing
// zero, so 1000 Hz reads 1 kHz. Resistances show six digits with a leading zero counted, as in
// 0.80000 and 12345.6, but zero is a plain 0.
TEST(ShuntTexts, DisplayTextsOfCurrentFrequencyAndResistance)
{
    // The characters must match exactly: this is the Greek letter mu, not the separate micro sign,
    // and the resistance text below uses the ohm sign, not the Greek omega.
    const std::pair<double, char const*> currents[] = {
        {1.96, "2.0 A"}, {1.0, "1.0 A"}, {12.34, "12.3 A"}, {0.25, "250.0 mA"}, {2.5e-5, "25.0 \u03BCA"}, {2e-9, "2 nA"},
    };
    for (auto const& [amperes, text] : currents)
        EXPECT_EQ(ShuntPropertyList::maximumCurrentAsString(amperes), QString::fromUtf8(text)) << amperes;
    const std::pair<double, char const*> frequencies[] = {
        {999.5, "999.5 Hz"}, {1000.0, "1 kHz"}, {100000.0, "100 kHz"}, {1.5e6, "1.5 MHz"},
    };
    for (auto const& [hertz, text] : frequencies)
        EXPECT_EQ(ShuntPropertyList::acDcDifferenceFrequencyAsString(hertz), QString::fromUtf8(text)) << hertz;
    EXPECT_EQ(ShuntPropertyList::resistanceAsString(0.0), QString::fromUtf8("0 \u2126"));
    EXPECT_TRUE(ShuntPropertyList::resistanceAsString(0.8).startsWith("0.80000 ")) ;
    EXPECT_TRUE(ShuntPropertyList::resistanceAsString(12345.6).startsWith("12345.6 "));
}

// With the basic shunt selected, the text opens with a fixed phrase in place of asset and model.
// For another shunt it gives asset, model, current and resistance in that order; just the
// beginning is compared.
TEST_F(ShuntListTest, TheDescriptionNamesTheBasicShuntOrTheSelectedOne)
{
    EXPECT_TRUE(list().propertiesAsString().startsWith("Basic value: 1.0 A; 0.80000 "));
    ASSERT_EQ(list().validateAndAddProperties(shunt("A-7", "S", 5.0)), MR_OK);
    ASSERT_EQ(list().setSelectedShuntIndex(1), MR_OK);
    EXPECT_TRUE(list().propertiesAsString().startsWith("A-7; M1; 5.0 A; 0.10000"));
}

} // namespace
