/*
 * Tests the I/O manager's storage services end to end: copying records to a USB stick as CSV,
 * deleting them, keeping the JSON index in step, and turning measurement runs into record files.
 * The first fixture builds a card and a stick from plain files in a temporary root and calls the
 * manager's slots directly. The second adds a simulated inguard, so readings travel from the
 * simulator into the queue and from there to the card. Storage requests are served asynchronously,
 * so a test waits for a prompt, an error or a file before it looks at the result. Where a request
 * is silent, a later one that does show something marks the point at which the earlier one has
 * been served.
 */
#include "IoManagerFixture.h"

#include "Errors.h"
#include "InguardEncoder.h"
#include "guardcrossing/InGuardCommands.h"
#include "queue/MeasurementQueue.h"
#include "queue/RecordFiles.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/MemorySetupOperation.h"
#include "support/JsonText.h"
#include "support/RecordFileBytes.h"
#include "support/RecordingMountLayer.h"
#include "usb/UsbDevice.h"

#include <QDataStream>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace Kestrune;
using Kestrune::simulation::InguardEncoder::real;
using Kestrune::simulation::InguardEncoder::word;

namespace {

// The copy keeps the stem and changes the extension, so the CSV to look for is
// RECORD_20240102030405.csv.
const QString RECORD = QStringLiteral("RECORD_20240102030405.rec");

using Testing::RecordingMountLayer;

using Testing::parsed;
using Testing::singleRecords;

// The I/O manager's storage services with an SD card and a stick in a
// temporary root; the stick is mounted by a recording layer.
class RecordStorage : public Testing::IoManagerTest
{
protected:
    void SetUp() override
    {
        IoManagerTest::SetUp();
        QDir().mkpath(root.file("/media"));
        QDir().mkpath(root.file("/mnt"));
        // Empty files play the card's and the stick's partitions. The stick's path comes back in
        // the mount call that the layer records.
        root.write("/dev/mmcblk0p1", {});
        root.write("/dev/sda1", {});
        Quarl::usb::UsbDevice::setMountLayer(mountLayer);
        // With no settle delay a copy starts at once, which keeps the waits short.
        io->setUsbSettleDelay(0);
    }
    void TearDown() override
    {
        // The layer was set through a static function, so it would outlast this fixture and serve
        // later tests of the same process unless it is taken out here.
        Quarl::usb::UsbDevice::setMountLayer(nullptr);
        IoManagerTest::TearDown();
    }

    // Waits for the exact text anywhere in the list, so a prompt left over from an earlier step
    // satisfies it too. Tests that expect the same text twice clear screen.prompts in between.
    bool promptShown(QString const& text)
    {
        return waitFor([&] { return screen.prompts.contains(text); });
    }
    // Compares the end of the line only, because an error is shown with its number in front of the
    // text.
    bool errorShown(QString const& text)
    {
        return waitFor([&] {
            return std::any_of(screen.errors.begin(), screen.errors.end(), [&](QString const& e) { return e.endsWith(text); });
        });
    }
    // Skipping empty parts drops the piece after the last line feed, so the number of lines is one
    // serial number line plus one line per reading.
    QStringList csvLines(QString const& name) const
    {
        return QString::fromUtf8(root.read("/mnt/" + name)).split('\n', Qt::SkipEmptyParts);
    }

