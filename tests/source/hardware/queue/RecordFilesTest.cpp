#include "queue/MeasurementQueue.h"
#include "queue/RecordFiles.h"

#include "Errors.h"
#include "FreeSpace.h"
#include "StoredFiles.h"
#include "InstrumentException.h"
#include "PromptEvent.h"
#include "support/JsonText.h"
#include "support/RecordFileBytes.h"
#include "support/RecordingRemoteConditions.h"
#include "support/RecordingScreen.h"
#include "support/RootDevices.h"
#include "support/TemporaryRoot.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <csignal>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

using namespace Kestrune;

namespace {

InGuardMessage::EXTENDED_MEASUREMENT extended(double primary, double secondary, uint32_t word)
{
    return {primary, secondary, 0.0, 0.0, word};
}

using Testing::indexRefusedForSpace;
using Testing::parsed;
using Testing::singleRecords;
using Testing::writesTo;

// Writes to files of the process fail beyond `bytes` while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous{};
};

// A queue whose SD card is the "/media" folder of a temporary root, with the
// card's device node standing in for the card.
class RecordFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(root.file("/media"));
        root.write("/dev/mmcblk0p1", {});
        PromptEvent::attach(&screen);
        InstrumentException::attach(&screen);
        InstrumentException::flushPendingNonFatalErrors();
        queue.initialize();
        queue.setPrimaryFunction(FunctionManager::FN_DCV);
    }
    void TearDown() override
    {
        PromptEvent::attach(nullptr);
        InstrumentException::detach();
    }

    QStringList files(QString const& pattern) const
    {
        return QDir(root.file("/media")).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QByteArray index() const { return root.read("/media/records.json"); }
    bool hasError(QString const& text) const
    {
        QCoreApplication::processEvents();
        return std::any_of(screen.errors.begin(), screen.errors.end(), [&](QString const& e) { return e.endsWith(text); });
    }

    // One run of storage mode with `readings` AC readings with their frequency.
    void storeRun(int readings, MeasurementQueue::TIMESTAMP_MODE mode = MeasurementQueue::TIMESTAMPED)
    {
        queue.setPrimaryFunction(FunctionManager::FN_ACV);
        queue.setSecondaryType(1, 0);
        queue.setTimestampMode(mode);
        queue.acquireStorage();
        for (int i = 0; i < readings; ++i)
            queue.push(extended(1.5 + i, 1000.0 + i, uint32_t(i)));
        queue.releaseStorage();
    }

    // The header of a record file and its rows as CSV fields.
    QList<QStringList> rowsOf(QString const& name, recordfiles::RECORD_HEADER& header) const
    {
        QFile file(root.file("/media/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QDataStream stream(&file);
        EXPECT_TRUE(recordfiles::readHeader(stream, header));
        QList<QStringList> rows;
        for (QStringList row; !(row = MeasurementQueue::measurementAsList(stream, short(header.recordType),
                                   header.scale, header.primaryDecimals, header.secondaryDecimals,
                                   header.primaryExponent, header.secondaryExponent))
                                   .isEmpty();)
            rows.append(row);
        return rows;
    }

    Testing::TemporaryRoot root;
    Testing::RecordingRemoteConditions conditions;
    Testing::RecordingScreen screen;
    MeasurementQueue queue;
};

TEST_F(RecordFiles, WithoutACardTheReadingsStayInMemory)
{
    QFile::remove(root.file("/dev/mmcblk0p1"));
    queue.setStorageMode(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.prompts.contains(QStringLiteral("No internal drive")));
    EXPECT_TRUE(queue.isStorageMode());
    queue.push(1.25);
    queue.push(2.5);
    EXPECT_EQ(queue.numberOfMeasurements(), 2u);
    queue.releaseStorage();
    EXPECT_TRUE(files("*").isEmpty());
    queue.saveRecordToFile();
    EXPECT_TRUE(files("*").isEmpty());
}

TEST_F(RecordFiles, ARunIsWrittenAsATemporaryFileAndIndexedWhenItEnds)
{
    root.write("/media/RECORD_20200101000000.tmp", "left by a power cut");
    queue.initialize();
    EXPECT_TRUE(files("*.tmp").isEmpty());

    queue.setStorageMode(false);
    ASSERT_EQ(files("*.tmp").size(), 1);
    EXPECT_EQ(QFile(root.file("/media/" + files("*.tmp").front())).size(), 0);
    storeRun(2);
    EXPECT_TRUE(files("*.tmp").isEmpty());
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(queue.storedRecords(), 1u);

    // Type 3: primary, secondary and time stamp, 27 bytes each.
    EXPECT_EQ(QFile(root.file("/media/" + records.front())).size(), 96 + 2 * 27);
    recordfiles::RECORD_HEADER header;
    const QList<QStringList> rows = rowsOf(records.front(), header);
    EXPECT_EQ(header.recordType, TIMESTAMPED_DUAL);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"1.50000e0", "1000.00000e0", "0"}));
    EXPECT_EQ(rows[1].size(), 3);

    const Json::Value entries = parsed(index());
    ASSERT_TRUE(entries.isMember(records.front().toStdString()));
    EXPECT_EQ(entries[records.front().toStdString()]["Readings"].asUInt(), 2u);
    EXPECT_EQ(root.read("/media/records.~sync"), "SYNC");
}

