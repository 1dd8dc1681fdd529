#include "guardcrossing/BulkFlowControl.h"
#include "guardcrossing/FrameDecoder.h"
#include "guardcrossing/InGuardReplies.h"
#include "guardcrossing/PacketLayouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace Kestrune;
using M = InGuardMessage;

namespace {

enum READING { NOTHING, REAL, WORD, LONG, SIGNED_BYTE };

struct MessageFixture
{
    unsigned short type;
    char const* wire;
    READING reading;
    double expected;
};

// Every message that is complete in its 12 bytes, as the inguard sends it.
const MessageFixture s_messages[] = {
    {TRIGGER_RF_MEASUREMENT, "00 00 00 00 00 00 00 00 F3 0A 10 F1", NOTHING, 0},
    {ABORT_RF_MEASUREMENT, "00 00 00 00 00 00 00 00 F4 0A 0D F3", NOTHING, 0},
    {DIGITIZE_START, "00 00 00 00 00 00 00 00 FC 0F EA 09", NOTHING, 0},
    {NO_MORE_DIGITIZED_DATA, "00 00 00 00 00 00 00 00 FD 0F E7 0B", NOTHING, 0},
    {TEMPERATURE_RESPONSE, "00 00 00 00 00 80 3F 40 EF 18 BF 38", REAL, 31.5},
    {SINGLE_READING, "7B 14 AE 47 E1 7A 54 BF F8 18 BE 3A", REAL, -1.25e-3},
    {DIGITIZE_PROGRESS, "00 00 00 00 00 00 E0 3F FD 18 74 55", REAL, 0.5},
    {TIMESTAMP_START, "8D ED B5 A0 F7 C6 B0 3E F4 19 49 29", REAL, 1e-6},
    {RESPONSE_BEGIN, "04 03 02 01 06 00 05 00 F3 28 2C A2", LONG, 0x01020304},
    {MODEL_NUMBER_RESPONSE, "02 00 00 00 00 00 00 00 AF 38 6A AB", WORD, 2},
    {RESPONSE_END, "03 00 00 00 00 00 00 00 F4 38 8F 40", WORD, 3},
    {CHANGE_RANGE, "04 01 02 03 00 00 00 00 F6 38 4A 7C", LONG, 0x03020104},
    {TRIGGER_STATE, "02 01 00 00 00 00 00 00 F7 38 87 45", WORD, 0x0102},
    {LINE_FREQUENCY_RESPONSE, "32 00 00 00 00 00 00 00 FF 38 67 2E", WORD, 50},
    {ACTIVITY_RESPONSE, "FE 00 00 00 00 00 00 00 80 39 17 30", SIGNED_BYTE, -2},
    {TRIGGER_LIVE_RESPONSE, "03 80 00 00 00 00 00 00 F3 39 8B C3", WORD, 0x8003},
    {RESPONSE_PENDING, "70 11 01 00 00 00 00 00 FE 3E FD 42", LONG, 70000},
};

struct PacketFixture
{
    unsigned short type;
    char const* wire;
};

// Every packet header with its data packet, as the inguard sends them.
const PacketFixture s_packets[] = {
    {TIMESTAMPED_MEASUREMENT_PACKET,
        "0C 00 00 00 00 00 00 00 F8 F8 9E 63 00 00 00 00 00 00 F4 3F E8 03 00 00 "
        "39 A6"},
    {EXTENDED_MEASUREMENT_PACKET,
        "24 00 00 00 00 00 00 00 F9 F8 92 56 00 00 00 00 00 00 F0 3F 00 00 00 00 "
        "00 00 49 40 00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 F8 BF 07 00 00 00 "
        "D1 7C"},
    {SCAN_MEASUREMENT_PACKET,
        "16 00 00 00 00 00 00 00 FA F8 2A CB 00 00 00 00 00 00 F0 3F 00 00 00 00 "
        "00 00 00 C0 09 00 00 00 03 04 B5 49"},
    {EXTENDED_SCAN_MEASUREMENT_PACKET,
        "46 00 00 00 00 00 00 00 FB F8 15 AF 00 00 00 00 00 00 F0 3F 00 00 00 00 "
        "00 00 00 40 00 00 00 00 00 00 08 40 00 00 00 00 00 00 10 40 00 00 00 00 "
        "00 00 14 40 00 00 00 00 00 00 18 40 00 00 00 00 00 00 1C 40 00 00 00 00 "
        "00 00 20 40 0A 00 00 00 05 06 5D 1B"},
    {ADJUST_INFO_RESPONSE,
        "64 00 00 00 00 00 00 00 81 F6 3D E5 00 00 00 00 00 00 24 40 00 00 00 00 "
        "00 00 23 40 00 00 00 00 00 00 25 40 65 00 66 00 64 00 01 00 04 00 44 43 "
        "56 20 31 30 20 56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 41 70 70 6C 79 20 31 30 20 56 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 B4 10"},
    {CAL_INFO_RESPONSE,
        "18 00 00 00 00 00 00 00 82 F6 81 EC 0C 00 00 00 00 F1 53 65 00 10 5E 5F "
        "80 00 59 62 00 00 00 00 00 00 00 00 A6 98"},
    {CAL_POINT_INFO_RESPONSE,
        "30 00 00 00 00 00 00 00 83 F6 75 DF 44 43 56 20 31 30 20 56 20 67 61 69 "
        "6E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 04 40 05 00 00 00 06 00 00 00 7C 9D"},
    {SELF_TEST_INFO_RESPONSE,
        "62 00 00 00 00 00 00 00 83 F7 4B D6 00 00 00 00 00 00 24 40 00 00 00 00 "
        "00 00 25 40 00 00 00 00 00 00 23 40 07 00 06 00 08 00 AA AA AA AA 44 43 "
        "20 7A 65 72 6F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 54"},
    {SELF_TEST_RESULT_RESPONSE,
        "11 00 00 00 00 00 00 00 84 F7 C6 AB 00 00 00 00 00 80 24 40 00 00 00 00 "
        "00 00 29 40 01 9D 13"},
    {ERROR_MESSAGE_PACKET,
        "42 00 00 00 00 00 00 00 01 0F 06 A7 2A 00 41 44 43 0D 0A 20 66 61 75 6C "
        "74 07 1B 5B 32 4A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 FA C2"},
    {ADJUST_POINTS_LIST_RESPONSE,
        "06 00 00 00 00 00 00 00 CF F8 5C D4 0B 00 0C 00 0D 00 4F 8C"},
    {SELF_TEST_STEP_LIST_RESPONSE,
        "04 00 00 00 00 00 00 00 BF F8 A2 A0 01 00 02 00 F4 08"},
    {ADJUST_STEPS_LIST_RESPONSE,
        "10 00 00 00 00 00 00 00 9F F8 7E D8 05 00 5A 65 72 6F 00 06 00 47 61 69 "
        "6E 00 00 00 0A C8"},
    {BLOCK16_MEASUREMENT,
        "04 00 00 00 00 00 00 00 FC F8 EA 1B 01 02 03 04 E1 14"},
    {BLOCK32_MEASUREMENT,
        "08 00 00 00 00 00 00 00 FD F8 BB 45 00 01 02 03 04 05 06 07 8F 54"},
    {BLOCK16_AC_MEASUREMENT,
        "06 00 00 00 00 00 00 00 E9 F8 0E 09 00 01 02 03 04 05 CD 23"},
    {BLOCK32_AC_MEASUREMENT,
        "10 00 00 00 00 00 00 00 D9 F8 CF 4D 00 01 02 03 04 05 06 07 08 09 0A 0B "
        "0C 0D 0E 0F DC AA"},
    {BLOCK64_MEASUREMENT,
        "28 00 00 00 00 00 00 00 FE F8 57 88 00 00 00 00 00 00 F8 3F 64 00 00 00 "
        "7A 7A 7A 7A 00 00 00 00 00 00 04 40 C8 00 00 00 7A 7A 7A 7A 00 00 00 00 "
        "00 00 00 00 D5 AC"},
};

QByteArray fixture(unsigned short type)
{
    for (PacketFixture const& packet : s_packets) {
        if (packet.type == type)
            return QByteArray::fromHex(packet.wire);
    }
    return {};
}

// The one frame the fixture of `type` decodes to.
FrameDecoder::Frame decodeFixture(unsigned short type)
{
    FrameDecoder decoder(FrameDecoder::FROM_INGUARD);
    const QVector<FrameDecoder::Frame> frames = decoder.feed(fixture(type));
    EXPECT_EQ(frames.size(), 1);
    if (frames.isEmpty())
        return {};
    EXPECT_EQ(frames.first().error, 0) << frames.first().errorText.toStdString();
    EXPECT_EQ(frames.first().header.type(), type);
    return frames.first();
}

unsigned char const* bytesOf(QByteArray const& bytes)
{
    return reinterpret_cast<unsigned char const*>(bytes.constData());
}

template <class T>
T decodeStructure(unsigned short type)
{
    const QByteArray data = decodeFixture(type).data;
    const std::optional<T> structure = PacketLayouts::decode<T>(bytesOf(data), std::size_t(data.size()));
    EXPECT_TRUE(structure.has_value());
    return structure.value_or(T{});
}

double readingOf(M const& message, READING reading)
{
    switch (reading) {
    case REAL:
        return message.payloadAsDouble();
    case WORD:
        return message.payloadAsWord();
    case LONG:
        return message.payloadAsLong();
    case SIGNED_BYTE:
        return static_cast<qint8>(message.buffer()[0]);
    case NOTHING:
        break;
    }
    return 0.0;
}

} // namespace

