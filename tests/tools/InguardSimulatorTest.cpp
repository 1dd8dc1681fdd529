#include "InguardSimulator.h"
#include "LinkEnd.h"
#include "PseudoTerminal.h"

#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/InGuardReplies.h"
#include "guardcrossing/PacketLayouts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;
using Kestrune::simulation::InguardSimulator;
using Kestrune::simulation::PseudoTerminal;
using Testing::LinkEnd;
using M = InGuardMessage;

namespace {

QByteArray command(unsigned short type, double value = 0.0)
{
    return InGuardCommands::build(type, value)->bytes();
}

unsigned char const* bytesOf(QByteArray const& bytes)
{
    return reinterpret_cast<unsigned char const*>(bytes.constData());
}

template <class T>
T decoded(FrameDecoder::Frame const& frame)
{
    return PacketLayouts::decode<T>(bytesOf(frame.data), std::size_t(frame.data.size())).value_or(T{});
}

class InguardSimulatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.isOpen());
        simulator.setReadingInterval(std::chrono::milliseconds(1));
        simulator.start();
    }

    // The frame that answers `request`, which must come back valid.
    FrameDecoder::Frame ask(QByteArray const& request, unsigned short answerType)
    {
        EXPECT_TRUE(link.write(request));
        auto frame = link.nextOf(answerType);
        EXPECT_TRUE(frame.has_value());
        return frame.value_or(FrameDecoder::Frame{});
    }

    PseudoTerminal terminal;
    InguardSimulator simulator{terminal.master()};
    LinkEnd link{terminal.slave()};
};

} // namespace

TEST_F(InguardSimulatorTest, AcknowledgesACommandListThenStreamsReadings)
{
    simulator.setVersions(0x00020001, 0x00000305);
    simulator.setReadingValues(1.5, 0.0);
    const QByteArray list = command(SEND_BEGIN_TOKEN) + command(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_VOLTAGE)
        + command(RANGE_CHANGE, 3) + command(APERTURE_TIME, 0.1) + command(SEND_END_TOKEN);
    ASSERT_TRUE(link.write(list));

    const struct
    {
        unsigned short type;
        quint32 word;
    } expected[] = {
        {RESPONSE_BEGIN, 0x00020001},
        {RESPONSE_END, 0},
        {CHANGE_RANGE, 3},
        {TIMESTAMP_START, 0},
    };
    for (auto const& answer : expected) {
        auto frame = link.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->error, 0);
        EXPECT_EQ(frame->header.type(), answer.type);
        if (answer.type != TIMESTAMP_START) {
            EXPECT_EQ(frame->header.payloadAsLong(), answer.word);
        }
    }
    const QVector<M> received = simulator.receivedCommands();
    ASSERT_EQ(received.size(), 5);
    EXPECT_EQ(received[3].payloadAsDouble(), 0.1);

    simulator.setStreaming(true);
    for (int i = 0; i < 5; ++i) {
        auto frame = link.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->error, 0);
        EXPECT_EQ(frame->header.type(), SINGLE_READING);
        EXPECT_EQ(frame->header.payloadAsDouble(), 1.5);
    }
}

TEST_F(InguardSimulatorTest, StreamsEveryReadingKind)
{
    simulator.setReadingValues(2.5, -0.5);
    simulator.setStreaming(true);

    simulator.setReadingKind(InguardSimulator::SINGLE);
    EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), 2.5);

    simulator.setReadingKind(InguardSimulator::DUAL);
    const auto scan = decoded<M::SCAN_MEASUREMENT>(*link.nextOf(SCAN_MEASUREMENT_PACKET));
    EXPECT_EQ(scan.firstReading, 2.5);
    EXPECT_EQ(scan.secondReading, -0.5);

    simulator.setReadingKind(InguardSimulator::EXTENDED);
    const auto extended = decoded<M::EXTENDED_MEASUREMENT>(*link.nextOf(EXTENDED_MEASUREMENT_PACKET));
    EXPECT_EQ(extended.rms, 2.5);
    EXPECT_EQ(extended.frequency, -0.5);

    simulator.setReadingKind(InguardSimulator::TIMESTAMPED);
    const auto first = decoded<M::TIMESTAMPED_MEASUREMENT>(*link.nextOf(TIMESTAMPED_MEASUREMENT_PACKET));
    const auto second = decoded<M::TIMESTAMPED_MEASUREMENT>(*link.nextOf(TIMESTAMPED_MEASUREMENT_PACKET));
    EXPECT_EQ(first.reading, 2.5);
    EXPECT_GT(second.timeOffset, first.timeOffset);
}

