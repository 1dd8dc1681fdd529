/*
 * Tests how GuardCrossingPort turns the bytes an inguard sends into readings, signals and error
 * codes. The bytes come from the simulator's own stream or from inguardSays(), which puts chosen
 * messages on the line. Readings, scales and confirmed ranges are recorded by the sink, error
 * codes by errors, and other messages by signal spies. Tests that look for readings in the sink
 * call completeList() first, because the port drops readings until a first list has completed.
 * Messages are handled in the order they arrive, so many tests wait for a last good message and
 * then check what was sent before it.
 */
#include "PortFixture.h"

#include "InguardEncoder.h"
#include "guardcrossing/InGuardReplies.h"
#include "support/RootDevices.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <unistd.h>

using namespace Kestrune;
using namespace Kestrune::simulation;
using Testing::GuardCrossingPortTest;

namespace {

using Simulator = InguardSimulator;

TEST_F(GuardCrossingPortTest, ReadingsBeforeTheFirstListAreDroppedAndAfterItQueued)
{
    inguardSays(InguardEncoder::real(SINGLE_READING, 5.0) + InguardEncoder::real(TEMPERATURE_RESPONSE, 20.0));
    QSignalSpy temperature(port, &GuardCrossingPort::inguardTemperatureResponse);
    // The temperature follows the reading on the line, so once its signal arrives the reading has
    // been dealt with. The empty sink then proves it was dropped and is not merely late.
    ASSERT_TRUE(temperature.wait(5000));
    EXPECT_TRUE(sink->readings.isEmpty());

    completeList();
    simulator.setReadingValues(1.5, 0.0);
    simulator.setReadingInterval(std::chrono::microseconds(0));
    simulator.setStreaming(true);
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 500; }));
    // With each queued reading equal to 1.5, the 5.0 sent before the list has not turned up
    // afterwards either.
    EXPECT_EQ(sink->readings.count(1.5), sink->readings.size());
    EXPECT_TRUE(errors.isEmpty());
}

struct READING_CASE
{
    const char* name;
    Simulator::READING_KIND kind;
};

class ReadingKinds : public GuardCrossingPortTest, public testing::WithParamInterface<READING_CASE>
{
};

TEST_P(ReadingKinds, EachPacketKindReachesTheQueue)
{
    completeList();
    simulator.setReadingKind(GetParam().kind);
    simulator.setReadingValues(2.25, 0.5);
    // With three records to a block, the twelve readings awaited below need at least four blocks,
    // so the bulk case cannot pass on its first block alone.
    simulator.setBulkRecords(3);
    simulator.setReadingInterval(std::chrono::microseconds(100));
    simulator.setStreaming(true);
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 12; }));
    // Whatever the packet kind, the first value, 2.25, must arrive as the reading. If the second
    // value, 0.5, were queued as well, the count would fall short of the size.
    EXPECT_EQ(sink->readings.count(2.25), sink->readings.size());
    EXPECT_TRUE(errors.isEmpty());
}

// The last argument makes each case's name the suffix of its test name. GoogleTest accepts only
// letters, digits and underscores there, and the names within one instantiation must differ.
INSTANTIATE_TEST_SUITE_P(GuardCrossingPort, ReadingKinds,
                         testing::Values(READING_CASE{"single", Simulator::SINGLE},
                                         READING_CASE{"scan", Simulator::DUAL},
                                         READING_CASE{"extended", Simulator::EXTENDED},
                                         READING_CASE{"timestamped", Simulator::TIMESTAMPED},
                                         // Each 64-bit block waits for READY_FOR_MORE.
                                         READING_CASE{"bulk", Simulator::BULK}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(GuardCrossingPortTest, StampedBlocksFollowTheQueuesTimestampMode)
{
    completeList();
    sink->mode = 2;
    inguardSays(InguardEncoder::bulk64({{1.0, 1}, {2.0, 2}}) + InguardEncoder::real(SINGLE_READING, 9.0));
    // The single reading was sent after the block, so when 9.0 arrives the block has been handled.
    // If 1.0 and 2.0 are missing then, the mode kept them out and not a delay.
    ASSERT_TRUE(waitFor([&] { return sink->readings.contains(9.0); }));
    EXPECT_EQ(sink->readings, QVector<double>{9.0}) << "mode 2 takes no block records";
}

// One fault on the line costs one report and one message; the stream goes
// on with the next message.
struct DAMAGE_CASE
{
    const char* name;
    // A function, so the bytes are built when the test runs and not while the cases are being
    // registered.
    std::function<QByteArray()> damaged;
    short error;
};

class DamagedLine : public GuardCrossingPortTest, public testing::WithParamInterface<DAMAGE_CASE>
{
};

// The frame skipped may have carried a reading a run awaits, which never
// comes: the run ends with it, as with the list before it, at whose end the
// inguard restarts its trigger.
TEST_P(DamagedLine, OneFaultGivesOneChecksumErrorAndTheStreamRecovers)
{
    completeList();
    // The list has already ended at least one trigger run, so the test counts from here and
    // expects exactly one more for the damaged frame.
    const int ended = sink->endedTriggerRuns;
    EXPECT_GE(ended, 1);
    QByteArray following;
    for (int i = 0; i < 4; ++i)
        following += InguardEncoder::real(SINGLE_READING, 10.0 + i);
    // The damage borders directly on the first good message. Where a byte is lost, twelve bytes
    // read from the start reach into that message, and its 10.0 must arrive all the same.
    inguardSays(GetParam().damaged() + following);
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 4; }));
    EXPECT_EQ(sink->readings, (QVector<double>{10.0, 11.0, 12.0, 13.0}));
    EXPECT_EQ(errors, QList<short>{GetParam().error});
    EXPECT_EQ(sink->endedTriggerRuns, ended + 1);
}