TEST(InGuardReplies, CatalogueMatchesTheFixtures)
{
    std::set<unsigned short> complete;
    std::set<unsigned short> packets;
    for (InGuardReplies::REPLY const& reply : InGuardReplies::catalogue())
        (reply.kind == PACKET_KIND::NONE ? complete : packets).insert(reply.type);
    EXPECT_EQ(complete.size(), 17u);
    EXPECT_EQ(packets.size(), 18u);
    std::set<unsigned short> fixtureTypes;
    for (MessageFixture const& message : s_messages)
        fixtureTypes.insert(message.type);
    EXPECT_EQ(fixtureTypes, complete);
    fixtureTypes.clear();
    for (PacketFixture const& packet : s_packets)
        fixtureTypes.insert(packet.type);
    EXPECT_EQ(fixtureTypes, packets);
}

TEST(InGuardReplies, FixedSizesAgreeWithTheLayouts)
{
    const struct
    {
        unsigned short type;
        std::size_t layoutSize;
    } sizes[] = {
        {TIMESTAMPED_MEASUREMENT_PACKET, PacketLayouts::wireSize<M::TIMESTAMPED_MEASUREMENT>()},
        {EXTENDED_MEASUREMENT_PACKET, PacketLayouts::wireSize<M::EXTENDED_MEASUREMENT>()},
        {SCAN_MEASUREMENT_PACKET, PacketLayouts::wireSize<M::SCAN_MEASUREMENT>()},
        {EXTENDED_SCAN_MEASUREMENT_PACKET, PacketLayouts::wireSize<M::EXTENDED_SCAN_MEASUREMENT>()},
        {ADJUST_INFO_RESPONSE, PacketLayouts::wireSize<M::ADJUST_INFO>()},
        {CAL_INFO_RESPONSE, PacketLayouts::wireSize<M::CAL_INFO>()},
        {CAL_POINT_INFO_RESPONSE, PacketLayouts::wireSize<M::CAL_POINT_INFO>()},
        {SELF_TEST_INFO_RESPONSE, PacketLayouts::wireSize<M::SELF_TEST_POINT_INFO>()},
        {SELF_TEST_RESULT_RESPONSE, PacketLayouts::wireSize<M::SELF_TEST_RESULT>()},
        {ERROR_MESSAGE_PACKET, PacketLayouts::wireSize<M::ERR_MESSAGE>()},
    };
    for (auto const& size : sizes)
        EXPECT_EQ(InGuardReplies::find(size.type)->size, size.layoutSize) << std::hex << size.type;
}