TEST_F(InguardSimulatorTest, BulkPacketsWaitForReadyForMore)
{
    simulator.setReadingValues(4.0, 0.0);
    simulator.setBulkRecords(3);
    simulator.setReadingKind(InguardSimulator::BULK);
    simulator.setStreaming(true);

    auto packet = link.nextOf(BLOCK64_MEASUREMENT);
    ASSERT_TRUE(packet.has_value());
    const auto records = InGuardReplies::bulk64Records(bytesOf(packet->data), unsigned(packet->data.size()));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].reading, 4.0);

    // Until READY_FOR_MORE nothing else is streamed: the answer to a query is
    // the next frame.
    ASSERT_TRUE(link.write(command(MODEL_NUMBER_QUERY)));
    auto answer = link.next();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->header.type(), MODEL_NUMBER_RESPONSE);

    ASSERT_TRUE(link.write(command(READY_FOR_MORE)));
    auto more = link.next();
    ASSERT_TRUE(more.has_value());
    EXPECT_EQ(more->error, 0);
    EXPECT_EQ(more->header.type(), BLOCK64_MEASUREMENT);
}

TEST_F(InguardSimulatorTest, AnswersQueriesAndLiveTriggers)
{
    simulator.setModelNumber(1);
    simulator.setLineFrequency(50);
    simulator.setTemperature(41.25);
    EXPECT_EQ(ask(command(MODEL_NUMBER_QUERY), MODEL_NUMBER_RESPONSE).header.payloadAsWord(), 1);
    EXPECT_EQ(ask(command(LINE_FREQUENCY_QUERY), LINE_FREQUENCY_RESPONSE).header.payloadAsWord(), 50);
    EXPECT_EQ(ask(command(INGUARD_TEMPERATURE_QUERY), TEMPERATURE_RESPONSE).header.payloadAsDouble(), 41.25);
    EXPECT_EQ(ask(command(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(13)), TRIGGER_LIVE_RESPONSE)
                  .header.payloadAsWord(),
              15);
}

TEST_F(InguardSimulatorTest, MisbehavesOnRequest)
{
    // A dropped acknowledgement: the list's end arrives without its begin.
    simulator.dropAcknowledgements(1);
    ASSERT_TRUE(link.write(command(SEND_BEGIN_TOKEN) + command(SEND_END_TOKEN)));
    auto end = link.next();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->header.type(), RESPONSE_END);
    ASSERT_TRUE(link.nextOf(CHANGE_RANGE).has_value());

    // A corrupted byte fails the check of the next message only.
    simulator.corruptNextByte();
    ASSERT_TRUE(link.write(command(MODEL_NUMBER_QUERY)));
    auto corrupted = link.next();
    ASSERT_TRUE(corrupted.has_value());
    EXPECT_EQ(corrupted->error, InGuardReplies::BAD_CHECKSUM);
    EXPECT_EQ(ask(command(MODEL_NUMBER_QUERY), MODEL_NUMBER_RESPONSE).error, 0);

    // Silent: the query is taken but never answered.
    simulator.setSilent(true);
    const int before = simulator.receivedCommands().size();
    ASSERT_TRUE(link.write(command(MODEL_NUMBER_QUERY)));
    ASSERT_TRUE(simulator.waitForCommands(before + 1, std::chrono::seconds(5)));
    simulator.setSilent(false);
    ASSERT_TRUE(link.write(command(LINE_FREQUENCY_QUERY)));
    auto next = link.next();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->header.type(), LINE_FREQUENCY_RESPONSE);
}