TEST_F(RecordFiles, AnEmptyRunLeavesNoFileAndTheIndexAsItWas)
{
    root.write("/media/records.json", "{ \"kept\" : 1 }");
    queue.setStorageMode(false);
    storeRun(0);
    queue.setStorageMode(true);
    EXPECT_TRUE(files("RECORD_*").isEmpty());
    EXPECT_EQ(index(), "{ \"kept\" : 1 }");
}

// The inguard answers the RUN/STOP key with the end of data, which closes the
// file, but the key starts the inguard again without a restart of the run:
// the readings that follow go to the next file, not to memory alone.
TEST_F(RecordFiles, ReadingsAfterTheFileWasReleasedGoToTheNextFile)
{
    queue.setStorageMode(false);
    queue.push(1.0);
    queue.push(2.0);
    queue.releaseStorage();
    ASSERT_EQ(files("*.rec").size(), 1);
    EXPECT_TRUE(files("*.tmp").isEmpty()) << "no file before a reading comes";
    // The key that starts the inguard again gets the same answer.
    queue.releaseStorage();

    queue.push(3.0);
    EXPECT_EQ(files("*.tmp").size(), 1);
    queue.releaseStorage();
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 2);
    const Json::Value entries = parsed(index());
    EXPECT_EQ(entries[records.at(0).toStdString()]["Readings"].asUInt()
                  + entries[records.at(1).toStdString()]["Readings"].asUInt(),
        3u);

    // Memory only again: a reading opens nothing.
    queue.push(4.0);
    queue.setStorageMode(true);
    queue.push(5.0);
    EXPECT_TRUE(files("*.tmp").isEmpty());
    EXPECT_EQ(files("*.rec").size(), 3);
}

// Without a card the storage mode posts its error once; the readings after a
// release do not ask for the card again.
TEST_F(RecordFiles, WithoutACardReadingsAfterAReleaseAskForNothing)
{
    QFile::remove(root.file("/dev/mmcblk0p1"));
    queue.setStorageMode(false);
    queue.releaseStorage();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.prompts.contains(QStringLiteral("No internal drive")));
    screen.prompts.clear();
    queue.push(1.0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.prompts.contains(QStringLiteral("No internal drive")));
    EXPECT_TRUE(files("RECORD_*").isEmpty());
}

TEST_F(RecordFiles, EveryRecordOfTheSameSecondGetsAFileOfItsOwn)
{
    queue.setStorageMode(false);
    storeRun(1);
    storeRun(2);
    storeRun(3);
    queue.setStorageMode(true);
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 3);
    const Json::Value entries = parsed(index());
    unsigned total = 0;
    for (QString const& name : records) {
        EXPECT_TRUE(recordfiles::isRecordFileName(name)) << name.toStdString();
        ASSERT_TRUE(entries.isMember(name.toStdString()));
        EXPECT_EQ(entries[name.toStdString()]["Comments"].asString(), "");
        total += entries[name.toStdString()]["Readings"].asUInt();
    }
    EXPECT_EQ(total, 6u);
}

TEST_F(RecordFiles, TheHeaderCarriesTheTypeOfTheRecordsOfTheRun)
{
    queue.setStorageMode(false);
    storeRun(2, MeasurementQueue::TIMESTAMPED);
    // The next run opens its file while the queue still knows type 3.
    queue.restart(0);
    queue.setPrimaryFunction(FunctionManager::FN_DCV);
    queue.setTimestampMode(MeasurementQueue::NOT_TIMESTAMPED);
    queue.push(4.0);
    queue.push(5.0);
    queue.releaseStorage();
    QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 2);
    recordfiles::RECORD_HEADER header;
    const QList<QStringList> rows = rowsOf(records.back(), header);
    EXPECT_EQ(header.recordType, SINGLE);
    EXPECT_EQ(rows, (QList<QStringList>{{"4.00000e0"}, {"5.00000e0"}}));
}