TEST(InGuardReplies, EveryMessageParsesFromItsBytes)
{
    for (MessageFixture const& fixtureRow : s_messages) {
        SCOPED_TRACE(testing::Message() << std::hex << fixtureRow.type);
        FrameDecoder decoder(FrameDecoder::FROM_INGUARD);
        const QVector<FrameDecoder::Frame> frames = decoder.feed(QByteArray::fromHex(fixtureRow.wire));
        ASSERT_EQ(frames.size(), 1);
        EXPECT_EQ(frames[0].error, 0);
        EXPECT_EQ(frames[0].header.type(), fixtureRow.type);
        EXPECT_TRUE(frames[0].data.isEmpty());
        EXPECT_EQ(readingOf(frames[0].header, fixtureRow.reading), fixtureRow.expected);
    }
}

TEST(InGuardReplies, MessagePayloadDetails)
{
    FrameDecoder decoder(FrameDecoder::FROM_INGUARD);
    const QVector<FrameDecoder::Frame> frames = decoder.feed(QByteArray::fromHex(s_messages[8].wire));
    ASSERT_EQ(frames.size(), 1);
    ASSERT_EQ(frames[0].header.type(), RESPONSE_BEGIN);
    EXPECT_EQ(frames[0].header.payloadAsLong(1), 0x00050006u);

    const M changeRange(M::payloadFromWord(0x03020104), CHANGE_RANGE);
    const M::HARDWARE_RANGE_STATUS status = InGuardReplies::rangeStatus(changeRange);
    EXPECT_EQ(status.rangeIndex, 4);
    EXPECT_EQ(status.zeroStatus, 1);
    EXPECT_EQ(status.stimulusCurrentIndex, 2);
    EXPECT_EQ(status.fullScaleVoltageIndex, 3);
    EXPECT_EQ(InGuardReplies::packRangeStatus(status), 0x03020104u);
}