TEST_F(InguardSimulatorTest, ReportsBadCommandsInTheListStatus)
{
    QByteArray damaged = command(RANGE_CHANGE, 2);
    damaged[1] = char(damaged[1] ^ 0x40);
    const struct
    {
        char const* name;
        QByteArray inList;
        quint16 status;
    } cases[] = {
        {"good list", command(RANGE_CHANGE, 2), 0},
        {"corrupted command", damaged, 3},
        {"not a command", InGuardMessage({}, RESPONSE_BEGIN).bytes(), 2},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(link.write(command(SEND_BEGIN_TOKEN) + row.inList + command(SEND_END_TOKEN)));
        auto end = link.nextOf(RESPONSE_END);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->header.payloadAsWord(), row.status);
    }
    EXPECT_EQ(simulator.refusedFrames(), 2);
}

TEST_F(InguardSimulatorTest, PlaysTheBootLoaderFromTheUpdateModeListToTheFinish)
{
    simulator.setVersions(0x00020001, 0x00000305);
    const QByteArray zeroBegin = M(M::PAYLOAD{}, SEND_BEGIN_TOKEN).bytes();
    auto line = [](QByteArray const& text) {
        return M(M::payloadFromWord(quint32(text.size())), FIRMWARE_LINE).bytes() + M::framePacket(text);
    };
    auto status = [this](QByteArray const& request) { return ask(request, RESPONSE_END).header.payloadAsWord(); };

    EXPECT_EQ(ask(zeroBegin, RESPONSE_BEGIN).header.payloadAsLong(), 0x00020001u) << "the measuring firmware";
    ASSERT_TRUE(link.write(command(SEND_BEGIN_TOKEN)
                           + command(FUNCTION_CHANGE_TOKEN, InGuardCommands::FIRMWARE_UPDATE_MODE)
                           + command(SEND_END_TOKEN)));
    ASSERT_TRUE(link.nextOf(RESPONSE_END).has_value());
    EXPECT_TRUE(simulator.isBootLoader());

    const FrameDecoder::Frame loaderBegin = ask(zeroBegin, RESPONSE_BEGIN);
    EXPECT_GE(loaderBegin.header.payloadAsLong(0), 0xF0000000u);
    EXPECT_EQ(loaderBegin.header.payloadAsLong(1), 0x00000305u);
    EXPECT_EQ(status(command(FIRMWARE_UPDATE_START, 3)), 0);
    EXPECT_EQ(status(line("abc")), 0);
    QByteArray damaged = line("def");
    damaged[damaged.size() - 1] = char(damaged.back() ^ 0x01);
    EXPECT_EQ(status(damaged), 5) << "data failed checksum";
    simulator.setBootLoaderStatus(6);
    EXPECT_EQ(status(line("012")), 6);

    ASSERT_TRUE(link.write(command(FIRMWARE_UPDATE_FINISH)));
    EXPECT_EQ(ask(zeroBegin, RESPONSE_BEGIN).header.payloadAsLong(), 0x00020001u) << "measuring again";
    EXPECT_FALSE(simulator.isBootLoader());

    const QVector<InguardSimulator::FIRMWARE_LOAD> loads = simulator.firmwareLoads();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].startWord, 3u);
    EXPECT_EQ(loads[0].lines, (QVector<QByteArray>{"abc", "012"}));
    EXPECT_EQ(simulator.refusedFrames(), 1);
}