TEST_F(RecordFiles, SavingTheMemoryCopiesTheUnreadReadingsAndRewinds)
{
    for (int i = 0; i < 1000; ++i)
        queue.push(double(i));
    double first = 0.0;
    ASSERT_TRUE(queue.nextPrimaryMeasurement(first));
    queue.saveRecordToFile();
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 1);
    recordfiles::RECORD_HEADER header;
    const QList<QStringList> rows = rowsOf(records.front(), header);
    ASSERT_EQ(rows.size(), 999);
    EXPECT_EQ(rows.front(), QStringList{"1.00000e0"});
    EXPECT_EQ(rows.back(), QStringList{"999.00000e0"});
    EXPECT_EQ(parsed(index())[records.front().toStdString()]["Readings"].asUInt(), 999u);
    // The memory reads from its start again.
    double value = -1.0;
    ASSERT_TRUE(queue.nextPrimaryMeasurement(value));
    EXPECT_EQ(value, 0.0);

    queue.saveRecordToFile();
    EXPECT_EQ(files("*.rec").size(), 2);
}

TEST_F(RecordFiles, ASaveThatCannotBeWrittenLeavesNoFileAndNoEntry)
{
    for (int i = 0; i < 1000; ++i)
        queue.push(double(i));
    {
        FileSizeLimit limit(1000);
        queue.saveRecordToFile();
    }
    EXPECT_TRUE(files("RECORD_*").isEmpty());
    EXPECT_FALSE(QFile::exists(root.file("/media/records.json")));
    EXPECT_TRUE(hasError(QStringLiteral("I/O operation failed")));
}

struct FixedFreeSpace : Quarl::FreeSpace
{
    explicit FixedFreeSpace(qint64 bytes)
        : bytes(bytes)
    {
    }
    qint64 bytesAvailable(QString const&) const override { return bytes; }
    qint64 bytes;
};

TEST_F(RecordFiles, AFullCardTakesNoRecord)
{
    Quarl::FreeSpace::set(std::make_shared<FixedFreeSpace>(99999));
    queue.push(1.0);
    queue.saveRecordToFile();
    queue.setStorageMode(false);
    queue.push(2.0);
    queue.releaseStorage();
    Quarl::FreeSpace::set(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.prompts, (QStringList{"Internal storage is full", "Internal storage is full"}));
    EXPECT_TRUE(files("*").isEmpty());
    EXPECT_EQ(queue.numberOfMeasurements(), 1u);

    Quarl::FreeSpace::set(std::make_shared<FixedFreeSpace>(100000));
    queue.acquireStorage();
    queue.push(3.0);
    queue.releaseStorage();
    Quarl::FreeSpace::set(nullptr);
    EXPECT_EQ(files("*.rec").size(), 1);
}