    // Ownership is shared with UsbDevice, so the test can still read the recorded calls after the
    // copy is over.
    std::shared_ptr<RecordingMountLayer> mountLayer = std::make_shared<RecordingMountLayer>();
};

TEST_F(RecordStorage, ARecordIsCopiedToTheStickAsCsv)
{
    root.write("/media/" + RECORD, singleRecords(3));
    io->onCopyRecord(RECORD);
    // This prompt marks the end of the copy. The CSV and the unmount are checked right after it
    // with no further wait, so both have to be finished before the prompt goes out.
    ASSERT_TRUE(promptShown("Copied record: " + RECORD));
    EXPECT_TRUE(screen.prompts.contains(QStringLiteral("Copying record(s)…")));
    EXPECT_EQ(csvLines("RECORD_20240102030405.csv"),
        (QStringList{"# " + capabilities->serialNumber(), "1.00000e0", "2.00000e0", "3.00000e0"}));
    EXPECT_EQ(mountLayer->mounts, std::vector<std::string>{"/dev/sda1 /mnt vfat"});
    EXPECT_EQ(mountLayer->unmounts, std::vector<std::string>{"/mnt"});
}

TEST_F(RecordStorage, WithoutAStickNothingIsMounted)
{
    root.write("/media/" + RECORD, singleRecords(3));
    Quarl::usb::UsbDeviceInfo stick;
    // The root holds sda1 but no sdb1, so the stick announced last is one whose node does not
    // exist.
    stick.deviceNode = "/dev/sdb1";
    io->onDeviceAdded(stick);
    io->onCopyRecord(RECORD);
    ASSERT_TRUE(promptShown(QStringLiteral("Please insert USB device.")));
    // The removal leaves the manager without a stick even though the file for /dev/sda1 is still
    // in the root: the second copy asks for a device again.
    io->onDeviceRemoved(Quarl::usb::UsbDeviceInfo());
    // Without this the wait below would be met by the prompt of the first copy.
    screen.prompts.clear();
    io->onCopyRecord(RECORD);
    ASSERT_TRUE(promptShown(QStringLiteral("Please insert USB device.")));
    EXPECT_TRUE(mountLayer->mounts.empty());
    EXPECT_TRUE(QDir(root.file("/mnt")).isEmpty());
}

TEST_F(RecordStorage, AStickThatDoesNotMountIsAnIoFailure)
{
    root.write("/media/" + RECORD, singleRecords(3));
    mountLayer->isRefusing = true;
    io->onCopyRecord(RECORD);
    EXPECT_TRUE(errorShown(QStringLiteral("I/O operation failed")));
    // The attempt is recorded though it was refused. No unmount may follow it, and nothing may be
    // written into the bare mount directory.
    EXPECT_EQ(mountLayer->mounts.size(), 1u);
    EXPECT_TRUE(mountLayer->unmounts.empty());
    EXPECT_TRUE(QDir(root.file("/mnt")).isEmpty());
}

TEST_F(RecordStorage, ARecordThatCannotBeReadLeavesNoCsv)
{
    struct Case {
        QByteArray content;
    };
    // A single changed byte at the start is enough for the file to be rejected.
    QByteArray foreign = singleRecords(3);
    foreign[0] = 'X';
    // Besides the changed first byte: two bulk record types, a type number of 40, and a file that
    // ends after twelve bytes. Each has to fail as a whole, with no partly written CSV left
    // behind.
    const Case cases[] = {{foreign}, {singleRecords(3, BULK_AC_16)}, {singleRecords(3, BULK_AC_32)},
        {singleRecords(3, 40)}, {QByteArray("F1G4T8G4J3X1")}};
    for (Case const& c : cases) {
        // The failure text is the same for each case, so an old error would end the wait before
        // the new copy had run.
        screen.errors.clear();
        postClearError();
        root.write("/media/" + RECORD, c.content);
        io->onCopyRecord(RECORD);
        EXPECT_TRUE(errorShown(QStringLiteral("I/O operation failed")));
        EXPECT_FALSE(QFile::exists(root.file("/mnt/RECORD_20240102030405.csv")));
    }
    // One unmount per case: a copy that fails after mounting still releases the stick.
    EXPECT_EQ(mountLayer->unmounts.size(), std::size(cases));
}

TEST_F(RecordStorage, TheCopyReportsItsProgressAboutEveryFivePercent)
{
    root.write("/media/" + RECORD, singleRecords(100));
    io->onCopyRecord(RECORD);
    ASSERT_TRUE(promptShown("Copied record: " + RECORD));
    QVector<int> steps;
    // Anchored at both ends, so the other prompts of the copy, such as the opening and closing
    // ones, are not taken for progress.
    const QRegularExpression progress(QStringLiteral("^In progress...: (\\d+)%$"));
    for (QString const& prompt : screen.prompts) {
        const QRegularExpressionMatch match = progress.match(prompt);
        if (match.hasMatch())
            steps.append(match.captured(1).toInt());
    }
    // With a first value of at least 5 and gaps of at least 5, no more than 20 reports fit up to
    // 100%. The lower bound leaves room for larger steps: gaps of 6 would give 6, 12 and so on to
    // 96, which is 16 reports.
    ASSERT_GE(steps.size(), 15);
    EXPECT_LE(steps.size(), 20);
    EXPECT_GT(steps.front(), 4);
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i] - steps[i - 1], 5) << steps[i];
    // The serial number line and 100 readings.
    EXPECT_EQ(csvLines("RECORD_20240102030405.csv").size(), 101);
}