TEST_F(InguardSimulatorTest, RangeConfirmationReportsTheZeroAndTheSource)
{
    const auto confirmation = [this](QByteArray const& commands) {
        EXPECT_TRUE(link.write(command(SEND_BEGIN_TOKEN) + commands + command(SEND_END_TOKEN)));
        auto frame = link.nextOf(CHANGE_RANGE);
        EXPECT_TRUE(frame.has_value());
        return frame ? frame->header.payloadAsLong() : 0xFFFFFFFFu;
    };
    const auto status = [](quint8 range, quint8 zero, quint8 current, quint8 fullScale) {
        return InGuardReplies::packRangeStatus({range, zero, current, fullScale});
    };
    const struct {
        char const* step;
        QByteArray commands;
        quint32 expected;
    } steps[] = {
        {"volts", command(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_VOLTAGE) + command(RANGE_CHANGE, 3),
         status(3, 0, 0, 0)},
        {"zero the range", command(ZERO_REQUEST, 1), status(3, 1, 0, 0)},
        {"another range", command(RANGE_CHANGE, 4), status(4, 0, 0, 0)},
        {"back", command(RANGE_CHANGE, 3), status(3, 1, 0, 0)},
        {"clear the range", command(ZERO_REQUEST, 3), status(3, 0, 0, 0)},
        {"zero the function", command(ZERO_REQUEST, 2) + command(RANGE_CHANGE, 5), status(5, 1, 0, 0)},
        {"clear the function", command(ZERO_REQUEST, 4), status(5, 0, 0, 0)},
        {"low ohms", command(FUNCTION_CHANGE_TOKEN, InGuardCommands::RESISTANCE_NORMAL) + command(RANGE_CHANGE, 2),
         status(2, 0, 7, 2)},
        {"high ohms", command(RANGE_CHANGE, 9), status(9, 0, 1, 3)},
        {"capacitance", command(FUNCTION_CHANGE_TOKEN, InGuardCommands::CAPACITANCE) + command(RANGE_CHANGE, 4),
         status(4, 0, 4, 3)},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.step);
        EXPECT_EQ(confirmation(step.commands), step.expected);
    }
}

namespace {

// A settings list selecting `function` on inguard range `range`, with the
// trigger commands given.
QByteArray functionList(quint32 function, quint32 range, QByteArray const& more = QByteArray())
{
    return command(SEND_BEGIN_TOKEN) + command(FUNCTION_CHANGE_TOKEN, function) + command(RANGE_CHANGE, range) + more
        + command(SEND_END_TOKEN);
}

class FunctionReadings : public InguardSimulatorTest
{
protected:
    void SetUp() override
    {
        InguardSimulatorTest::SetUp();
        simulator.setReadingKind(InguardSimulator::BY_FUNCTION);
        simulator.setStreaming(true);
    }

    // Selects the function and waits for the list's range confirmation.
    void select(quint32 function, quint32 range, QByteArray const& more = QByteArray())
    {
        ASSERT_TRUE(link.write(functionList(function, range, more)));
        ASSERT_TRUE(link.nextOf(CHANGE_RANGE).has_value());
    }

    // The frames up to the answer of a model query: what came unasked
    // before it.
    QVector<unsigned short> framesBeforeAQueryAnswer()
    {
        EXPECT_TRUE(link.write(command(MODEL_NUMBER_QUERY)));
        QVector<unsigned short> types;
        for (auto frame = link.next(); frame && frame->header.type() != MODEL_NUMBER_RESPONSE; frame = link.next())
            types.append(frame->header.type());
        return types;
    }
};

} // namespace

TEST_F(FunctionReadings, EachFunctionReadsInItsOwnPacketInsideTheRangeInUse)
{
    // Inguard range 3 of AC volts is the 1 V range: full scale 1.212 V.
    select(InGuardCommands::AC_VOLTAGE, 3);
    const auto ac = decoded<M::EXTENDED_MEASUREMENT>(*link.nextOf(EXTENDED_MEASUREMENT_PACKET));
    EXPECT_GT(ac.rms, 0.0);
    EXPECT_LT(ac.rms, 1.212);
    EXPECT_EQ(ac.frequency, 1000.0);
    EXPECT_DOUBLE_EQ(ac.positivePeak, ac.rms * M_SQRT2);
    EXPECT_DOUBLE_EQ(ac.negativePeak, -ac.rms * M_SQRT2);

    // Inguard range 4 of DC volts is the 10 V range: full scale 20.2 V.
    select(InGuardCommands::DC_VOLTAGE, 4);
    const double dc = link.nextOf(SINGLE_READING)->header.payloadAsDouble();
    EXPECT_GT(dc, 0.0);
    EXPECT_LT(dc, 20.2);

    // A thermocouple reads its millivolts: a room's temperature.
    select(InGuardCommands::THERMOCOUPLE_TEMPERATURE, 0);
    EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), 0.001);

    // RF power is read by the sensor, not by the inguard.
    select(InGuardCommands::RF_POWER, 0);
    const QVector<unsigned short> unasked = framesBeforeAQueryAnswer();
    EXPECT_FALSE(unasked.contains(SINGLE_READING));
    EXPECT_FALSE(unasked.contains(EXTENDED_MEASUREMENT_PACKET));
}