// A card that runs full within a write takes part of it: the file is cut
// back to its last whole reading, so that the readings written once there is
// space again follow in line.
TEST_F(RecordFiles, AReadingTheCardTookInPartIsTakenBackAndTheNextFollowWhole)
{
    struct Case {
        char const* name;
        int before;
        rlim_t limit;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"cut within a reading", 2, 96 + 2 * 9 + 4, {{"1.00000e0"}, {"2.00000e0"}, {"5.00000e0"}, {"6.00000e0"}}},
        {"cut within the header", 0, 50, {{"5.00000e0"}, {"6.00000e0"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        queue.setStorageMode(false);
        for (int i = 1; i <= c.before; ++i)
            queue.push(double(i));
        {
            FileSizeLimit limit(c.limit);
            queue.push(3.0);
            queue.push(4.0);
        }
        queue.push(5.0);
        queue.push(6.0);
        queue.setStorageMode(true);

        const QStringList records = files("*.rec");
        ASSERT_EQ(records.size(), 1);
        recordfiles::RECORD_HEADER header;
        EXPECT_EQ(rowsOf(records.front(), header), c.rows);
        EXPECT_EQ(QFile(root.file("/media/" + records.front())).size(), 96 + 9 * c.rows.size());
        EXPECT_EQ(parsed(index())[records.front().toStdString()]["Readings"].asInt(), c.rows.size());
        for (QString const& name : files("*"))
            QFile::remove(root.file("/media/" + name));
    }
}

// The card stays full while the inguard measures on: one report, not one
// for every reading the file could not take.
TEST_F(RecordFiles, AFullCardIsReportedOnceWhileEveryReadingFailsOnIt)
{
    queue.setStorageMode(false);
    for (int i = 0; i < 20; ++i)
        queue.push(double(i));
    const QString record = root.file("/media/" + files("*.tmp").front());
    auto readingsFailing = [&](int count) {
        FileSizeLimit limit(rlim_t(QFile(record).size()));
        Quarl::FreeSpace::set(std::make_shared<FixedFreeSpace>(0));
        for (int i = 0; i < count; ++i)
            queue.push(double(i));
        Quarl::FreeSpace::set(nullptr);
        QCoreApplication::processEvents();
    };
    auto reports = [&] {
        return std::pair(int(root.read("/home/Kestrune/log/Kestrune.log").count("Error(0x840b): Internal storage is full.")),
                         int(screen.prompts.count(QStringLiteral("Internal storage is full"))));
    };
    readingsFailing(30);
    EXPECT_EQ(reports(), std::pair(1, 1));
    // Shown and logged again once the prompt was cleared.
    PromptEvent::clearPrompt();
    readingsFailing(30);
    EXPECT_EQ(reports(), std::pair(2, 2));
}

TEST_F(RecordFiles, ADamagedIndexIsRebuiltFromTheRecordFiles)
{
    queue.setStorageMode(false);
    storeRun(2);
    storeRun(5);
    queue.setStorageMode(true);
    root.write("/media/records.json", "{ \"RECORD_2020");
    queue.push(1.0);
    queue.saveRecordToFile();
    const Json::Value entries = parsed(index());
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 3);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<unsigned> counts;
    for (QString const& name : records)
        counts.push_back(entries[name.toStdString()]["Readings"].asUInt());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 2, 5}));
    EXPECT_EQ(root.read("/media/records.json.damaged"), "{ \"RECORD_2020");
}

ssize_t cutAtTheIndex(int fd, void const* data, size_t size)
{
    if (writesTo(fd, "records."))
        ::_exit(0);
    return ::write(fd, data, size);
}

// Runs action in a child process that the write function ends midway, as a
// power cut would; true when the cut came.
template <typename Action>
bool cutOff(storedfiles::WriteFunction write, Action action)
{
    const pid_t child = ::fork();
    if (child == 0) {
        storedfiles::setWriteFunction(write);
        action();
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The next power-on of the instrument on the same card.
Json::Value indexAfterRestart(Testing::TemporaryRoot const& root)
{
    MeasurementQueue next;
    next.initialize();
    return parsed(root.read("/media/records.json"));
}

TEST_F(RecordFiles, ARecordCutOffFromTheIndexIsInTheIndexAfterTheNextStart)
{
    // Saved from memory, then cut before the index was written.
    for (int i = 0; i < 100; ++i)
        queue.push(double(i));
    ASSERT_TRUE(cutOff(cutAtTheIndex, [this] { queue.saveRecordToFile(); }));
    // Closed at the end of a storage-mode run, then cut before the index was written.
    ASSERT_TRUE(cutOff(cutAtTheIndex, [this] {
        queue.setStorageMode(false);
        storeRun(3);
    }));
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 2);
    EXPECT_FALSE(QFile::exists(root.file("/media/records.json")));

    // The other order: a member entered before its file was written, cut
    // before the file was.
    ASSERT_TRUE(RecordIndex(root.file("/media")).enter(QStringLiteral("RECORD_20200101000000.rec"), 5));

    const Json::Value entries = indexAfterRestart(root);
    std::vector<unsigned> counts;
    for (QString const& name : records)
        counts.push_back(entries[name.toStdString()]["Readings"].asUInt());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<unsigned>{3, 100}));
    EXPECT_EQ(entries.size(), 2u) << "the member without a file is dropped";
}