QByteArray flipped(QByteArray bytes, int index)
{
    // Inverting a bit changes the byte whatever its value, so a case cannot send an undamaged
    // message by chance.
    bytes[index] = char(bytes[index] ^ 0x10);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    GuardCrossingPort, DamagedLine,
    testing::Values(
        DAMAGE_CASE{"corrupt_header_byte", [] { return flipped(InguardEncoder::real(SINGLE_READING, 1.0), 3); },
                    InGuardReplies::BAD_CHECKSUM},
        // The sums still pass one byte out of step over a zero byte: the
        // type shows it.
        DAMAGE_CASE{"lost_zero_byte", [] { return InguardEncoder::real(SINGLE_READING, 1.0).remove(5, 1); },
                    InGuardReplies::UNHANDLED_MESSAGE},
        DAMAGE_CASE{"lost_byte", [] { return InguardEncoder::real(SINGLE_READING, 1.0).remove(7, 1); },
                    InGuardReplies::BAD_CHECKSUM},
        DAMAGE_CASE{"corrupt_length_word", [] { return flipped(InguardEncoder::bulk64({{1.0, 1}}), 1); },
                    InGuardReplies::BAD_CHECKSUM},
        DAMAGE_CASE{"corrupt_packet_byte",
                    [] {
                        // Adding 2 to the header's SIZE hits the third data byte. The header still
                        // passes its check, and only the check over the packet's data can find the
                        // fault.
                        return flipped(InguardEncoder::packet(TIMESTAMPED_MEASUREMENT_PACKET,
                                                              InGuardMessage::TIMESTAMPED_MEASUREMENT{1.0, 7}),
                                       InGuardMessage::SIZE + 2);
                    },
                    InGuardReplies::BAD_CHECKSUM},
        // Sound check bytes, but a length no packet of the link has: the
        // header is refused and the bytes after it read as messages.
        DAMAGE_CASE{"length_beyond_the_buffer",
                    [] { return InguardEncoder::message(BLOCK16_MEASUREMENT, InGuardMessage::payloadFromWord(0xFFFF)); },
                    InGuardReplies::BAD_CHECKSUM},
        // A packet of a fixed size announced with another length is refused
        // whole, and reading goes on after it.
        DAMAGE_CASE{"fixed_size_packet_too_short",
                    [] {
                        // The check bytes match these eleven data bytes, so the length is the only
                        // thing wrong for this type.
                        return InguardEncoder::message(TIMESTAMPED_MEASUREMENT_PACKET, InGuardMessage::payloadFromWord(11))
                            + InGuardMessage::framePacket(QByteArray(11, '\x22'));
                    },
                    InGuardReplies::BAD_CHECKSUM},
        DAMAGE_CASE{"fixed_size_packet_too_long",
                    [] {
                        // Again the check bytes match the data; here the announced length is more
                        // than the layout holds.
                        return InguardEncoder::message(EXTENDED_MEASUREMENT_PACKET, InGuardMessage::payloadFromWord(37))
                            + InGuardMessage::framePacket(QByteArray(37, '\x33'));
                    },
                    InGuardReplies::BAD_CHECKSUM}),
    [](auto const& info) { return std::string(info.param.name); });