TEST(InGuardReplies, DigitizeProgress)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double fraction;
        int expected;
    } cases[] = {{0.5, 50}, {2.56, 0}, {1.0, 100}, {0.999, 99}, {-0.5, 0}, {1e300, 0}, {nan, 0}};
    for (auto const& row : cases)
        EXPECT_EQ(InGuardReplies::digitizeProgress(row.fraction), row.expected) << row.fraction;
}

TEST(InGuardReplies, MeasurementPackets)
{
    const auto stamped = decodeStructure<M::TIMESTAMPED_MEASUREMENT>(TIMESTAMPED_MEASUREMENT_PACKET);
    EXPECT_EQ(stamped.reading, 1.25);
    EXPECT_EQ(stamped.timeOffset, 1000u);

    const auto extended = decodeStructure<M::EXTENDED_MEASUREMENT>(EXTENDED_MEASUREMENT_PACKET);
    EXPECT_EQ(extended.rms, 1.0);
    EXPECT_EQ(extended.frequency, 50.0);
    EXPECT_EQ(extended.positivePeak, 1.5);
    EXPECT_EQ(extended.negativePeak, -1.5);
    EXPECT_EQ(extended.timeOffset, 7u);

    const auto scan = decodeStructure<M::SCAN_MEASUREMENT>(SCAN_MEASUREMENT_PACKET);
    EXPECT_EQ(scan.firstReading, 1.0);
    EXPECT_EQ(scan.secondReading, -2.0);
    EXPECT_EQ(scan.timeOffset, 9u);
    EXPECT_EQ(scan.firstRangeIndex, 3);
    EXPECT_EQ(scan.secondRangeIndex, 4);

    const auto extendedScan = decodeStructure<M::EXTENDED_SCAN_MEASUREMENT>(EXTENDED_SCAN_MEASUREMENT_PACKET);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(extendedScan.values[i], i + 1.0);
    EXPECT_EQ(extendedScan.timeOffset, 10u);
    EXPECT_EQ(extendedScan.firstRangeIndex, 5);
    EXPECT_EQ(extendedScan.secondRangeIndex, 6);
}