TEST_F(RecordFiles, ARecordTheFullCardDidNotIndexIsReportedAndIndexedWhenThereIsSpace)
{
    struct Case {
        char const* name;
        qint64 freeBytes;
        bool isSaved; // from memory, else closed at the end of a storage-mode run
        char const* prompt;
        char const* error;
        char const* logged;
    };
    const Case cases[] = {
        {"closed on a full card", 0, false, "Internal storage is full", nullptr, "Error(0x840b): Internal storage is full."},
        {"closed, index refused", 1000000, false, nullptr, "I/O operation failed", "Error(0x9820): I/O operation failed."},
        {"saved, index refused", 1000000, true, nullptr, "I/O operation failed", "Error(0x9820): I/O operation failed."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        resetErrorReporting();
        PromptEvent::attach(&screen);
        InstrumentException::attach(&screen);
        InstrumentException::flushPendingNonFatalErrors();
        screen.prompts.clear();
        screen.errors.clear();
        for (QString const& name : files("*"))
            QFile::remove(root.file("/media/" + name));
        QFile::remove(InstrumentException::logFileName());

        queue.setStorageMode(c.isSaved);
        queue.reset();
        queue.acquireStorage();
        for (int i = 0; i < 4; ++i)
            queue.push(double(i));
        Quarl::FreeSpace::set(std::make_shared<FixedFreeSpace>(c.freeBytes));
        storedfiles::setWriteFunction(indexRefusedForSpace);
        if (c.isSaved)
            queue.saveRecordToFile();
        else
            queue.releaseStorage();
        storedfiles::setWriteFunction(nullptr);
        Quarl::FreeSpace::set(nullptr);

        QCoreApplication::processEvents();
        if (c.prompt) {
            EXPECT_TRUE(screen.prompts.contains(QString::fromUtf8(c.prompt)));
        }
        if (c.error) {
            EXPECT_TRUE(hasError(QString::fromUtf8(c.error)));
        }
        EXPECT_TRUE(root.read("/home/Kestrune/log/Kestrune.log").contains(c.logged));
        if (!c.isSaved) {
            EXPECT_FALSE(queue.isStorageMode()) << "a record that cannot be closed ends storage mode";
        }
        const QStringList records = files("*.rec");
        ASSERT_EQ(records.size(), 1) << "the record stays on the card";
        EXPECT_FALSE(parsed(index()).isMember(records.front().toStdString()));

        EXPECT_EQ(indexAfterRestart(root)[records.front().toStdString()]["Readings"].asUInt(), 4u);
    }
}

// The warnings logged while it lives.
class LoggedWarnings
{
public:
    LoggedWarnings()
        : m_previous(qInstallMessageHandler(&record))
    {
        s_pCurrent = this;
    }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_pCurrent = nullptr;
    }
    LoggedWarnings(LoggedWarnings const&) = delete;
    LoggedWarnings& operator=(LoggedWarnings const&) = delete;

    bool contains(QString const& part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](QString const& line) { return line.contains(part); });
    }

    QStringList lines;

private:
    static void record(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (type == QtWarningMsg && s_pCurrent)
            s_pCurrent->lines.append(message);
    }

    static inline LoggedWarnings* s_pCurrent = nullptr;
    QtMessageHandler m_previous;
};