// A header whose check bytes hold but whose length cannot be trusted must
// not make the reader deaf to what follows.
TEST_F(GuardCrossingPortTest, AFixedSizePacketOfTheWrongLengthIsRefusedAtItsHeader)
{
    completeList();
    // The four readings that follow are 4 * 12 = 48 bytes, fewer than the 200 announced. A reader
    // that waited for the data would swallow them all and the sink would stay empty, so the
    // refusal has to come from the header alone.
    QByteArray header = InguardEncoder::message(
        SCAN_MEASUREMENT_PACKET, InGuardMessage::payloadFromWord(200)); // the layout has 22 bytes
    QByteArray following;
    for (int i = 0; i < 4; ++i)
        following += InguardEncoder::real(SINGLE_READING, 10.0 + i);
    inguardSays(header + following);
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 4; }));
    EXPECT_EQ(sink->readings, (QVector<double>{10.0, 11.0, 12.0, 13.0}));
    EXPECT_EQ(errors, QList<short>{InGuardReplies::BAD_CHECKSUM});
}

TEST_F(GuardCrossingPortTest, APacketThatNeverCompletesTimesOutAndTheReaderHuntsOn)
{
    // The 20000 bytes announced below are within what a packet may carry, so the header is
    // accepted and only the time-out can end the wait. The short value keeps the test quick.
    port->setPacketTimeout(100);
    QSignalSpy lineFrequency(port, &GuardCrossingPort::lineFrequencyResponse);
    // An adjustment point list announced with 20000 bytes that never come.
    const QByteArray header = QByteArray::fromHex("204e000000000000cff82e9a");
    // The header is written out by hand. If its check bytes did not hold, it would be refused at
    // once with the same BAD_CHECKSUM, and the test would pass without reaching the time-out.
    ASSERT_TRUE(InGuardMessage::isValidMessage(reinterpret_cast<unsigned char const*>(header.constData())));
    // The line frequency message stands where the packet's data is due, so it first counts as 12
    // of the 20000 bytes. Its signal can only appear if the reader searches those bytes again
    // after the time-out.
    inguardSays(header + InguardEncoder::word(LINE_FREQUENCY_RESPONSE, 50));
    ASSERT_TRUE(lineFrequency.wait(5000));
    EXPECT_EQ(lineFrequency.at(0).at(0).value<ushort>(), 50);
    EXPECT_EQ(errors, QList<short>{InGuardReplies::BAD_CHECKSUM}) << "the lost bytes are reported once";

    // The next list is acknowledged as usual.
    completeList({{RANGE_CHANGE, 1}});
    // The one error is still that of the incomplete packet; completing a list has added none.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(GuardCrossingPortTest, CorruptByteInAStreamIsReportedOnce)
{
    completeList();
    simulator.setReadingInterval(std::chrono::microseconds(200));
    simulator.setStreaming(true);
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= 10; }));
    simulator.corruptNextByte();
    // The corrupted packet can sit behind any amount of stream still unread.
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    // Counted only after the error has shown, so 50 more readings prove that the stream flows
    // again. They also give a second report of the same fault time to appear before the check
    // below.
    const int after = sink->readings.size();
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() >= after + 50; }));
    EXPECT_EQ(errors, QList<short>{InGuardReplies::BAD_CHECKSUM});
}

TEST_F(GuardCrossingPortTest, UnhandledTypeIsReportedAndTheNextMessageRead)
{
    completeList();
    QSignalSpy lineFrequency(port, &GuardCrossingPort::lineFrequencyResponse);
    // The message with type 0 is whole and has sound check bytes, so the reader stays in step and
    // the next message starts right behind it.
    inguardSays(InguardEncoder::message(MESSAGE_TYPE(0)) + InguardEncoder::word(LINE_FREQUENCY_RESPONSE, 50));
    ASSERT_TRUE(lineFrequency.wait(5000));
    EXPECT_EQ(lineFrequency.at(0).at(0).value<ushort>(), 50);
    EXPECT_EQ(errors, QList<short>{InGuardReplies::UNHANDLED_MESSAGE});
}