TEST(InGuardReplies, BulkPackets)
{
    const struct
    {
        unsigned short type;
        PACKET_KIND kind;
        int length;
    } blocks[] = {
        {BLOCK16_MEASUREMENT, PACKET_KIND::BLOCK16_MEASUREMENT, 4},
        {BLOCK32_MEASUREMENT, PACKET_KIND::BLOCK32_MEASUREMENT, 8},
        {BLOCK16_AC_MEASUREMENT, PACKET_KIND::BLOCK16_AC_MEASUREMENT, 6},
        {BLOCK32_AC_MEASUREMENT, PACKET_KIND::BLOCK32_AC_MEASUREMENT, 16},
    };
    for (auto const& block : blocks) {
        const QByteArray data = decodeFixture(block.type).data;
        EXPECT_EQ(InGuardReplies::find(block.type)->kind, block.kind);
        ASSERT_EQ(data.size(), block.length);
        EXPECT_EQ(data, fixture(block.type).mid(12, block.length));
    }

    // L = 40: two records, the last 8 bytes ignored.
    const QByteArray data = decodeFixture(BLOCK64_MEASUREMENT).data;
    ASSERT_EQ(data.size(), 40);
    const auto records = InGuardReplies::bulk64Records(bytesOf(data), unsigned(data.size()));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].reading, 1.5);
    EXPECT_EQ(records[0].timeOffset, 100u);
    EXPECT_EQ(records[1].reading, 2.5);
    EXPECT_EQ(records[1].timeOffset, 200u);
}

TEST(InGuardReplies, InformationPackets)
{
    const auto adjust = decodeStructure<M::ADJUST_INFO>(ADJUST_INFO_RESPONSE);
    EXPECT_EQ(adjust.target, 10.0);
    EXPECT_EQ(adjust.targetMinimum, 9.5);
    EXPECT_EQ(adjust.targetMaximum, 10.5);
    EXPECT_EQ(adjust.pointId, 101);
    EXPECT_EQ(adjust.nextPointId, 102);
    EXPECT_EQ(adjust.previousPointId, 100);
    EXPECT_EQ(adjust.mode, 1);
    EXPECT_EQ(adjust.rangeIndex, 4);
    EXPECT_EQ(InGuardReplies::printableText(adjust.pointName), QStringLiteral("DCV 10 V"));
    EXPECT_EQ(InGuardReplies::printableText(adjust.inputText), QStringLiteral("Apply 10 V"));
    EXPECT_EQ(adjust.flags, 3);

    const auto calInfo = decodeStructure<M::CAL_INFO>(CAL_INFO_RESPONSE);
    EXPECT_EQ(calInfo.dumpItemCount, 12u);
    EXPECT_EQ(calInfo.certifiedDate, 1700000000u);
    EXPECT_EQ(calInfo.baselineDate, 1600000000u);
    EXPECT_EQ(calInfo.copyToBaselineDate, 1650000000u);

    const auto calPoint = decodeStructure<M::CAL_POINT_INFO>(CAL_POINT_INFO_RESPONSE);
    EXPECT_EQ(InGuardReplies::printableText(calPoint.text), QStringLiteral("DCV 10 V gain"));
    EXPECT_EQ(calPoint.value, 2.5);
    EXPECT_EQ(calPoint.words[0], 5u);
    EXPECT_EQ(calPoint.words[1], 6u);

    // Bytes 30-33 of the packet (0xAA here) are skipped.
    const auto selfTest = decodeStructure<M::SELF_TEST_POINT_INFO>(SELF_TEST_INFO_RESPONSE);
    EXPECT_EQ(selfTest.nominalValue, 10.0);
    EXPECT_EQ(selfTest.highLimit, 10.5);
    EXPECT_EQ(selfTest.lowLimit, 9.5);
    EXPECT_EQ(selfTest.stepId, 7);
    EXPECT_EQ(selfTest.previousStepId, 6);
    EXPECT_EQ(selfTest.nextStepId, 8);
    EXPECT_EQ(InGuardReplies::printableText(selfTest.description), QStringLiteral("DC zero"));

    const auto result = decodeStructure<M::SELF_TEST_RESULT>(SELF_TEST_RESULT_RESPONSE);
    EXPECT_EQ(result.measuredValue, 10.25);
    EXPECT_EQ(result.percentOfLimit, 12.5);
    EXPECT_EQ(result.pass, 1);

    // Control characters from the inguard never reach a log line.
    const auto error = decodeStructure<M::ERR_MESSAGE>(ERROR_MESSAGE_PACKET);
    EXPECT_EQ(error.errorNumber, 42);
    EXPECT_EQ(InGuardReplies::printableText(error.text), QStringLiteral("ADC fault[2J"));
}