TEST_F(RecordStorage, OnlyRecordsOfTheStoreAreCopiedOrDeleted)
{
    root.write("/media/" + RECORD, singleRecords(1));
    // This file really exists one level above the store, so "../x.rec" is refused for its form and
    // not because nothing is found there.
    root.write("/x.rec", singleRecords(1));
    const QString refused = toErrorString(-31763);
    // A relative way out, an absolute path, a file of the store that is no record, a valid name
    // with a way out behind it, and a well-formed name with no file. The copy refuses all five
    // with the same text.
    for (QString const& name : {QStringLiteral("../x.rec"), QStringLiteral("/x.rec"), QStringLiteral("records.json"),
             QStringLiteral("RECORD_20240102030405.rec/../../x.rec"), QStringLiteral("RECORD_20240102030406.rec")}) {
        screen.prompts.clear();
        io->onCopyRecord(name);
        EXPECT_TRUE(promptShown(refused)) << name.toStdString();
        // Deleting a well-formed name whose file is missing shows no prompt, as the next test
        // relies on, so there would be nothing to wait for here.
        if (name != QStringLiteral("RECORD_20240102030406.rec")) {
            screen.prompts.clear();
            io->onDeleteRecord(name);
            EXPECT_TRUE(promptShown(refused)) << name.toStdString();
        }
    }
    // The name is checked before the stick is touched: a refused copy must not even mount it.
    EXPECT_TRUE(mountLayer->mounts.empty());
    EXPECT_TRUE(QFile::exists(root.file("/x.rec")));
    EXPECT_TRUE(QFile::exists(root.file("/media/" + RECORD)));
}

TEST_F(RecordStorage, DeletingARecordTakesItOutOfTheIndex)
{
    const QString other = QStringLiteral("RECORD_20240102030406.rec");
    root.write("/media/" + RECORD, singleRecords(1));
    root.write("/media/" + other, singleRecords(2));
    // Only the first record gets an index entry. The other is left out so that its deletion
    // exercises the case without one.
    ASSERT_TRUE(MeasurementQueue::updateMetaDataFile(root.file("/media/" + RECORD), 1));
    io->onDeleteRecord(RECORD);
    ASSERT_TRUE(promptShown("Deleted record: " + RECORD));
    EXPECT_FALSE(QFile::exists(root.file("/media/" + RECORD)));
    // Removing the last entry leaves an index file with no members; the file itself stays.
    EXPECT_EQ(parsed(root.read("/media/records.json")).size(), 0u);

    // Not in the index: the index is written back as it was.
    io->onDeleteRecord(other);
    ASSERT_TRUE(promptShown("Deleted record: " + other));
    EXPECT_FALSE(QFile::exists(root.file("/media/" + other)));

    // Gone already: nothing happens at all.
    const QByteArray index = root.read("/media/records.json");
    screen.prompts.clear();
    // A silent request gives no sign of its own. The deletion of the other record is queued behind
    // it, so once that prompt is there, this one has been served, and the list holding a single
    // prompt proves it said nothing.
    io->onDeleteRecord(RECORD);
    io->onResynchronizeRecords();
    root.write("/media/" + other, singleRecords(2));
    io->onDeleteRecord(other);
    ASSERT_TRUE(promptShown("Deleted record: " + other));
    EXPECT_EQ(screen.prompts, QStringList{"Deleted record: " + other});
    EXPECT_EQ(root.read("/media/records.json"), index);
}