TEST_F(GuardCrossingPortTest, MessagesAndPacketsReachTheirSignals)
{
    QSignalSpy model(port, &GuardCrossingPort::modelNumberResponse);
    QSignalSpy activity(port, &GuardCrossingPort::activityResponse);
    QSignalSpy progress(port, &GuardCrossingPort::digitizeCaptureProgress);
    QSignalSpy steps(port, &GuardCrossingPort::adjustStepsListResponse);
    QSignalSpy points(port, &GuardCrossingPort::adjustPointsListResponse);
    QSignalSpy errorPacket(port, &GuardCrossingPort::errorMessageResponse);
    QSignalSpy triggerState(port, &GuardCrossingPort::triggerStateChange);

    InGuardMessage::ERR_MESSAGE error{};
    error.errorNumber = 42;
    std::strcpy(error.text, "Overload");
    inguardSays(InguardEncoder::word(MODEL_NUMBER_RESPONSE, 1) + InguardEncoder::word(ACTIVITY_RESPONSE, 0xFE)
                + InguardEncoder::real(DIGITIZE_PROGRESS, 2.56)
                + InguardEncoder::stepsList({3, 4}, {QStringLiteral("Short"), QStringLiteral("Open")})
                + InguardEncoder::idList(ADJUST_POINTS_LIST_RESPONSE, {})
                + InguardEncoder::packet(ERROR_MESSAGE_PACKET, error) + InguardEncoder::word(TRIGGER_STATE, 0x20));
    // The trigger state is the last message sent, so its signal means the others have been
    // handled. That is what lets the test claim below that the points list gave no signal, without
    // a further wait.
    ASSERT_TRUE(triggerState.wait(5000));

    ASSERT_EQ(model.size(), 1);
    EXPECT_EQ(model.at(0).at(0).toInt(), 1);
    ASSERT_EQ(activity.size(), 1);
    // 0xFE is 254 unsigned; read as a signed 8-bit value it is 254 - 256 = -2.
    EXPECT_EQ(activity.at(0).at(0).value<int8_t>(), -2);
    ASSERT_EQ(progress.size(), 1);
    // The fraction 2.56 becomes 256 percent, and 256 modulo 256 leaves 0.
    EXPECT_EQ(progress.at(0).at(0).value<uchar>(), 0) << "256 keeps its low 8 bits";
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.at(0).at(0).value<QVector<quint16>>(), (QVector<quint16>{3, 4}));
    EXPECT_EQ(steps.at(0).at(1).value<QVector<QString>>(), (QVector<QString>{"Short", "Open"}));
    EXPECT_TRUE(points.isEmpty()) << "a header with no data announces no packet";
    ASSERT_EQ(errorPacket.size(), 1);
    auto const received = errorPacket.at(0).at(0).value<InGuardMessage::ERR_MESSAGE>();
    EXPECT_EQ(received.errorNumber, 42);
    EXPECT_STREQ(received.text, "Overload");
    EXPECT_EQ(triggerState.at(0).at(0).value<uint16_t>(), 0x20);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GuardCrossingPortTest, TimestampStartSetsTheScaleAndConfirmsAFunctionChange)
{
    QSignalSpy changed(port, &GuardCrossingPort::functionChangeCompleteAcknowledged);
    completeList({{FUNCTION_CHANGE_TOKEN, 1}, {INPUT_SOURCE_CHANGE_TOKEN, 2}});
    // The list holds two changes but brings a single confirmation, along with the first scale,
    // 1.0.
    ASSERT_TRUE(waitFor([&] { return changed.size() == 1; }));
    EXPECT_EQ(sink->scales, QVector<double>{1.0});

    // This list changes the range and not the function, so the timestamp start sent after it must
    // set the second scale without confirming anything.
    completeList({{RANGE_CHANGE, 2}});
    inguardSays(InguardEncoder::real(TIMESTAMP_START, 2.0) + InguardEncoder::word(TRIGGER_STATE, 0));
    ASSERT_TRUE(waitFor([&] { return sink->scales.size() == 2; }));
    EXPECT_EQ(changed.size(), 1) << "only a function change is confirmed";
}

// The range the inguard confirms reaches the queue on the reader's thread,
// among the readings.
TEST_F(GuardCrossingPortTest, AConfirmedRangeReachesTheQueue)
{
    completeList();
    // The list's end confirmed the simulator's own range.
    ASSERT_TRUE(waitFor([&] { return !sink->confirmedRanges.isEmpty(); }));
    // Cleared only once the simulator's own range has arrived; cleared earlier, that range could
    // land in the list afterwards and spoil the comparison with {3}.
    sink->confirmedRanges.clear();
    InGuardMessage::HARDWARE_RANGE_STATUS status{};
    status.rangeIndex = 3;
    inguardSays(InguardEncoder::real(SINGLE_READING, 1.0)
                + InguardEncoder::word(CHANGE_RANGE, InGuardReplies::packRangeStatus(status))
                + InguardEncoder::real(SINGLE_READING, 2.0));
    // The second reading was sent behind the range, so when it arrives the range has already
    // reached the sink.
    ASSERT_TRUE(waitFor([&] { return sink->readings.size() == 2; }));
    EXPECT_EQ(sink->confirmedRanges, QVector<uint8_t>{3});
}