// What a card may hold at power-on: after one start the index lists each
// record file once with the readings it holds, and says what it mended; the
// start after that finds nothing to mend.
TEST_F(RecordFiles, EachStartMendsTheIndexAndItsMembersAtOnce)
{
    const std::string a = "RECORD_20240102030405.rec";
    const std::string b = "RECORD_20240102030406.rec";
    const QByteArray indexText = "{\n \"" + QByteArray::fromStdString(a) + "\" : { \"Comments\" : \"bench\", \"Readings\" : 17 },\n"
        " \"" + QByteArray::fromStdString(b) + "\" : { \"Comments\" : \"\", \"Readings\" : 5 }\n}\n";
    // The record files a (as given) and b (5 readings), and the index unless null.
    auto plant = [&](QByteArray const& aBytes, QByteArray const& indexBytes) {
        root.write("/media/" + QString::fromStdString(a), aBytes);
        root.write("/media/" + QString::fromStdString(b), singleRecords(5));
        if (!indexBytes.isNull())
            root.write("/media/records.json", indexBytes);
    };
    QByteArray foreign = singleRecords(17);
    foreign[0] = 'X';
    const QByteArray whole = singleRecords(17);
    struct Case {
        char const* name;
        std::function<void()> plant;
        std::map<std::string, unsigned> readings;
        char const* logged;
        char const* keptAside;
    };
    const Case cases[] = {
        {"cut index", [&] { plant(whole, indexText.left(indexText.size() / 2)); }, {{a, 17}, {b, 5}},
            "is no record index", "records.json.damaged"},
        {"folder at the index", [&] {
             plant(whole, QByteArray());
             QDir().mkpath(root.file("/media/records.json"));
         },
            {{a, 17}, {b, 5}}, "is no record index", "records.json.damaged"},
        {"doubled member", [&] {
             plant(whole, "{ \"" + QByteArray::fromStdString(a) + "\" : { \"Comments\" : \"\", \"Readings\" : 17 },"
                 " \"" + QByteArray::fromStdString(b) + "\" : { \"Comments\" : \"\", \"Readings\" : 5 },"
                 " \"" + QByteArray::fromStdString(a) + "\" : { \"Comments\" : \"\", \"Readings\" : 99999 } }");
         },
            {{a, 17}, {b, 5}}, "more than once", nullptr},
        {"cut record", [&] { plant(whole.left(96 + 3 * 9 + 4), indexText); }, {{a, 3}, {b, 5}},
            "RECORD_20240102030405.rec holds 3 readings", nullptr},
        {"foreign signature", [&] { plant(foreign, indexText); }, {{b, 5}}, "is no record file",
            "RECORD_20240102030405.rec.damaged"},
        {"0 bytes", [&] { plant(QByteArray(""), indexText); }, {{b, 5}}, "is no record file",
            "RECORD_20240102030405.rec.damaged"},
        {"member not an object", [&] {
             plant(whole, "{ \"" + QByteArray::fromStdString(a) + "\" : 5, \"" + QByteArray::fromStdString(b)
                     + "\" : { \"Comments\" : \"\", \"Readings\" : 5 } }");
         },
            {{a, 17}, {b, 5}}, "RECORD_20240102030405.rec had no member of its own", nullptr},
        {"names of no record", [&] {
             plant(whole, indexText);
             root.write("/media/mydata.rec", singleRecords(2));
             root.write("/media/RECORD_1.rec", singleRecords(4));
         },
            {{a, 17}, {b, 5}, {"mydata.rec", 2}, {"RECORD_1.rec", 4}}, "mydata.rec was not in the index", nullptr},
        {"folder at the marker", [&] {
             plant(whole, indexText);
             QDir().mkpath(root.file("/media/records.~sync"));
         },
            {{a, 17}, {b, 5}}, "records.~sync is no marker file", "records.~sync.damaged"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.file("/media")).removeRecursively();
        QDir().mkpath(root.file("/media"));
        c.plant();

        LoggedWarnings firstStart;
        const Json::Value entries = indexAfterRestart(root);
        std::map<std::string, unsigned> readings;
        for (std::string const& name : entries.getMemberNames()) {
            EXPECT_EQ(index().count(QByteArray::fromStdString("\"" + name + "\"")), 1) << name;
            EXPECT_TRUE(entries[name].isObject()) << name;
            readings[name] = entries[name].isObject() ? entries[name]["Readings"].asUInt() : 0;
        }
        EXPECT_EQ(readings, c.readings);
        EXPECT_TRUE(firstStart.contains(QString::fromUtf8(c.logged))) << firstStart.lines.join('\n').toStdString();
        if (c.keptAside) {
            EXPECT_TRUE(QFileInfo::exists(root.file("/media/" + QString::fromUtf8(c.keptAside))));
        }
        EXPECT_EQ(root.read("/media/records.~sync"), "SYNC");

        const QByteArray mended = index();
        LoggedWarnings secondStart;
        indexAfterRestart(root);
        EXPECT_EQ(index(), mended);
        EXPECT_TRUE(secondStart.lines.isEmpty()) << secondStart.lines.join('\n').toStdString();
    }
}

// The marker's name taken by a folder: every change of the index would fail
// on it, and with it every record closed.
TEST_F(RecordFiles, AFolderAtTheMarkerEndsNoRecord)
{
    QDir().mkpath(root.file("/media/records.~sync"));
    LoggedWarnings warnings;
    queue.setStorageMode(false);
    storeRun(2);
    EXPECT_TRUE(queue.isStorageMode());
    EXPECT_FALSE(hasError(QStringLiteral("I/O operation failed")));
    const QStringList records = files("*.rec");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(parsed(index())[records.front().toStdString()]["Readings"].asUInt(), 2u);
    EXPECT_EQ(root.read("/media/records.~sync"), "SYNC");
    EXPECT_TRUE(warnings.contains(QStringLiteral("records.~sync is no marker file")));
}