TEST_F(RecordStorage, CommentsAndTheIndexRemovalQueueBehindTheDeletions)
{
    const QString other = QStringLiteral("RECORD_20240102030406.rec");
    root.write("/media/" + RECORD, singleRecords(1));
    root.write("/media/" + other, singleRecords(2));
    ASSERT_TRUE(MeasurementQueue::updateMetaDataFile(root.file("/media/" + RECORD), 1));
    ASSERT_TRUE(MeasurementQueue::updateMetaDataFile(root.file("/media/" + other), 2));
    io->onDeleteRecord(RECORD);
    // Asked for after the deletion. Once the comment can be read from the index, the deletion has
    // had its turn as well, so the checks that follow need no wait of their own.
    io->onSaveRecordComment(other, QStringLiteral("kept"));
    ASSERT_TRUE(waitFor([&] { return parsed(root.read("/media/records.json"))[other.toStdString()]["Comments"] == "kept"; }));
    const Json::Value entries = parsed(root.read("/media/records.json"));
    EXPECT_FALSE(entries.isMember(RECORD.toStdString())) << "the deletion asked for first was served first";
    // A comment is added to the existing entry and leaves its reading count alone.
    EXPECT_EQ(entries[other.toStdString()]["Readings"].asUInt(), 2u);

    // Only record names reach the index.
    const QString refused = toErrorString(-31763);
    screen.prompts.clear();
    io->onSaveRecordComment(QStringLiteral("../records.json"), QStringLiteral("x"));
    EXPECT_TRUE(promptShown(refused));

    io->onDeleteRecord(other);
    // The order matters: a deletion writes the index back, so one served after this removal could
    // bring the file into being again.
    io->onRemoveRecordIndex();
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(root.file("/media/records.json")); }));
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(root.file("/media/" + other)); }));
}

// The whole instrument with its SD card: the inguard on a pty, the model's
// storage relays.
class StorageRelays : public Testing::IoManagerRelays
{
protected:
    void SetUp() override
    {
        // The directory and the card's node are made before the base set-up, so that they are
        // already there when it brings up the manager.
        QDir().mkpath(root.file("/media"));
        root.write("/dev/mmcblk0p1", {});
        IoManagerRelays::SetUp();
        restoreLastFunction();
        io->setRecordPromptDelay(0);
    }

    // Lists finished records only: a file still carrying a .tmp name does not match the filter.
    QStringList records() const { return QDir(root.file("/media")).entryList({"*.rec"}, QDir::Files, QDir::Name); }