TEST(InGuardReplies, ListPackets)
{
    const QByteArray points = decodeFixture(ADJUST_POINTS_LIST_RESPONSE).data;
    EXPECT_EQ(InGuardReplies::idList(bytesOf(points), unsigned(points.size())), (QVector<quint16>{11, 12, 13}));
    const QByteArray steps = decodeFixture(SELF_TEST_STEP_LIST_RESPONSE).data;
    EXPECT_EQ(InGuardReplies::idList(bytesOf(steps), unsigned(steps.size())), (QVector<quint16>{1, 2}));

    const QByteArray named = decodeFixture(ADJUST_STEPS_LIST_RESPONSE).data;
    const InGuardReplies::STEPS_LIST list = InGuardReplies::stepsList(bytesOf(named), unsigned(named.size()));
    EXPECT_EQ(list.ids, (QVector<quint16>{5, 6}));
    EXPECT_EQ(list.names, (QVector<QString>{QStringLiteral("Zero"), QStringLiteral("Gain")}));
}

TEST(InGuardReplies, ListEdgeCases)
{
    const struct
    {
        char const* name;
        QByteArray data;
        QVector<quint16> ids;
        QVector<QString> names;
    } cases[] = {
        {"first id 0", QByteArray::fromHex("0000 0500 41 00"), {}, {}},
        {"empty", QByteArray(), {}, {}},
        {"name runs to the end", QByteArray::fromHex("0500 414243"), {5}, {QStringLiteral("ABC")}},
        {"id cut short", QByteArray::fromHex("0500 4100 06"), {5}, {QStringLiteral("A")}},
        {"no end id", QByteArray::fromHex("0500 4100 0600 4200"), {5, 6}, {QStringLiteral("A"), QStringLiteral("B")}},
        {"control characters", QByteArray::fromHex("0500 410a0d0942 00"), {5}, {QStringLiteral("AB")}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        const InGuardReplies::STEPS_LIST list = InGuardReplies::stepsList(bytesOf(row.data), unsigned(row.data.size()));
        EXPECT_EQ(list.ids, row.ids);
        EXPECT_EQ(list.names, row.names);
    }
    // An odd byte at the end of an id list is ignored.
    const QByteArray odd = QByteArray::fromHex("0100 0200 03");
    EXPECT_EQ(InGuardReplies::idList(bytesOf(odd), 5), (QVector<quint16>{1, 2}));
}

TEST(InGuardReplies, PrintableTextIsBounded)
{
    char full[8];
    std::fill(std::begin(full), std::end(full), 'x');
    EXPECT_EQ(InGuardReplies::printableText(full), QStringLiteral("xxxxxxxx"));
    const char latin[] = "caf\xE9\x85\x7F!";
    EXPECT_EQ(InGuardReplies::printableText(latin), QString::fromLatin1("caf\xE9!"));
}

TEST(BulkFlowControl, ReadyForMoreFollowsTheTransfer)
{
    BulkFlowControl flow;
    EXPECT_FALSE(flow.requestMoreData());
    flow.onHeader(PACKET_KIND::SCAN_MEASUREMENT_PACKET);
    EXPECT_FALSE(flow.onPacket(PACKET_KIND::SCAN_MEASUREMENT_PACKET));
    EXPECT_FALSE(flow.requestMoreData());

    for (PACKET_KIND block : {PACKET_KIND::BLOCK16_MEASUREMENT, PACKET_KIND::BLOCK32_MEASUREMENT,
                              PACKET_KIND::BLOCK16_AC_MEASUREMENT, PACKET_KIND::BLOCK32_AC_MEASUREMENT}) {
        flow.onHeader(block);
        EXPECT_TRUE(flow.requestMoreData());
        EXPECT_TRUE(flow.onPacket(block));
        EXPECT_TRUE(flow.shouldSendReadyForMore(false));
        EXPECT_FALSE(flow.shouldSendReadyForMore(true));
        flow.onNoMoreData();
        EXPECT_FALSE(flow.shouldSendReadyForMore(false));
    }

    // A 64-bit block sets the flag after its packet, not at its header.
    flow.onHeader(PACKET_KIND::BLOCK64_MEASUREMENT);
    EXPECT_FALSE(flow.requestMoreData());
    EXPECT_TRUE(flow.onPacket(PACKET_KIND::BLOCK64_MEASUREMENT));
    EXPECT_TRUE(flow.shouldSendReadyForMore(false));
}