TEST_F(GuardCrossingPortTest, ALineThatIsGoneIsReportedOnceAndNoLongerRead)
{
    completeList();
    // Stopped first, so the simulator is no longer at work on the terminal when the descriptor is
    // replaced under it.
    simulator.stop();
    // Closes the master end in place; the fixture's own close then finds
    // a harmless descriptor.
    const QString nul = Testing::rootDevice(root, Testing::MemoryDevice::NUL);
    const int nothing = ::open(QFile::encodeName(nul).constData(), O_RDONLY);
    ASSERT_GE(::dup2(nothing, terminal.master()), 0);
    ::close(nothing);

    ASSERT_TRUE(waitFor([&] { return errorCount(-22474) == 1; }));
    // Some more rounds of the event loop give a repeated report the chance to arrive, which the
    // exact comparison of errors would then catch.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(errors, QList<short>{-22474});
}

} // namespace

// Makes eleven settings calls and compares what the sink recorded, in the order of the calls.
// Values outside the enums, 7 and 9, are passed on purpose: they must map to no averaging and no
// reference and not reach the queue as they are.
TEST_F(GuardCrossingPortTest, QueueReconfigurationsMapTheMathSettingsUnderTheReaderMutex)
{
    using Kestrune::MathCalculation;
    using Kestrune::MathOperation;
    port->mathActivationChanged(true);
    port->mathScalingChanged(3.0, 1.0, 2.0, true);
    // Switched off, averaging is passed on as NO_AVERAGING with a count of 0, although a type and
    // counts are given. Switched on, BLOCK takes the first count, 10, and ROLLING the second, 20.
    port->mathAveragingChanged(false, MathOperation::BLOCK, 10, 20);
    port->mathAveragingChanged(true, MathOperation::BLOCK, 10, 20);
    port->mathAveragingChanged(true, MathOperation::ROLLING, 10, 20);
    port->mathAveragingChanged(true, MathOperation::MATH_AVERAGE_TYPE(7), 10, 20);
    // The on/off flag is passed on separately from the reference. Off gives 0 with no reference
    // even though a unit is named; the unknown unit further down keeps the flag at 1 and loses
    // only its reference.
    port->mathUnitsChanged(false, MathOperation::DBM_50_OHM);
    port->mathUnitsChanged(true, MathOperation::PERCENT);
    port->mathUnitsChanged(true, MathOperation::DB_UNITY);
    port->mathUnitsChanged(true, MathOperation::MATH_REFERENCE_TYPE(9));
    port->setDisplayRanges(nullptr, nullptr);

    struct Expected
    {
        char const* what;
        double first;
        double second;
    };
    // One row for each call above, in the same order, since the rows are matched by index; a new
    // call needs its row at the same place.
    const Expected expected[] = {
        {"activation", 1, 0},
        {"scaling", 1, 1},
        {"averaging", MathCalculation::NO_AVERAGING, 0},
        {"averaging", MathCalculation::BLOCK_AVERAGING, 10},
        {"averaging", MathCalculation::ROLLING_AVERAGING, 20},
        {"averaging", MathCalculation::NO_AVERAGING, 0},
        {"units", 0, MathCalculation::NO_REFERENCE},
        {"units", 1, MathCalculation::PERCENT},
        {"units", 1, MathCalculation::DB_UNITY},
        {"units", 1, MathCalculation::NO_REFERENCE},
        {"ranges", 0, 0},
    };
    // Has to hold before the loop, which runs over the recorded entries and uses their index into
    // this array.
    ASSERT_EQ(sink->reconfigurations.size(), int(std::size(expected)));
    for (int i = 0; i < sink->reconfigurations.size(); ++i) {
        auto const& seen = sink->reconfigurations[i];
        EXPECT_EQ(seen.what.toStdString(), expected[i].what) << i;
        EXPECT_EQ(seen.first, expected[i].first) << i;
        EXPECT_EQ(seen.second, expected[i].second) << i;
        // Each change must hand the queue the port's own reader mutex; with another one, it would
        // not be kept apart from the reader thread's work.
        EXPECT_EQ(seen.pMutex, &port->readerMutex()) << i;
    }
}