    // The time-stamp words of a record file's records.
    QVector<uint32_t> timestampWords(QString const& name) const
    {
        QFile file(root.file("/media/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QDataStream stream(&file);
        recordfiles::RECORD_HEADER header;
        EXPECT_TRUE(recordfiles::readHeader(stream, header));
        // The type in the header fixes the size of each record, so the header has to be read
        // before the loop can step through the file.
        const auto type = RECORD_TYPE(header.recordType);
        QVector<uint32_t> words;
        QByteArray record(int(records::itemSize(type)), '\0');
        // A short read ends the loop, so an incomplete record at the end of the file is not
        // counted.
        while (stream.readRawData(record.data(), record.size()) == record.size())
            words.append(records::readTimestampWord(reinterpret_cast<uint8_t const*>(record.constData()), type));
        return words;
    }

    // The inguard answers an immediate live trigger with five readings.
    void measureFiveReadingsAtEachTrigger()
    {
        simulator.setHandler(LIVE_TRIGGER, [](InGuardMessage const& command, QByteArray const&) {
            // The low 15 bits are the trigger code. They are compared here and sent back in the
            // response.
            const quint32 code = command.payloadAsLong() & 0x7FFFu;
            QByteArray reply;
            if (code == InGuardCommands::liveTriggerCode(TriggerSetupOperation::LIVE_IMMEDIATE)) {
                for (int i = 1; i <= 5; ++i)
                    reply += real(SINGLE_READING, 0.25 * i);
            }
            // The readings 0.25 to 1.25 go ahead of the response word. Other trigger codes get the
            // response alone.
            return reply + word(TRIGGER_LIVE_RESPONSE, code);
        });
    }

    // The sum is unsigned 32-bit, so a counter that wraps from 0xFFFFFFFF to 0 still counts as
    // consecutive. Lists of no or one word pass too, which is why callers check the size first.
    static ::testing::AssertionResult consecutive(QVector<uint32_t> const& words)
    {
        for (int i = 1; i < words.size(); ++i) {
            if (words[i] != words[i - 1] + 1)
                return ::testing::AssertionFailure() << "at " << i << ": " << words[i - 1] << " then " << words[i];
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(StorageRelays, ARunInStorageModeBecomesARecordFile)
{
    measureFiveReadingsAtEachTrigger();
    ASSERT_EQ(GlobalSetupOperation::instance()->setStoreReadingsTo(GlobalSetupOperation::NON_VOLATILE_MEMORY), MR_OK);
    // The storage target may send a list; readings that come while a list
    // waits are not counted.
    ASSERT_TRUE(waitUntilReadingsCount());
    // Taken on this thread: the manager emits on its own. The receiver goes
    // before the list it fills.
    QVector<uint16_t> runStops;
    QObject runStopReceiver;
    // The receiver as context makes the lambda run on the test's thread while it waits, so the
    // list needs no lock.
    QObject::connect(io, &IoManager::runStopStateChange, &runStopReceiver,
                     [&](uint16_t state) { runStops.append(state); });

    // Ended by the run/stop key: the inguard reports the end of the data.
    emit triggerSetup()->sendLiveTriggerEvent(TriggerSetupOperation::LIVE_IMMEDIATE);
    ASSERT_TRUE(waitFor([this] { return io->measurementsQueued() == 5; }));
    // Five readings are queued, yet no .rec file exists: a record gets its final name when the run
    // ends.
    EXPECT_TRUE(records().isEmpty());
    emit keyFilter.runStopTriggerEvent();
    ASSERT_TRUE(waitFor([this] { return records().size() == 1; }));

    // The next live trigger opens the next file, while memory goes on with
    // the run; this one is ended by continuous triggering going off.
    emit triggerSetup()->sendLiveTriggerEvent(TriggerSetupOperation::LIVE_IMMEDIATE);
    // Ten, not five: closing the first record did not empty the memory, and the second run adds to
    // it.
    ASSERT_TRUE(waitFor([this] { return io->measurementsQueued() == 10; }));
    emit triggerSetup()->sendLiveTriggerEvent(TriggerSetupOperation::LIVE_CONTINUOUS_OFF);
    ASSERT_TRUE(waitFor([this] { return records().size() == 2; }));
    EXPECT_TRUE(waitFor([&] { return runStops.contains(6); }));

    const Json::Value index = parsed(root.read("/media/records.json"));
    EXPECT_EQ(index.size(), 2u);
    for (QString const& name : records()) {
        // 96 bytes in front of the records and five records of nine bytes each, 141 in all.
        EXPECT_EQ(QFile(root.file("/media/" + name)).size(), 96 + 5 * 9);
        EXPECT_EQ(index[name.toStdString()]["Readings"].asUInt(), 5u);
    }
    EXPECT_TRUE(QDir(root.file("/media")).entryList({"*.tmp"}, QDir::Files).isEmpty());
}

// A record the card would not index ends storage mode: the setting, which
// MEM:LOC? answers, says memory only from then on.
TEST_F(StorageRelays, StorageModeEndedByARecordThatCouldNotBeClosedIsWhatTheSettingSays)
{
    measureFiveReadingsAtEachTrigger();
    GlobalSetupOperation* pGlobal = GlobalSetupOperation::instance();
    ASSERT_EQ(pGlobal->setStoreReadingsTo(GlobalSetupOperation::NON_VOLATILE_MEMORY), MR_OK);
    ASSERT_TRUE(waitUntilReadingsCount());
    emit triggerSetup()->sendLiveTriggerEvent(TriggerSetupOperation::LIVE_IMMEDIATE);
    ASSERT_TRUE(waitFor([this] { return io->measurementsQueued() == 5; }));

    // Put in place only after the five readings have arrived, so the refusal meets the closing of
    // the record and not its start.
    storedfiles::setWriteFunction(Testing::indexRefusedForSpace);
    emit keyFilter.runStopTriggerEvent();
    const bool isEnded
        = waitFor([&] { return pGlobal->storeReadingsTo() == GlobalSetupOperation::VOLATILE_BUFFER_ONLY; });
    // Restored before the checks. The wait above stores its result rather than asserting, since an
    // early return would leave the refusing function set for later tests.
    storedfiles::setWriteFunction(nullptr);
    EXPECT_TRUE(isEnded);
    EXPECT_EQ(records().size(), 1) << "the record stays on the card";
}

TEST_F(StorageRelays, RecordsAreDeletedAndCopiedAtTheGlobalSetupsRequest)
{
    root.write("/media/" + RECORD, singleRecords(2));
    GlobalSetupOperation::instance()->requestDeleteRecord(RECORD);
    ASSERT_TRUE(waitFor([this] { return screen.prompts.contains("Deleted record: " + RECORD); }));
    EXPECT_FALSE(QFile::exists(root.file("/media/" + RECORD)));
    // A request that comes by way of the global setup passes the same name check as one made to
    // the slot directly.
    GlobalSetupOperation::instance()->requestCopyRecord(QStringLiteral("../") + RECORD);
    EXPECT_TRUE(waitFor([this] { return screen.prompts.contains(toErrorString(-31763)); }));
}

TEST_F(StorageRelays, SavingTheMemoryWhileTheInguardStreamsLosesNoReading)
{
    // Time-stamped readings make a loss visible as a gap between neighbouring words; an interval
    // of zero sends them as fast as the link takes them.
    simulator.setReadingKind(Kestrune::simulation::InguardSimulator::TIMESTAMPED);
    simulator.setReadingInterval(std::chrono::microseconds(0));
    simulator.setStreaming(true);
    ASSERT_TRUE(waitFor([this] { return io->measurementsQueued() >= 3000; }));
    emit MemorySetupOperation::instance()->createRecordRequested();
    // The prompt goes once the record is saved and indexed.
    ASSERT_TRUE(waitFor([this] {
        // Both conditions are needed: an empty prompt alone could date from before the save began.
        return screen.prompts.contains(QStringLiteral("Saving to internal storage…")) && screen.prompts.last().isEmpty();
    }));
    simulator.setStreaming(false);
    ASSERT_EQ(records().size(), 1);
    const QVector<uint32_t> saved = timestampWords(records().front());
    // The stream goes on during the save, so the record may hold more than the 3000 that were
    // queued when it was requested.
    ASSERT_GE(saved.size(), 3000);
    EXPECT_TRUE(consecutive(saved));
    EXPECT_EQ(parsed(root.read("/media/records.json"))[records().front().toStdString()]["Readings"].asUInt(),
              unsigned(saved.size()));
}

TEST_F(StorageRelays, ReadingTheQueueFromAnotherThreadWhileTheInguardStreams)
{
    simulator.setReadingKind(Kestrune::simulation::InguardSimulator::TIMESTAMPED);
    simulator.setReadingInterval(std::chrono::microseconds(0));
    std::atomic<bool> isDone{false};
    // Filled by the reader thread alone and looked at only after the join, so it needs no lock.
    QVector<double> seconds;
    std::thread reader([&] {
        double value = 0.0;
        double time = 0.0;
        while (!isDone) {
            while (io->nextPrimaryMeasurementWithTimestamp(value, time))
                seconds.append(time);
        }
        // Readings can arrive between the last empty poll and the flag being seen. This second
        // pass collects them.
        while (io->nextPrimaryMeasurementWithTimestamp(value, time))
            seconds.append(time);
    });
    simulator.setStreaming(true);
    // Kept in a variable and asserted after the join. An assertion returns from the test on
    // failure, and destroying a thread that has not been joined ends the whole process.
    const bool isStreamed = waitFor([this] { return io->measurementsQueued() >= 3000; });
    simulator.setStreaming(false);
    isDone = true;
    reader.join();
    ASSERT_TRUE(isStreamed);
    ASSERT_GE(seconds.size(), 3000);
    QVector<uint32_t> words;
    // The time comes back in seconds and one count is 10 ns, so 0.00000003 s gives 3. Rounding is
    // needed because the product may fall just short of the whole number.
    for (double s : seconds)
        words.append(uint32_t(std::llround(s * 1e8)));
    EXPECT_TRUE(consecutive(words));
}

} // namespace