TEST(RecordIndexTest, ReindexingResetsTheCommentAndAFailedWriteKeepsTheOldIndex)
{
    Testing::TemporaryRoot root;
    QDir().mkpath(root.file("/media"));
    RecordIndex index(root.file("/media"));
    root.write("/media/records.json",
        "{ \"RECORD_20240102030405.rec\" : { \"Comments\" : \"bench 3\", \"Readings\" : 7 } }");
    ASSERT_TRUE(index.enter("RECORD_20240102030405.rec", 8));
    Json::Value entries = parsed(root.read("/media/records.json"));
    EXPECT_EQ(entries["RECORD_20240102030405.rec"]["Comments"].asString(), "");
    EXPECT_EQ(entries["RECORD_20240102030405.rec"]["Readings"].asUInt(), 8u);

    const QByteArray before = root.read("/media/records.json");
    {
        FileSizeLimit limit(rlim_t(before.size()) + 10);
        EXPECT_FALSE(index.enter("RECORD_20240102030406.rec", 1));
    }
    EXPECT_EQ(root.read("/media/records.json"), before);

    ASSERT_TRUE(index.remove("RECORD_20240102030405.rec"));
    EXPECT_EQ(parsed(root.read("/media/records.json")).size(), 0u);
    root.write("/media/records.json", "not json");
    EXPECT_FALSE(index.remove("RECORD_20240102030405.rec"));
    EXPECT_EQ(root.read("/media/records.json"), "not json");
}

TEST(RecordIndexTest, CommentsKeepTheCountAndADamagedIndexIsRebuiltNotEmptied)
{
    Testing::TemporaryRoot root;
    QDir().mkpath(root.file("/media"));
    RecordIndex index(root.file("/media"));
    root.write("/media/records.json",
        "{ \"RECORD_20240102030405.rec\" : { \"Comments\" : \"\", \"Readings\" : 7 },"
        "  \"RECORD_20240102030406.rec\" : [ 1 ] }");
    ASSERT_TRUE(index.setComment("RECORD_20240102030405.rec", QStringLiteral("bench 3 \u00b5A")));
    ASSERT_TRUE(index.setComment("RECORD_20240102030406.rec", QStringLiteral("was an array")));
    ASSERT_TRUE(index.setComment("RECORD_20240102030407.rec", QStringLiteral("new")));
    Json::Value entries = parsed(root.read("/media/records.json"));
    EXPECT_EQ(entries["RECORD_20240102030405.rec"]["Readings"].asUInt(), 7u);
    EXPECT_EQ(QString::fromStdString(entries["RECORD_20240102030405.rec"]["Comments"].asString()),
        QStringLiteral("bench 3 \u00b5A"));
    EXPECT_EQ(entries["RECORD_20240102030406.rec"]["Comments"].asString(), "was an array");
    EXPECT_EQ(entries["RECORD_20240102030407.rec"].getMemberNames(), std::vector<std::string>{"Comments"});
    EXPECT_EQ(root.read("/media/records.~sync"), "SYNC");

    // A damaged index: the record files say what it held, the comment is added.
    root.write("/media/RECORD_20240102030405.rec", {});
    root.write("/media/records.json", "{ \"RECORD_2024");
    ASSERT_TRUE(index.setComment("RECORD_20240102030405.rec", QStringLiteral("after repair")));
    entries = parsed(root.read("/media/records.json"));
    EXPECT_EQ(entries["RECORD_20240102030405.rec"]["Comments"].asString(), "after repair");
    EXPECT_TRUE(entries["RECORD_20240102030405.rec"].isMember("Readings"));
    EXPECT_EQ(root.read("/media/records.json.damaged"), "{ \"RECORD_2024");

    ASSERT_TRUE(index.removeIndex());
    EXPECT_FALSE(QFile::exists(index.indexPath()));
    EXPECT_TRUE(index.removeIndex()) << "no index is what was asked for";
}

TEST(RecordIndexTest, AnIndexOfAnyOtherShapeIsSetAsideAndRebuilt)
{
    Testing::TemporaryRoot root;
    QDir().mkpath(root.file("/media"));
    RecordIndex index(root.file("/media"));
    const QByteArray damaged[] = {"[ 1 ]", "0", "{ \"RECORD_2024", QByteArray(10 * 1024 * 1024, '['), QByteArray()};
    for (int i = 0; i < int(std::size(damaged)); ++i) {
        QByteArray const& text = damaged[i];
        SCOPED_TRACE(text.left(20).toStdString());
        root.write("/media/records.json", text);
        ASSERT_TRUE(index.setComment("RECORD_20240102030405.rec", QStringLiteral("kept")));
        const Json::Value entries = parsed(root.read("/media/records.json"));
        EXPECT_EQ(entries["RECORD_20240102030405.rec"]["Comments"].asString(), "kept");
        // Each damaged index is kept; a later one never overwrites an earlier one.
        EXPECT_EQ(root.read(i == 0 ? QStringLiteral("/media/records.json.damaged")
                                   : QStringLiteral("/media/records.json.damaged-%1").arg(i + 1)),
                  text);
    }
    // Not a file at all: moved aside, never read.
    QFile::remove(root.file("/media/records.json"));
    const QString zero = Testing::rootDevice(root, Testing::MemoryDevice::ZERO);
    ASSERT_TRUE(QFile::link(zero, root.file("/media/records.json")));
    ASSERT_TRUE(index.setComment("RECORD_20240102030405.rec", QStringLiteral("kept")));
    EXPECT_TRUE(QFileInfo(root.file("/media/records.json.damaged-6")).isSymLink());
}