TEST_F(FunctionReadings, ASignalPastTheRangesFullScaleReadsAsAnOverload)
{
    simulator.setReadingValues(-1.0, 0.0);
    // DC volts: inguard range 2 is 100 mV, 4 is 10 V.
    select(InGuardCommands::DC_VOLTAGE, 2);
    EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -9.9e37);
    select(InGuardCommands::DC_VOLTAGE, 4);
    EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -1.0);
    // Ranging by itself the inguard leaves a range the signal overloads for
    // the lowest that holds it, also one the function before left it on.
    for (quint32 function : {InGuardCommands::DC_VOLTAGE, InGuardCommands::DC_CURRENT}) {
        SCOPED_TRACE(function);
        select(function, 2);
        EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -9.9e37);
        select(function, 0);
        EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -1.0);
    }

    // One farad is past every capacitance range.
    select(InGuardCommands::CAPACITANCE, 0);
    EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -9.9e37);
}

// A thermocouple is chosen without a range: the inguard ranges by itself on
// its one range, which a volt overloads, whatever range the function before
// was asked for.
TEST_F(FunctionReadings, AFunctionChosenWithoutARangeLeavesTheRangeAskedBefore)
{
    simulator.setReadingValues(-1.0, 0.0);
    const QByteArray thermocouple = command(SEND_BEGIN_TOKEN)
        + command(FUNCTION_CHANGE_TOKEN, InGuardCommands::THERMOCOUPLE_TEMPERATURE) + command(SEND_END_TOKEN);
    for (const quint32 range : {0u, 1u, 4u}) {
        SCOPED_TRACE(range);
        select(InGuardCommands::DC_VOLTAGE, range);
        ASSERT_TRUE(link.write(thermocouple));
        EXPECT_EQ(InGuardReplies::rangeStatus(link.nextOf(CHANGE_RANGE)->header).rangeIndex, 1);
        EXPECT_EQ(link.nextOf(SINGLE_READING)->header.payloadAsDouble(), -9.9e37);
    }
}

TEST_F(FunctionReadings, ADigitizingRunSendsItsCountInBlocksBetweenStartAndEnd)
{
    simulator.setBulkRecords(4);
    // Ten samples: the trigger layer's count.
    select(InGuardCommands::DIGITIZE_VOLTAGE, 4,
           command(TRIGGER_LAYER_SELECT, 0) + command(TRIGGER_LAYER_COUNT, 10));
    // A capture waits for its start: the trigger key's.
    EXPECT_FALSE(framesBeforeAQueryAnswer().contains(DIGITIZE_START));
    ASSERT_TRUE(link.write(command(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(0))));
    ASSERT_TRUE(link.nextOf(DIGITIZE_START).has_value());
    // Raw 32-bit samples: the queue keeps no readings while digitizing.
    int samples = 0;
    for (auto frame = link.next(); frame && frame->header.type() != NO_MORE_DIGITIZED_DATA; frame = link.next()) {
        if (frame->header.type() != BLOCK32_MEASUREMENT)
            continue;
        samples += frame->data.size() / 4;
        ASSERT_TRUE(link.write(command(READY_FOR_MORE)));
    }
    EXPECT_EQ(samples, 10);
    EXPECT_FALSE(framesBeforeAQueryAnswer().contains(BLOCK32_MEASUREMENT)) << "one run, then nothing";
}

// The controller sends no READY_FOR_MORE for the block that ends a capture:
// the end of its data clears the transfer. Each trigger still starts a
// capture of its own.
TEST_F(FunctionReadings, EachTriggerStartsAnotherCapture)
{
    simulator.setBulkRecords(10);
    select(InGuardCommands::DIGITIZE_VOLTAGE, 4,
           command(TRIGGER_LAYER_SELECT, 0) + command(TRIGGER_LAYER_COUNT, 10));
    for (int capture = 0; capture < 3; ++capture) {
        SCOPED_TRACE(capture);
        ASSERT_TRUE(link.write(command(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(0))));
        ASSERT_TRUE(link.nextOf(DIGITIZE_START).has_value());
        ASSERT_TRUE(link.nextOf(NO_MORE_DIGITIZED_DATA).has_value());
    }
}