TEST(RecordFieldTest, ValuesAreWrittenInTheirResolution)
{
    struct Case {
        double value;
        uint8_t decimals;
        int8_t exponent;
        char const* text;
    };
    const Case cases[] = {{0.0012345, 4, -3, "1.2345e-3"}, {5.0, 6, 0, "5.000000e0"}, {-2500.0, 2, 3, "-2.50e3"},
        {9.91e37, 5, -3, "+9.91E+37"}, {-1.0e-6, 3, -6, "-1.000e-6"}};
    for (Case const& c : cases)
        EXPECT_EQ(recordfiles::valueText(c.value, c.decimals, c.exponent).toStdString(), c.text) << c.value;
}

TEST(RecordFieldTest, EachTypeGivesItsFieldsAndTypesWithoutAListReadNothing)
{
    struct Case {
        uint16_t type;
        QByteArray record;
        int fields;
    };
    const QByteArray reading(9, '\0');
    const Case cases[] = {{SINGLE, reading, 1}, {TIMESTAMPED_SINGLE, reading.repeated(2), 2},
        {TIMESTAMPED_QUAD, reading.repeated(5), 5}, {TRIPLE, reading.repeated(3), 3}, {BULK_16, QByteArray(2, 1), 1},
        {TIMESTAMPED_BULK_16, QByteArray(6, 1), 2}, {BULK_32, QByteArray(4, 1), 1},
        {TIMESTAMPED_BULK_32, QByteArray(8, 1), 2}, {BULK_AC_16, QByteArray(12, 1), 0},
        {BULK_AC_32, QByteArray(20, 1), 0}, {99, QByteArray(9, 1), 0},
        // Cut short: what is whole is kept.
        {TIMESTAMPED_BULK_16, QByteArray(3, 1), 1}, {TIMESTAMPED_DUAL, reading.repeated(2), 2}};
    for (Case const& c : cases) {
        QByteArray bytes = c.record;
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        const QStringList fields = MeasurementQueue::measurementAsList(stream, short(c.type), 0.5, 3, 3, 0, 0);
        EXPECT_EQ(fields.size(), c.fields) << c.type;
        if (c.fields == 0) {
            EXPECT_EQ(stream.device()->pos(), 0) << c.type;
        }
    }
    QByteArray raw("\x10\x00", 2);
    QDataStream stream(&raw, QIODevice::ReadOnly);
    EXPECT_EQ(MeasurementQueue::measurementAsList(stream, BULK_16, 0.5, 3, 3, 0, 0), QStringList{"8.000e0"});
}

TEST(RecordFieldTest, RecordsOfTheSameSecondAreNumbered)
{
    Testing::TemporaryRoot root;
    QDir().mkpath(root.file("/media"));
    const QDir media(root.file("/media"));
    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(recordfiles::newRecordName(media, now, ".rec"), "RECORD_20240102030405.rec");
    root.write("/media/RECORD_20240102030405.rec", {});
    EXPECT_EQ(recordfiles::newRecordName(media, now, ".tmp"), "RECORD_20240102030405_2.tmp");
    root.write("/media/RECORD_20240102030405_2.tmp", {});
    EXPECT_EQ(recordfiles::newRecordName(media, now, ".rec"), "RECORD_20240102030405_3.rec");
}

TEST(RecordFieldTest, OnlyRecordNamesOfTheStoreAreAccepted)
{
    for (char const* name : {"RECORD_20240102030405.rec", "RECORD_20240102030405_2.rec", "RECORD_20240102030405_17.rec"})
        EXPECT_TRUE(recordfiles::isRecordFileName(name)) << name;
    for (char const* name : {"../x.rec", "RECORD_2024010203040.rec", "RECORD_20240102030405.csv",
             "/media/RECORD_20240102030405.rec", "RECORD_20240102030405_.rec", "RECORD_20240102030405.rec\n",
             "RECORD_20240102030405.tmp", "records.json", ""})
        EXPECT_FALSE(recordfiles::isRecordFileName(name)) << name;
}

} // namespace
